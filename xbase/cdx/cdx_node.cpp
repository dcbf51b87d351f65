#include "xbase/cdx/cdx_node.h"

#include <algorithm>
#include <cstring>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"

namespace xbase {

namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kLeafHeaderSize = 24;
constexpr std::size_t kLeafRoom = kCdxLeafRoom;                    // 488
constexpr std::size_t kInteriorRoom = kCdxPageSize - kHeaderSize;  // 500
constexpr std::size_t kEditSlack = 4;

[[noreturn]] void damaged(std::uint32_t offset, const char* what) {
    throw Error(err::kIndexCorrupt,
                "Indexknoten bei Offset " + std::to_string(offset) + " ist beschädigt: " + what);
}

int bitLength(std::size_t v) {
    int b = 0;
    for (; v; v >>= 1)
        ++b;
    return b;
}

std::size_t trailCount(std::string_view key, char trail, std::size_t cap) {
    std::size_t n = 0;
    while (n < key.size() && n < cap && key[key.size() - 1 - n] == trail)
        ++n;
    return n;
}

struct LeafWidths {
    int r, d, t, n;
    bool operator==(const LeafWidths&) const = default;
};

LeafWidths widthsFor(std::size_t keyLength, std::uint32_t maxRecno) {
    const int b = bitLength(keyLength);
    LeafWidths w{24 - 2 * b, b, b, 3};
    // One byte more per entry while the record number does not fit; never more than the 32
    // bits a record number has, which is all a reader takes.
    while (w.r < 32 && (std::uint64_t(maxRecno) >> w.r) != 0) {
        w.r = std::min(w.r + 8, 32);
        w.n += 1;
    }
    return w;
}

// The widths for entries [from, to) of node.
LeafWidths widthsFor(const CdxNode& node, std::size_t from, std::size_t to) {
    std::uint32_t maxRecno = 0;
    for (std::size_t i = from; i < to; ++i)
        maxRecno = std::max(maxRecno, node.recnos[i]);
    return widthsFor(node.keyLength, maxRecno);
}

LeafWidths widthsFor(const CdxNode& node) {
    return widthsFor(node, 0, node.size());
}

// Dup and trail counts of every key of a leaf, as the encoder writes them.
struct Compression {
    std::size_t dup, trail;
};

// prev empty: the first key of a node. The shared prefix never reaches into the trailing
// part of either key, so readers that fill trailing bytes differently agree on every key.
Compression compressOne(std::string_view prev, std::size_t prevTrail, std::string_view k,
                        char trail, int bits) {
    const std::size_t kl = k.size();
    const std::size_t cap = (std::size_t(1) << bits) - 1;
    const std::size_t t = trailCount(k, trail, std::min(cap, kl));
    std::size_t d = 0;
    if (!prev.empty()) {
        const std::size_t limit = std::min({cap, kl - t, kl - prevTrail});
        while (d < limit && prev[d] == k[d])
            ++d;
    }
    return {d, t};
}

// Bytes entries [from, to) of a leaf take with widths w (entries and key bytes) in a leaf of
// their own.
std::size_t leafBytes(const CdxNode& node, char trail, const LeafWidths& w, std::size_t from,
                      std::size_t to) {
    std::size_t used = 0, prevTrail = 0;
    for (std::size_t i = from; i < to; ++i) {
        const Compression c = compressOne(i > from ? node.key(i - 1) : std::string_view(),
                                          prevTrail, node.key(i), trail, w.d);
        used += std::size_t(w.n) + node.keyLength - c.dup - c.trail;
        prevTrail = c.trail;
    }
    return used;
}

std::uint64_t entryValue(std::uint32_t recno, const Compression& c, const LeafWidths& w) {
    return std::uint64_t(recno) | (std::uint64_t(c.dup) << w.r) |
           (std::uint64_t(c.trail) << (w.r + w.d));
}

// The widths a leaf page was written with.
LeafWidths pageWidths(const unsigned char* page) {
    return {page[20], page[21], page[22], page[23]};
}

// Entries take 1 to 8 bytes (bytes::le reads at most 4).
std::uint64_t readEntry(const unsigned char* e, int n) {
    std::uint64_t v = 0;
    for (int b = n - 1; b >= 0; --b)
        v = (v << 8) | e[b];
    return v;
}

Compression entryCompression(const unsigned char* page, std::size_t i, const LeafWidths& w) {
    const std::uint64_t v = readEntry(page + kLeafHeaderSize + i * std::size_t(w.n), w.n);
    return {std::size_t((v >> w.r) & ((std::uint64_t(1) << w.d) - 1)),
            std::size_t((v >> (w.r + w.d)) & ((std::uint64_t(1) << w.t) - 1))};
}

void writeHeader(const CdxNode& node, unsigned char* page) {
    bytes::putLe16(page, node.attributes);
    bytes::putLe16(page + 2, static_cast<std::uint16_t>(node.size()));
    bytes::putLe32(page + 4, node.left);
    bytes::putLe32(page + 8, node.right);
}

void decodeLeaf(const unsigned char* page, CdxNode& node, std::size_t count, char trail) {
    const std::uint32_t recMask = bytes::le32(page + 14);
    const int r = page[20], d = page[21], t = page[22], n = page[23];
    if (n < 1 || n > 8 || r > 32 || r + d + t > 8 * n || d > 8 || t > 8)
        damaged(node.offset, "ungültige Bitbreiten");
    if (count * std::size_t(n) > kLeafRoom) damaged(node.offset, "zu viele Schlüssel");
    const std::uint64_t dupMask = (std::uint64_t(1) << d) - 1;
    const std::uint64_t trailMask = (std::uint64_t(1) << t) - 1;
    const std::size_t kl = node.keyLength;
    // Room for a few more entries: the cached node is edited in place.
    node.keys.reserve((count + kEditSlack) * kl);
    node.recnos.reserve(count + kEditSlack);
    node.keys.resize(count * kl);
    node.recnos.resize(count);
    std::size_t poolEnd = kCdxPageSize;
    const std::size_t entriesEnd = kLeafHeaderSize + count * std::size_t(n);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t v = readEntry(page + kLeafHeaderSize + i * std::size_t(n), n);
        node.recnos[i] = static_cast<std::uint32_t>(v & recMask);
        const std::size_t dup = std::size_t((v >> r) & dupMask);
        const std::size_t tr = std::size_t((v >> (r + d)) & trailMask);
        if (dup + tr > kl || (i == 0 && dup != 0)) damaged(node.offset, "ungültige Kompression");
        const std::size_t fresh = kl - dup - tr;
        if (poolEnd < entriesEnd + fresh) damaged(node.offset, "Schlüssel über den Knoten hinaus");
        poolEnd -= fresh;
        char* k = node.keys.data() + i * kl;
        if (dup) std::memcpy(k, k - kl, dup);
        std::memcpy(k + dup, page + poolEnd, fresh);
        std::memset(k + dup + fresh, trail, tr);
    }
}

void decodeInterior(const unsigned char* page, CdxNode& node, std::size_t count) {
    const std::size_t kl = node.keyLength;
    if (count * (kl + 8) > kInteriorRoom) damaged(node.offset, "zu viele Schlüssel");
    node.keys.resize(count * kl);
    node.recnos.resize(count);
    node.children.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = page + kHeaderSize + i * (kl + 8);
        std::memcpy(node.keys.data() + i * kl, e, kl);
        node.recnos[i] = bytes::be32(e + kl);
        node.children[i] = bytes::be32(e + kl + 4);
    }
}

void writeInteriorEntry(const CdxNode& node, std::size_t i, unsigned char* page) {
    const std::size_t kl = node.keyLength;
    unsigned char* e = page + kHeaderSize + i * (kl + 8);
    std::memcpy(e, node.key(i).data(), kl);
    bytes::putBe32(e + kl, node.recnos[i]);
    bytes::putBe32(e + kl + 4, node.children[i]);
}

// Interior entries have a fixed size: the ones behind the edit move, the edited ones are
// written, and what the node no longer uses is cleared.
bool spliceInterior(CdxNode& node, std::size_t first, std::size_t removed, std::size_t added) {
    unsigned char* page = node.page.data();
    const std::size_t size = node.keyLength + 8;
    const std::size_t count = node.size(), oldCount = count + removed - added;
    if (count * size > kInteriorRoom) return false;
    unsigned char* at = page + kHeaderSize;
    std::memmove(at + (first + added) * size, at + (first + removed) * size,
                 (oldCount - first - removed) * size);
    for (std::size_t i = first; i < first + added; ++i)
        writeInteriorEntry(node, i, page);
    if (oldCount > count) std::memset(at + count * size, 0, (oldCount - count) * size);
    bytes::putLe16(page + 2, static_cast<std::uint16_t>(count));
    return true;
}

// In a leaf, the entries [first, first + added] of the edited node are encoded (the edited ones
// and the one after them, whose shared prefix follows from the key before it); the entries and
// key bytes behind them are moved as they are, and the space between is cleared. The page holds
// the old node's encoding on entry; false (page unusable) when the bit widths change or the
// entries no longer fit.
bool spliceLeaf(CdxNode& node, std::size_t first, std::size_t removed, std::size_t added,
                std::uint32_t removedMax, bool& overfull) {
    unsigned char* page = node.page.data();
    const LeafWidths w = pageWidths(page);
    for (std::size_t i = first; i < first + added; ++i)
        if (w.r < 32 && (node.recnos[i] >> w.r) != 0) return false;  // wider entries now
    // Narrower entries once the one record number that needed these widths is gone.
    if (removed && widthsFor(node.keyLength, removedMax).r == w.r && widthsFor(node).r != w.r)
        return false;
    const std::size_t kl = node.keyLength, n = std::size_t(w.n);
    const std::size_t count = node.size(), oldCount = count + removed - added;
    const auto freshOf = [&](std::size_t i) {
        const Compression c = entryCompression(page, i, w);
        return kl - c.dup - c.trail;
    };
    const std::size_t oldPool = kLeafRoom - bytes::le16(page + 12) - oldCount * n;
    // Where the key bytes of entry `first` end, counted from the nearer end of the pool.
    std::size_t top = kCdxPageSize;
    if (first <= oldCount / 2) {
        for (std::size_t i = 0; i < first; ++i)
            top -= freshOf(i);
    } else {
        top = kCdxPageSize - oldPool;
        for (std::size_t i = first; i < oldCount; ++i)
            top += freshOf(i);
    }
    const std::size_t oldEnd = std::min(first + removed + 1, oldCount);
    const std::size_t newEnd = std::min(first + added + 1, count);
    std::size_t oldSpan = 0;
    for (std::size_t i = first; i < oldEnd; ++i)
        oldSpan += freshOf(i);
    Compression c[2];  // added is 0 or 1: at most the edited entry and the next
    std::size_t newSpan = 0, prevTrail = first ? entryCompression(page, first - 1, w).trail : 0;
    for (std::size_t i = first; i < newEnd; ++i) {
        c[i - first] = compressOne(i ? node.key(i - 1) : std::string_view(), prevTrail, node.key(i),
                                   node.trail, w.d);
        prevTrail = c[i - first].trail;
        newSpan += kl - c[i - first].dup - c[i - first].trail;
    }
    const std::size_t pool = oldPool - oldSpan + newSpan;
    if (pool + count * n > kLeafRoom) {
        overfull = widthsFor(node) == w;
        return false;
    }
    // The entries behind the edit and their key bytes move within the page. The region that
    // grows moves first where it still clears the other's old place (entries grow towards the
    // pool only as far as its new start, which lies below its old one when it grew too); where
    // the pool shrinks, it moves first, away from the entries.
    const auto moveEntries = [&] {
        std::memmove(page + kLeafHeaderSize + newEnd * n, page + kLeafHeaderSize + oldEnd * n,
                     (oldCount - oldEnd) * n);
    };
    const auto moveKeys = [&] {
        std::memmove(page + kCdxPageSize - pool, page + kCdxPageSize - oldPool,
                     top - oldSpan - (kCdxPageSize - oldPool));
    };
    if (pool >= oldPool) {
        moveEntries();
        moveKeys();
    } else {
        moveKeys();
        moveEntries();
    }
    std::size_t at = top;
    for (std::size_t i = first; i < newEnd; ++i) {
        const Compression& ci = c[i - first];
        bytes::putLe(page + kLeafHeaderSize + i * n, entryValue(node.recnos[i], ci, w), w.n);
        const std::size_t fresh = kl - ci.dup - ci.trail;
        at -= fresh;
        std::memcpy(page + at, node.key(i).data() + ci.dup, fresh);
    }
    const std::size_t entriesEnd = kLeafHeaderSize + count * n;
    std::memset(page + entriesEnd, 0, kCdxPageSize - pool - entriesEnd);
    bytes::putLe16(page + 2, static_cast<std::uint16_t>(count));
    bytes::putLe16(page + 12, static_cast<std::uint16_t>(kLeafRoom - pool - count * n));
    return true;
}

}  // namespace

bool CdxLeafSizer::add(std::string_view key, std::uint32_t recno) {
    const std::uint32_t maxRecno = std::max(maxRecno_, recno);
    const LeafWidths w = widthsFor(keyLength_, maxRecno);
    const Compression c = compressOne(count_ ? std::string_view(prev_) : std::string_view(),
                                      prevTrail_, key, trail_, w.d);
    const std::size_t keyBytes = keyBytes_ + keyLength_ - c.dup - c.trail;
    const std::size_t used = keyBytes + (count_ + 1) * std::size_t(w.n);
    if (used > (count_ < 2 ? kLeafRoom : room_)) return false;
    keyBytes_ = keyBytes;
    maxRecno_ = maxRecno;
    ++count_;
    prev_.assign(key);
    prevTrail_ = c.trail;
    return true;
}

void CdxLeafSizer::reset() {
    prev_.clear();
    prevTrail_ = 0;
    count_ = 0;
    keyBytes_ = 0;
    maxRecno_ = 0;
}

void CdxNode::insert(std::size_t i, std::string_view key, std::uint32_t recno,
                     std::uint32_t child) {
    keys.insert(i * keyLength, key.data(), keyLength);
    recnos.insert(recnos.begin() + std::ptrdiff_t(i), recno);
    if (!leaf()) children.insert(children.begin() + std::ptrdiff_t(i), child);
    spliced(i, 0, 1, 0);
}

void CdxNode::erase(std::size_t i) {
    const std::uint32_t gone = recnos[i];
    keys.erase(i * keyLength, keyLength);
    recnos.erase(recnos.begin() + std::ptrdiff_t(i));
    if (!leaf()) children.erase(children.begin() + std::ptrdiff_t(i));
    spliced(i, 1, 0, gone);
}

void CdxNode::setKey(std::size_t i, std::string_view key, std::uint32_t recno) {
    const std::uint32_t gone = recnos[i];
    keys.replace(i * keyLength, keyLength, key.data(), keyLength);
    recnos[i] = recno;
    spliced(i, 1, 1, gone);
}

void CdxNode::spliced(std::size_t first, std::size_t removed, std::size_t added,
                      std::uint32_t removedRecno) {
    overfull = false;
    if (exact)
        exact = leaf() ? spliceLeaf(*this, first, removed, added, removedRecno, overfull)
                       : spliceInterior(*this, first, removed, added);
}

void CdxNode::moveTail(std::size_t from, CdxNode& other) {
    exact = other.exact = false;
    overfull = other.overfull = false;
    other.keys.append(keys, from * keyLength);
    keys.resize(from * keyLength);
    other.recnos.insert(other.recnos.end(), recnos.begin() + std::ptrdiff_t(from), recnos.end());
    recnos.resize(from);
    if (!leaf()) {
        other.children.insert(other.children.end(), children.begin() + std::ptrdiff_t(from),
                              children.end());
        children.resize(from);
    }
}

CdxNode decodeCdxNode(const unsigned char* page, std::uint32_t offset, std::size_t keyLength,
                      char trail) {
    CdxNode node;
    node.offset = offset;
    node.keyLength = keyLength;
    // Only bits 0-1 give the node's kind; other writers set more (7 is common): ignored.
    node.attributes = bytes::le16(page) & (cdxattr::kRoot | cdxattr::kLeaf);
    node.left = bytes::le32(page + 4);
    node.right = bytes::le32(page + 8);
    const std::size_t count = bytes::le16(page + 2);
    if (node.leaf()) {
        decodeLeaf(page, node, count, trail);
    } else {
        decodeInterior(page, node, count);
        // The page form the trees search, as this node encodes.
        encodeCdxNode(node, trail, node.page.data());
        node.exact = true;
        node.trail = trail;
    }
    return node;
}

std::size_t cdxNodeRoom(const CdxNode& node) {
    return node.leaf() ? kLeafRoom : kInteriorRoom;
}

namespace {

// Bytes entries [from, to) of node take in a node of their own.
std::size_t rangeBytes(const CdxNode& node, std::size_t from, std::size_t to, char trail) {
    if (!node.leaf()) return (to - from) * (node.keyLength + 8);
    return leafBytes(node, trail, widthsFor(node, from, to), from, to);
}

}  // namespace

std::size_t cdxNodeUsedBytes(const CdxNode& node, char trail) {
    return rangeBytes(node, 0, node.size(), trail);
}

bool cdxRangeFits(const CdxNode& node, std::size_t from, std::size_t to, char trail) {
    return rangeBytes(node, from, to, trail) <= cdxNodeRoom(node);
}

bool cdxNodeFits(const CdxNode& node, char trail) {
    return cdxRangeFits(node, 0, node.size(), trail);
}

bool encodeCdxNode(const CdxNode& node, char trail, unsigned char* page) {
    std::memset(page, 0, kCdxPageSize);
    writeHeader(node, page);
    const std::size_t kl = node.keyLength;
    if (!node.leaf()) {
        if (node.size() * (kl + 8) > kInteriorRoom) return false;
        for (std::size_t i = 0; i < node.size(); ++i)
            writeInteriorEntry(node, i, page);
        return true;
    }
    const LeafWidths w = widthsFor(node);
    std::size_t poolEnd = kCdxPageSize, prevTrail = 0;
    for (std::size_t i = 0; i < node.size(); ++i) {
        const Compression c = compressOne(i ? node.key(i - 1) : std::string_view(), prevTrail,
                                          node.key(i), trail, w.d);
        prevTrail = c.trail;
        const std::size_t fresh = kl - c.dup - c.trail;
        const std::size_t entriesEnd = kLeafHeaderSize + (i + 1) * std::size_t(w.n);
        if (poolEnd < entriesEnd + fresh) return false;
        bytes::putLe(page + kLeafHeaderSize + i * std::size_t(w.n),
                     entryValue(node.recnos[i], c, w), w.n);
        poolEnd -= fresh;
        std::memcpy(page + poolEnd, node.key(i).data() + c.dup, fresh);
    }
    const std::size_t used = kCdxPageSize - poolEnd + node.size() * std::size_t(w.n);
    bytes::putLe16(page + 12, static_cast<std::uint16_t>(kLeafRoom - used));
    bytes::putLe32(page + 14, w.r >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << w.r) - 1);
    page[18] = static_cast<unsigned char>((1u << w.d) - 1);
    page[19] = static_cast<unsigned char>((1u << w.t) - 1);
    page[20] = static_cast<unsigned char>(w.r);
    page[21] = static_cast<unsigned char>(w.d);
    page[22] = static_cast<unsigned char>(w.t);
    page[23] = static_cast<unsigned char>(w.n);
    return true;
}

bool cdxRefreshPage(CdxNode& node, char trail) {
    if (node.exact && node.trail == trail) {
        writeHeader(node, node.page.data());
        return true;
    }
    if (node.overfull && node.trail == trail) return false;
    if (!encodeCdxNode(node, trail, node.page.data())) {
        node.exact = false;
        return false;
    }
    node.exact = true;
    node.trail = trail;
    return true;
}

}  // namespace xbase
