/*
 * Keeps one tag's entries, each a key and a record number, in a tree of pages whose leaves are
 * chained to their siblings. An interior entry repeats the last entry of its child; searches rely
 * on this rule and changes have to restore it. Reading descends from the root to a Position in a
 * leaf and then follows the sibling links. A change records the path from root to leaf, edits the
 * leaf and works back up that path, splitting or merging nodes where needed. The file's generation
 * number tells when a remembered root or path is out of date.
 */
#include "xbase/cdx/cdx_tree.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"

namespace xbase {

namespace {

constexpr int kMaxDepth = 32;

// Leaves built from sorted entries are filled to four fifths of their room, so that the
// inserts that follow find space in them instead of splitting each leaf on its first insert.
constexpr std::size_t kBuildLeafRoom = kCdxLeafRoom * 4 / 5;

// Key bytes compared as unsigned bytes (the shorter first when one is the other's start),
// eight at a time as big-endian words: kept inline, where a call to memcmp would cost more than
// the comparison of a few bytes.
int compareBytes(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        // On a little-endian machine the swap makes the first byte the most significant, so the
        // integer order of two words is their byte order.
        if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
    }
    for (; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Orders by key, then by record number, so records sharing a key still have one fixed place each:
// ("A", 3) comes before ("A", 7).
int compare(std::string_view ak, std::uint32_t ar, std::string_view bk, std::uint32_t br) {
    const int c = compareBytes(ak, bk);
    if (c != 0) return c;
    return ar < br ? -1 : (ar > br ? 1 : 0);
}

// Interior nodes are searched in their page form while it is exact (it is from decoding on,
// and every edit keeps it so until a split): key, record number and child lie side by side in
// one block, where the decoded node has them in three.
bool searchesPage(const CdxNode& n) {
    return !n.leaf() && n.exact;
}

// Binary search over fixed-size entries after the 12-byte node head, each a key, a big-endian
// record number and a big-endian child. With 10-byte keys the stride is 18, so entry 2 starts at
// byte 48, its record number at 58 and its child at 62. The result is n.size() when no entry
// qualifies.
std::size_t pageLowerIndex(const CdxNode& n, std::string_view key, std::uint32_t recno,
                           bool strict) {
    const std::size_t length = n.keyLength, stride = length + 8;
    const unsigned char* entries = n.page.data() + 12;
    std::size_t lo = 0, hi = n.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const unsigned char* e = entries + mid * stride;
        int c = compareBytes(std::string_view(reinterpret_cast<const char*>(e), length), key);
        if (c == 0) {
            const std::uint32_t r = bytes::be32(e + length);
            c = r < recno ? -1 : (r > recno ? 1 : 0);
        }
        if (c < 0 || (strict && c == 0))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::uint32_t childAt(const CdxNode& n, std::size_t i) {
    if (!searchesPage(n)) return n.children[i];
    return bytes::be32(n.page.data() + 12 + i * (n.keyLength + 8) + n.keyLength + 4);
}

// First index whose entry is ≥ (or > when strict) the target. The record numbers lie apart
// from the keys: one is read only where the keys are equal, which saves a cache line per step.
std::size_t lowerIndex(const CdxNode& n, std::string_view key, std::uint32_t recno, bool strict) {
    if (searchesPage(n)) return pageLowerIndex(n, key, recno, strict);
    std::size_t lo = 0, hi = n.size();
    const char* keys = n.keys.data();
    const std::size_t length = n.keyLength;
    // A node met on the way down is seldom in the processor's cache: its key lines are asked
    // for at once, so that the steps of the search wait for one load instead of one each.
    const std::size_t span = std::min<std::size_t>(n.keys.size(), 16 * 64);
    for (std::size_t at = 0; at < span; at += 64)
        __builtin_prefetch(keys + at);
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        int c = compareBytes(std::string_view(keys + mid * length, length), key);
        if (c == 0) c = n.recnos[mid] < recno ? -1 : (n.recnos[mid] > recno ? 1 : 0);
        if (c < 0 || (strict && c == 0))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Whether the parent's entry i is the child's last entry (read from the parent's page form
// where it is searched in that form, which the descent has just brought in).
bool sameLast(const CdxNode& parent, std::size_t i, const CdxNode& child) {
    // The child must not be empty, or the subtraction wraps; fixAfterRemove() deals with an
    // emptied node before it gets here.
    const std::size_t l = child.size() - 1;
    if (!searchesPage(parent))
        return parent.recnos[i] == child.recnos[l] && parent.key(i) == child.key(l);
    const unsigned char* e = parent.page.data() + 12 + i * (parent.keyLength + 8);
    return bytes::be32(e + parent.keyLength) == child.recnos[l] &&
           std::memcmp(e, child.key(l).data(), parent.keyLength) == 0;
}

void copyLast(CdxNode& parent, std::size_t i, const CdxNode& child) {
    const std::size_t l = child.size() - 1;
    parent.setKey(i, child.key(l), child.recnos[l]);
}

}  // namespace

CdxTree::CdxTree(CdxFile& file, std::uint32_t headerOffset, std::size_t keyLength, char trail,
                 std::string name)
    : file_(file),
      headerOffset_(headerOffset),
      keyLength_(keyLength),
      trail_(trail),
      name_(std::move(name)) {}

void CdxTree::damaged(const std::string& what) const {
    throw Error(err::kIndexCorrupt, "Index " + file_.path() + ", Tag " + messageText(name_) +
                                        " ist beschädigt: " + what);
}

std::uint32_t CdxTree::root() {
    if (rootGeneration_ != file_.generation()) {
        root_ = file_.readRoot(headerOffset_);
        rootGeneration_ = file_.generation();
    }
    return root_;
}

// The header is written first and the generation read afterwards, so that the remembered root
// counts as current even if the write moved the generation.
void CdxTree::setRoot(std::uint32_t root) {
    file_.writeRoot(headerOffset_, root);
    root_ = root;
    rootGeneration_ = file_.generation();
}

CdxConstNodeRef CdxTree::load(std::uint32_t offset) {
    try {
        return file_.node(offset, keyLength_, trail_);
    } catch (const Error& e) {
        if (e.number() != err::kIndexCorrupt) throw;
        damaged(e.what());
    }
}

// Finds the leaf entry for first(), last() and seek(). toLast takes the last entry at each level,
// a key without data the first, and otherwise lowerIndex picks the child. An empty key with a
// non-null data pointer is still searched for. Returns false with p reset when there is no such
// entry.
bool CdxTree::descend(std::string_view key, std::uint32_t recno, bool strict, bool toLast,
                      Position& p) {
    p = {};
    auto node = load(root());
    for (int depth = 0; !node->leaf(); ++depth) {
        if (depth > kMaxDepth) damaged("Baum ohne Blätter (Schleife)");
        if (node->size() == 0) damaged("leerer innerer Knoten");
        std::size_t i = toLast                  ? node->size() - 1
                        : key.data() == nullptr ? 0
                                                : lowerIndex(*node, key, recno, strict);
        // Each entry is the largest of its subtree, so a target beyond the last one is beyond the
        // whole tree.
        if (i == node->size()) return false;
        node = load(childAt(*node, i));
    }
    std::size_t i = toLast                  ? node->size()
                    : key.data() == nullptr ? 0
                                            : lowerIndex(*node, key, recno, strict);
    p.leaf = node;
    p.generation = file_.generation();
    if (toLast) {
        if (i == 0) {
            p.index = 0;
            return stepLeft(p);
        }
        p.index = i - 1;
        return true;
    }
    p.index = i;
    if (i < node->size()) return true;
    return stepRight(p);
}

bool CdxTree::first(Position& p) {
    return descend({}, 0, false, false, p);
}

bool CdxTree::last(Position& p) {
    return descend({}, 0, false, true, p);
}

bool CdxTree::seek(std::string_view key, std::uint32_t recno, bool strict, Position& p) {
    return descend(key, recno, strict, false, p);
}

// Counts the leaves passed in one direction; p carries the count from call to call. A chain cannot
// have more leaves than the file has pages, so a larger count proves a loop. pageCount() is asked
// only once knownPageCount() is exceeded.
void CdxTree::countHop(Position& p, int direction) {
    if (p.direction != direction) {
        p.direction = direction;
        p.hops = 0;
    }
    if (++p.hops > file_.knownPageCount() && p.hops > file_.pageCount())
        damaged("Schleife in der Geschwisterkette");
}

// Moves to the first entry of the next non-empty leaf to the right; p stays on its leaf
// (index may equal the leaf's size) on entry.
bool CdxTree::stepRight(Position& p) {
    std::string prevKey;
    std::uint32_t prevRec = 0;
    // The entry before index is the last one seen. It is copied because p.leaf is replaced below,
    // and the next leaf has to start strictly after it.
    const bool hasPrev = p.index > 0 && p.index - 1 < p.leaf->size();
    if (hasPrev) {
        prevKey.assign(p.leaf->key(p.index - 1));
        prevRec = p.leaf->recnos[p.index - 1];
    }
    while (p.leaf->right != kCdxNone) {
        countHop(p, 1);
        auto next = load(p.leaf->right);
        if (!next->leaf()) damaged("Geschwister eines Blatts ist kein Blatt");
        p.leaf = next;
        if (next->size() == 0) continue;
        if (hasPrev && compare(next->key(0), next->recnos[0], prevKey, prevRec) <= 0)
            damaged("Schleife oder falsche Ordnung in der Geschwisterkette");
        p.index = 0;
        return true;
    }
    p = {};
    return false;
}

// Mirror of stepRight: p ends on the last entry of the nearest non-empty leaf to the left, which
// must be strictly smaller than the entry p was on, if it was on one.
bool CdxTree::stepLeft(Position& p) {
    std::string prevKey;
    std::uint32_t prevRec = 0;
    const bool hasPrev = p.index < p.leaf->size();
    if (hasPrev) {
        prevKey.assign(p.leaf->key(p.index));
        prevRec = p.leaf->recnos[p.index];
    }
    while (p.leaf->left != kCdxNone) {
        countHop(p, -1);
        auto prev = load(p.leaf->left);
        if (!prev->leaf()) damaged("Geschwister eines Blatts ist kein Blatt");
        p.leaf = prev;
        if (prev->size() == 0) continue;
        const std::size_t l = prev->size() - 1;
        if (hasPrev && compare(prev->key(l), prev->recnos[l], prevKey, prevRec) >= 0)
            damaged("Schleife oder falsche Ordnung in der Geschwisterkette");
        p.index = l;
        return true;
    }
    p = {};
    return false;
}

bool CdxTree::next(Position& p) {
    if (!p.valid()) return false;
    if (p.index + 1 < p.leaf->size()) {
        ++p.index;
        return true;
    }
    p.index = p.leaf->size();
    return stepRight(p);
}

bool CdxTree::previous(Position& p) {
    if (!p.valid()) return false;
    if (p.index > 0 && p.index <= p.leaf->size()) {
        --p.index;
        return true;
    }
    p.index = 0;
    return stepLeft(p);
}

namespace {

void prefetchSpan(const void* at, std::size_t bytes) {
    const char* p = static_cast<const char*>(at);
    for (std::size_t i = 0; i < bytes; i += 64)
        __builtin_prefetch(p + i);
}

}  // namespace

// Each descent goes through loads that depend on each other per level (the slot of the node
// in the cache, the node with its page form, for a leaf its keys): every round takes one of
// them for every descent, asks for what its next round needs and goes on with the next
// descent, so that it never touches in one round what it asked for in the same round.
void CdxTree::prefetchPaths(const Ahead* ahead, std::size_t count) {
    struct Walk {
        const Ahead* to;
        std::uint32_t offset;
        const CdxNode* node;
        int stage;
        int depth;
        std::vector<Step>* keep;  // the tree's kept path, for its first entry; else nullptr
    };
    Walk walks[kMaxAhead];
    std::size_t live = 0;
    for (std::size_t i = 0; i < std::min(count, kMaxAhead); ++i) {
        CdxTree& t = *ahead[i].tree;
        // root() is not called here, as it might read the header: a tree whose remembered root is
        // stale or missing is passed over.
        if (t.rootGeneration_ != t.file_.generation() || t.root_ == kCdxNone) continue;
        const bool first =
            std::none_of(ahead, ahead + i, [&](const Ahead& a) { return a.tree == &t; });
        std::vector<Step>* keep = nullptr;
        // A tree has one kept path, given to its first entry in the list. takeReady() later checks
        // it against the key, number and generation noted here.
        if (first) {
            t.ready_.clear();
            t.readyKey_.assign(ahead[i].key);
            t.readyRecno_ = ahead[i].recno;
            t.readyGeneration_ = t.file_.generation();
            keep = &t.ready_;
        }
        t.file_.prefetchCached(t.root_);
        walks[live++] = {&ahead[i], t.root_, nullptr, 0, 0, keep};
    }
    // One round of a descent; false when it is done (a kept path that did not reach its leaf
    // is given up).
    const auto step = [](Walk& w) {
        const CdxTree& t = *w.to->tree;
        const auto stop = [&](bool atLeaf) {
            if (!atLeaf && w.keep) w.keep->clear();
            return false;
        };
        // Goes on to the child where the entry belongs (its slot asked for).
        const auto down = [&](const CdxNode& n) {
            if (n.size() == 0 || ++w.depth > kMaxDepth) return stop(false);
            const std::size_t i =
                std::min(lowerIndex(n, w.to->key, w.to->recno, false), n.size() - 1);
            if (w.keep) w.keep->back().index = i;
            w.offset = childAt(n, i);
            t.file_.prefetchCached(w.offset);
            w.stage = 0;
            return true;
        };
        switch (w.stage) {
            case 0: {
                const CdxNodeCache::Peek cached = t.file_.cachedNode(w.offset);
                if (!cached.node) return stop(false);
                w.node = cached.node->get();
                prefetchSpan(w.node, sizeof(CdxNode));  // with the page image
                prefetchSpan(cached.keys, std::min<std::size_t>(cached.keyBytes, 16 * 64));
                if (w.keep) w.keep->push_back({*cached.node, nullptr, 0});
                w.stage = 1;
                return true;
            }
            case 1: {
                const CdxNode& n = *w.node;
                if (n.keyLength != t.keyLength_) return stop(false);
                // The page form needs no further load, since it was asked for with the node; the
                // decoded form waits one more stage for its arrays.
                if (searchesPage(n)) return down(n);
                prefetchSpan(n.keys.data(), std::min<std::size_t>(n.keys.size(), 16 * 64));
                if (!n.leaf()) {
                    prefetchSpan(n.children.data(), n.children.size() * sizeof(std::uint32_t));
                    w.stage = 2;
                    return true;
                }
                // The leaf is where the change edits: its numbers and its page in the file too.
                prefetchSpan(n.recnos.data(), n.recnos.size() * sizeof(std::uint32_t));
                t.file_.prefetchPage(n.offset);
                return stop(true);
            }
            default:
                return down(*w.node);
        }
    };
    while (live > 0)
        for (std::size_t w = 0; w < live;)
            if (step(walks[w]))
                ++w;
            else
                walks[w] = walks[--live];
}

void CdxTree::dropPath() {
    ready_.clear();
}

// Takes over the path left by prefetchPaths() if it still holds, which spares pathTo() the
// descent. The kept path is used up either way, so it serves one change at most; on failure path_
// is empty and the descent is made afresh.
bool CdxTree::takeReady(std::string_view key, std::uint32_t recno) {
    if (ready_.empty()) return false;
    path_.swap(ready_);
    ready_.clear();
    bool sound = readyGeneration_ == file_.generation() && rootGeneration_ == readyGeneration_ &&
                 path_.front().cached->offset == root_ && path_.back().cached->leaf() &&
                 readyRecno_ == recno && readyKey_ == key;
    for (std::size_t i = 0; sound && i < path_.size(); ++i) {
        // Each node must still be the one cached under its offset; one replaced or dropped from
        // the cache since then makes the path unusable.
        const CdxNodeRef* now = file_.cachedNode(path_[i].cached->offset).node;
        sound = now && *now == path_[i].cached;
    }
    if (!sound) {
        path_.clear();
        return false;
    }
    Step& leaf = path_.back();
    leaf.index = lowerIndex(*leaf.cached, key, recno, false);
    file_.countVisits(path_.size());
    return true;
}

// Fills path_ with the nodes from the root to the leaf and the index taken in each. In the leaf
// this is the place where the entry is or would be inserted, and it may equal the leaf's size.
void CdxTree::pathTo(std::string_view key, std::uint32_t recno) {
    path_.clear();
    if (takeReady(key, recno)) return;
    auto node = load(root());
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth) damaged("Baum ohne Blätter (Schleife)");
        std::size_t i = lowerIndex(*node, key, recno, false);
        if (node->leaf()) {
            path_.push_back({std::move(node), nullptr, i});
            return;
        }
        if (node->size() == 0) damaged("leerer innerer Knoten");
        // An entry larger than all others goes to the last child; propagate() then raises the
        // entries above it.
        if (i == node->size()) i = node->size() - 1;
        const std::uint32_t child = childAt(*node, i);
        path_.push_back({std::move(node), nullptr, i});
        node = load(child);
    }
}

CdxNode& CdxTree::edit(Step& step) {
    if (!step.changed) step.changed = file_.editable(step.cached);
    return *step.changed;
}

// The pair must not be in the tree yet: nothing here looks for it, and verify() demands strictly
// rising entries.
void CdxTree::insert(std::string_view key, std::uint32_t recno) {
    pathTo(key, recno);
    Step& leaf = path_.back();
    edit(leaf).insert(leaf.index, key, recno);
    propagate(path_);
    path_.clear();
}

// Stores the edited nodes from the leaf upwards. A node that does not fit is split, which edits
// its parent or makes a new root. A node that fits ends the work once the parent's entry matches
// its last one: inserting "N" under a last entry "M" changes that entry to "N" and carries on one
// level up.
void CdxTree::propagate(std::vector<Step>& path) {
    for (std::size_t level = path.size(); level-- > 0;) {
        if (!store(path[level])) {
            splitNode(path, level);
            continue;
        }
        if (level == 0) return;
        const CdxNode& n = path[level].view();
        Step& up = path[level - 1];
        if (sameLast(up.view(), up.index, n)) return;
        copyLast(edit(up), up.index, n);
    }
}

std::size_t CdxTree::splitPoint(const CdxNode& n) const {
    // Tries the middle first and then places ever further out, left before right: with 9 entries
    // 4, 3, 5, 2, 6 and so on. Both halves are measured, as an even share of entries need not give
    // halves that fit. k stays between 1 and size - 1, so neither half is empty.
    const std::size_t mid = n.size() / 2;
    for (std::size_t d = 0; d < n.size(); ++d) {
        for (int sign : {-1, 1}) {
            const std::ptrdiff_t k = std::ptrdiff_t(mid) + sign * std::ptrdiff_t(d);
            if (k < 1 || k >= std::ptrdiff_t(n.size())) continue;
            if (cdxRangeFits(n, 0, std::size_t(k), trail_) &&
                cdxRangeFits(n, std::size_t(k), n.size(), trail_))
                return std::size_t(k);
        }
    }
    damaged("Knoten lässt sich nicht teilen");
}

void CdxTree::relink(std::uint32_t offset, bool leftLink, std::uint32_t to) {
    const CdxNodeRef n = file_.editable(load(offset));
    (leftLink ? n->left : n->right) = to;
    file_.writeNode(n, trail_);
}

// On success the edited node becomes the step's cached node, and a later edit() starts afresh. On
// failure the step keeps its edited node, which splitNode() then divides.
bool CdxTree::store(Step& step, std::size_t* usedBytes) {
    edit(step);
    if (!file_.storeNode(step.changed, trail_, usedBytes)) return false;
    step.cached = std::move(step.changed);
    step.changed = nullptr;
    return true;
}

void CdxTree::splitNode(std::vector<Step>& path, std::size_t level) {
    CdxNode& n = edit(path[level]);
    const std::size_t k = splitPoint(n);
    // Cleared before the attributes are copied, so neither half is marked as root; the leaf bit
    // passes to both.
    n.attributes &= static_cast<std::uint16_t>(~cdxattr::kRoot);
    const CdxNodeRef m = file_.newNode();
    m->keyLength = keyLength_;
    m->attributes = n.attributes;
    m->offset = file_.allocatePage();
    n.moveTail(k, *m);
    m->left = n.offset;
    m->right = n.right;
    // The new node first: until the nodes that point to it are written, it is a page nobody
    // points to (a writer killed in between leaves the tree as it was).
    file_.writeNode(m, trail_);
    if (n.right != kCdxNone) relink(n.right, true, m->offset);
    n.right = m->offset;
    if (!store(path[level])) throw std::logic_error("index node does not fit its page");
    const CdxNode& left = path[level].view();
    const std::size_t l = m->size() - 1;
    if (level > 0) {
        CdxNode& up = edit(path[level - 1]);
        // The old entry still names the left half and takes its new last entry; the right half
        // goes in directly after it. Splitting entries 1 to 9 at 4 turns the parent's 9 into 4 and
        // adds 9 behind it. The parent is not stored here: propagate() does that next and splits
        // it in turn if need be.
        const std::size_t at = path[level - 1].index;
        copyLast(up, at, left);
        up.insert(at + 1, m->key(l), m->recnos[l], m->offset);
        return;
    }
    // A split root gets a new root over both halves. The header is changed last, when the pages it
    // leads to are written.
    const CdxNodeRef r = file_.newNode();
    r->keyLength = keyLength_;
    r->attributes = cdxattr::kRoot;
    r->offset = file_.allocatePage();
    r->insert(0, left.key(left.size() - 1), left.recnos.back(), left.offset);
    r->insert(1, m->key(l), m->recnos[l], m->offset);
    file_.writeNode(r, trail_);
    setRoot(r->offset);
}

bool CdxTree::remove(std::string_view key, std::uint32_t recno) {
    pathTo(key, recno);
    Step& leaf = path_.back();
    const CdxNode& found = leaf.view();
    // lowerIndex gives the nearest entry not below the target, so it has to be compared in full;
    // otherwise another record with the same key could be removed.
    const bool there = leaf.index < found.size() &&
                       compare(found.key(leaf.index), found.recnos[leaf.index], key, recno) == 0;
    if (there) {
        edit(leaf).erase(leaf.index);
        fixAfterRemove(path_);
    }
    path_.clear();
    return there;
}

// Goes up from the leaf after an erase. An emptied node is unlinked and freed, a sparse one is
// merged with a neighbour if both fit one page; in either case the parent has lost an entry and is
// handled next. Otherwise the work ends once the parent's entry matches the node's last one.
void CdxTree::fixAfterRemove(std::vector<Step>& path) {
    for (std::size_t level = path.size(); level-- > 0;) {
        CdxNode& n = edit(path[level]);
        if (level == 0) {
            // An interior root with a single child is a needless level: the child is marked as
            // root and written, the header is pointed at it, and only then is the old root's page
            // freed.
            if (!n.leaf() && n.size() == 1) {
                CdxNode child = *load(n.children[0]);
                child.attributes |= cdxattr::kRoot;
                file_.writeNode(child, trail_);
                setRoot(child.offset);
                file_.freePage(n.offset);
            } else {
                // A root whose last child has gone turns into an empty leaf, the form initEmpty()
                // gives an empty tree.
                if (!n.leaf() && n.size() == 0) n.attributes = cdxattr::kRoot | cdxattr::kLeaf;
                file_.writeNode(n, trail_);
            }
            return;
        }
        Step& up = path[level - 1];
        if (n.size() == 0) {
            if (n.left != kCdxNone) relink(n.left, false, n.right);
            if (n.right != kCdxNone) relink(n.right, true, n.left);
            file_.freePage(n.offset);
            edit(up).erase(up.index);
            continue;
        }
        // Write first: a node that stays at least half full is done with one encoding.
        std::size_t used = 0;
        const std::size_t room = cdxNodeRoom(n);
        if (!store(path[level], &used)) damaged("Knoten wächst beim Entfernen");
        // With a room of 500 bytes, 249 used bytes lead to a merge attempt and 250 do not. After a
        // merge the parent is already edited, so the loop moves up to store it.
        if (used * 2 < room && mergeWithNeighbour(path, level)) continue;
        const CdxNode& written = path[level].view();
        if (sameLast(up.view(), up.index, written)) return;
        copyLast(edit(up), up.index, written);
    }
}

// Joins the node with a neighbour under the same parent, working on copies so that an attempt that
// does not fit alters no entries. With the node at 2 among children 0 to 3, the right attempt
// keeps the node's page, updates entry 2 and erases entry 3; the left attempt keeps the page of
// child 1, updates entry 1 and erases entry 2.
bool CdxTree::mergeWithNeighbour(std::vector<Step>& path, std::size_t level) {
    CdxNode& n = edit(path[level]);
    Step& step = path[level - 1];
    CdxNode& parent = edit(step);
    struct {
        CdxNode& node;
        std::size_t index;
    } up{parent, step.index};
    if (up.index + 1 < up.node.size()) {
        CdxNode right = *load(up.node.children[up.index + 1]);
        CdxNode merged = n;
        right.moveTail(0, merged);
        if (cdxNodeFits(merged, trail_)) {
            merged.right = right.right;
            if (right.right != kCdxNone) relink(right.right, true, merged.offset);
            file_.writeNode(merged, trail_);
            file_.freePage(right.offset);
            copyLast(up.node, up.index, merged);
            up.node.erase(up.index + 1);
            n = std::move(merged);
            return true;
        }
    }
    if (up.index > 0) {
        CdxNode left = *load(up.node.children[up.index - 1]);
        CdxNode rest = n;
        rest.moveTail(0, left);
        if (cdxNodeFits(left, trail_)) {
            left.right = n.right;
            if (n.right != kCdxNone) relink(n.right, true, left.offset);
            file_.writeNode(left, trail_);
            file_.freePage(n.offset);
            copyLast(up.node, up.index - 1, left);
            up.node.erase(up.index);
            return true;
        }
    }
    return false;
}

void CdxTree::initEmpty() {
    dropPath();
    CdxNode r;
    r.keyLength = keyLength_;
    r.attributes = cdxattr::kRoot | cdxattr::kLeaf;
    r.offset = file_.allocatePage();
    file_.writeNode(r, trail_);
    setRoot(r.offset);
}

// Replaces the whole tree by one made from the leaves up. sorted must rise strictly by key and
// record number, as nothing here checks it. Each further level gets one entry per node below,
// until a single node is left and becomes the root. No entries at all give one empty root leaf.
void CdxTree::build(const std::vector<CdxEntry>& sorted) {
    dropPath();
    struct Up {
        std::string key;
        std::uint32_t recno;
        std::uint32_t child;
    };
    // Writes one level from its nodes as they fill, linking siblings; returns the entries of
    // the level above.
    auto writeLevel = [&](auto fill) {
        std::vector<Up> ups;
        CdxNode pending;
        bool havePending = false;
        // One node is held back unwritten, because its right link is known only when the next node
        // has its page.
        auto emit = [&](CdxNode&& n) {
            n.offset = file_.allocatePage();
            n.right = kCdxNone;
            if (havePending) {
                pending.right = n.offset;
                n.left = pending.offset;
                file_.writeNode(pending, trail_);
            }
            if (n.size() > 0)
                ups.push_back({std::string(n.key(n.size() - 1)), n.recnos.back(), n.offset});
            pending = std::move(n);
            havePending = true;
        };
        fill(emit);
        if (ups.size() <= 1) pending.attributes |= cdxattr::kRoot;
        file_.writeNode(pending, trail_);
        if (ups.size() <= 1) setRoot(pending.offset);
        return ups;
    };
    if (root() != kCdxNone && root() != 0) freeAll();
    std::vector<Up> ups = writeLevel([&](auto& emit) {
        CdxLeafSizer sizer(keyLength_, trail_, kBuildLeafRoom);
        CdxNode cur;
        cur.keyLength = keyLength_;
        cur.attributes = cdxattr::kLeaf;
        for (const CdxEntry& e : sorted) {
            if (!sizer.add(e.key, e.recno)) {
                CdxNode full = std::move(cur);
                cur = CdxNode();
                cur.keyLength = keyLength_;
                cur.attributes = cdxattr::kLeaf;
                emit(std::move(full));
                sizer.reset();
                sizer.add(e.key, e.recno);
            }
            cur.insert(cur.size(), e.key, e.recno);
        }
        emit(std::move(cur));
    });
    // Interior entries have a fixed size. 10-byte keys give 500 / 18 = 27 per node, so 100 leaves
    // make 4 nodes (27, 27, 27, 19) and then one root. The longest key a header may declare, 240
    // bytes, still gives 2, so each level is smaller than the one below.
    const std::size_t perNode = 500 / (keyLength_ + 8);
    while (ups.size() > 1) {
        std::vector<Up> below = std::move(ups);
        ups = writeLevel([&](auto& emit) {
            for (std::size_t i = 0; i < below.size(); i += perNode) {
                CdxNode n;
                n.keyLength = keyLength_;
                n.attributes = 0;
                for (std::size_t j = i; j < std::min(below.size(), i + perNode); ++j)
                    n.insert(n.size(), below[j].key, below[j].recno, below[j].child);
                emit(std::move(n));
            }
        });
    }
}

// Gathers all pages before freeing the first, so damage met while loading stops it with nothing
// freed. seen also keeps a page reached twice from being freed twice. Only the remembered root is
// cleared; the header keeps its value until a later setRoot().
void CdxTree::freeAll() {
    dropPath();
    std::vector<std::uint32_t> todo{root()};
    std::vector<std::uint32_t> seen;
    while (!todo.empty()) {
        const std::uint32_t off = todo.back();
        todo.pop_back();
        if (std::find(seen.begin(), seen.end(), off) != seen.end()) continue;
        seen.push_back(off);
        auto n = load(off);
        if (!n->leaf()) todo.insert(todo.end(), n->children.begin(), n->children.end());
    }
    for (std::uint32_t off : seen)
        file_.freePage(off);
    root_ = kCdxNone;
}

// verifyNode() gathers leaves and entries by way of the child references. The sibling links are
// then checked against that sequence, and the entries for strict ascent across leaf borders.
std::vector<CdxEntry> CdxTree::verify() {
    std::vector<CdxEntry> out;
    std::vector<std::uint32_t> leaves, seen;
    int leafDepth = -1;
    verifyNode(root(), 0, leafDepth, out, leaves, seen);
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        auto n = load(leaves[i]);
        const std::uint32_t left = i ? leaves[i - 1] : kCdxNone;
        const std::uint32_t right = i + 1 < leaves.size() ? leaves[i + 1] : kCdxNone;
        if (n->left != left || n->right != right)
            damaged("Geschwisterverweise von Knoten " + std::to_string(leaves[i]) + " falsch");
    }
    for (std::size_t i = 1; i < out.size(); ++i)
        if (compare(out[i - 1].key, out[i - 1].recno, out[i].key, out[i].recno) >= 0)
            damaged("Schlüssel nicht aufsteigend geordnet");
    return out;
}

// Checks a subtree depth first, from left to right. leafDepth is -1 until the first leaf sets it,
// and later leaves have to match it. Only the root may be an empty leaf.
void CdxTree::verifyNode(std::uint32_t offset, int depth, int& leafDepth,
                         std::vector<CdxEntry>& out, std::vector<std::uint32_t>& leaves,
                         std::vector<std::uint32_t>& seen) {
    if (depth > kMaxDepth) damaged("Baum zu tief (Schleife)");
    if (std::find(seen.begin(), seen.end(), offset) != seen.end())
        damaged("Knoten " + std::to_string(offset) + " mehrfach verwendet");
    seen.push_back(offset);
    auto n = load(offset);
    if (n->root() != (depth == 0)) damaged("Wurzelkennung von Knoten " + std::to_string(offset));
    if (n->leaf()) {
        if (leafDepth >= 0 && leafDepth != depth) damaged("Blätter auf verschiedener Tiefe");
        leafDepth = depth;
        if (n->size() == 0 && depth > 0) damaged("leeres Blatt " + std::to_string(offset));
        leaves.push_back(offset);
        for (std::size_t i = 0; i < n->size(); ++i)
            out.push_back({std::string(n->key(i)), n->recnos[i]});
        return;
    }
    if (n->size() == 0) damaged("leerer innerer Knoten " + std::to_string(offset));
    for (std::size_t i = 0; i < n->size(); ++i) {
        // The child has to add at least one entry, and the last one added has to equal entry i.
        // Without the count, a child that added nothing would be judged by its left neighbour's
        // last entry.
        const std::size_t before = out.size();
        verifyNode(n->children[i], depth + 1, leafDepth, out, leaves, seen);
        if (out.size() == before || out.back().key != n->key(i) || out.back().recno != n->recnos[i])
            damaged("Schlüssel in Knoten " + std::to_string(offset) +
                    " passt nicht zum letzten Schlüssel seines Kindes");
    }
}

}  // namespace xbase
