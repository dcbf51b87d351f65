#include "xbase/cdx/cdx_node.h"

#include <algorithm>
#include <cstring>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"

namespace xbase {

namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kLeafHeaderSize = 24;
constexpr std::size_t kLeafRoom = kCdxPageSize - kLeafHeaderSize;  // 488
constexpr std::size_t kInteriorRoom = kCdxPageSize - kHeaderSize;  // 500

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

LeafWidths widthsFor(const CdxNode& node) {
    std::uint32_t maxRecno = 0;
    for (auto r : node.recnos)
        maxRecno = std::max(maxRecno, r);
    return widthsFor(node.keyLength, maxRecno);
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

void compress(const CdxNode& node, char trail, const LeafWidths& w, std::vector<Compression>& out) {
    out.resize(node.size());
    std::size_t prevTrail = 0;
    for (std::size_t i = 0; i < node.size(); ++i) {
        out[i] = compressOne(i ? node.key(i - 1) : std::string_view(), prevTrail, node.key(i),
                             trail, w.d);
        prevTrail = out[i].trail;
    }
}

std::size_t leafBytes(const CdxNode& node, const LeafWidths& w, const std::vector<Compression>& c) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < node.size(); ++i)
        used += std::size_t(w.n) + node.keyLength - c[i].dup - c[i].trail;
    return used;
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
    node.keys.resize(count * kl);
    node.recnos.resize(count);
    std::size_t poolEnd = kCdxPageSize;
    const std::size_t entriesEnd = kLeafHeaderSize + count * std::size_t(n);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t v = 0;
        const unsigned char* e = page + kLeafHeaderSize + i * std::size_t(n);
        for (int b = n - 1; b >= 0; --b)
            v = (v << 8) | e[b];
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

}  // namespace

bool CdxLeafSizer::add(std::string_view key, std::uint32_t recno) {
    const std::uint32_t maxRecno = std::max(maxRecno_, recno);
    const LeafWidths w = widthsFor(keyLength_, maxRecno);
    const Compression c = compressOne(count_ ? std::string_view(prev_) : std::string_view(),
                                      prevTrail_, key, trail_, w.d);
    const std::size_t keyBytes = keyBytes_ + keyLength_ - c.dup - c.trail;
    if (keyBytes + (count_ + 1) * std::size_t(w.n) > kLeafRoom) return false;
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
}

void CdxNode::erase(std::size_t i) {
    keys.erase(i * keyLength, keyLength);
    recnos.erase(recnos.begin() + std::ptrdiff_t(i));
    if (!leaf()) children.erase(children.begin() + std::ptrdiff_t(i));
}

void CdxNode::setKey(std::size_t i, std::string_view key, std::uint32_t recno) {
    keys.replace(i * keyLength, keyLength, key.data(), keyLength);
    recnos[i] = recno;
}

void CdxNode::moveTail(std::size_t from, CdxNode& other) {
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
    if (node.leaf())
        decodeLeaf(page, node, count, trail);
    else
        decodeInterior(page, node, count);
    return node;
}

std::size_t cdxNodeRoom(const CdxNode& node) {
    return node.leaf() ? kLeafRoom : kInteriorRoom;
}

std::size_t cdxNodeUsedBytes(const CdxNode& node, char trail) {
    if (!node.leaf()) return node.size() * (node.keyLength + 8);
    const LeafWidths w = widthsFor(node);
    std::vector<Compression> c;
    compress(node, trail, w, c);
    return leafBytes(node, w, c);
}

bool cdxNodeFits(const CdxNode& node, char trail) {
    return cdxNodeUsedBytes(node, trail) <= cdxNodeRoom(node);
}

bool encodeCdxNode(const CdxNode& node, char trail, unsigned char* page) {
    std::memset(page, 0, kCdxPageSize);
    writeHeader(node, page);
    const std::size_t kl = node.keyLength;
    if (!node.leaf()) {
        if (node.size() * (kl + 8) > kInteriorRoom) return false;
        for (std::size_t i = 0; i < node.size(); ++i) {
            unsigned char* e = page + kHeaderSize + i * (kl + 8);
            std::memcpy(e, node.key(i).data(), kl);
            bytes::putBe32(e + kl, node.recnos[i]);
            bytes::putBe32(e + kl + 4, node.children[i]);
        }
        return true;
    }
    const LeafWidths w = widthsFor(node);
    std::vector<Compression> c;
    compress(node, trail, w, c);
    const std::size_t used = leafBytes(node, w, c);
    if (used > kLeafRoom) return false;
    bytes::putLe16(page + 12, static_cast<std::uint16_t>(kLeafRoom - used));
    bytes::putLe32(page + 14, w.r >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << w.r) - 1);
    page[18] = static_cast<unsigned char>((1u << w.d) - 1);
    page[19] = static_cast<unsigned char>((1u << w.t) - 1);
    page[20] = static_cast<unsigned char>(w.r);
    page[21] = static_cast<unsigned char>(w.d);
    page[22] = static_cast<unsigned char>(w.t);
    page[23] = static_cast<unsigned char>(w.n);
    std::size_t poolEnd = kCdxPageSize;
    for (std::size_t i = 0; i < node.size(); ++i) {
        const std::uint64_t v = std::uint64_t(node.recnos[i]) | (std::uint64_t(c[i].dup) << w.r) |
                                (std::uint64_t(c[i].trail) << (w.r + w.d));
        bytes::putLe(page + kLeafHeaderSize + i * std::size_t(w.n), v, w.n);
        const std::size_t fresh = kl - c[i].dup - c[i].trail;
        poolEnd -= fresh;
        std::memcpy(page + poolEnd, node.key(i).data() + c[i].dup, fresh);
    }
    return true;
}

}  // namespace xbase
