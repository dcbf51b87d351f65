// One tree node of a compound index, decoded, and its 512-byte page form.
//
// A node is a page of a tag's B+-tree. Interior nodes hold, for each child, the greatest key
// and record number of that child's subtree; leaves hold keys and record numbers in
// compressed form. `decodeCdxNode` never trusts the page: a key count that cannot fit, bit
// widths that do not add up or compressed keys that run past the pool give Error 114 with the
// page offset. `encodeCdxNode` packs a node and reports whether it fits in one page.
//
// A decoded interior node has its page image from the start: the trees search interior nodes
// in that form (fixed-size entries, key, record number and child side by side).
// A node also carries its page image. Once `cdxRefreshPage` has encoded it, `insert`, `erase`
// and `setKey` keep the image up to date by re-encoding only what they touch: in a leaf the
// edited entry and the one after it (whose shared prefix follows from the key before it), with
// the key bytes behind them moved as a block; the result is byte for byte what
// `encodeCdxNode` writes for the edited node. An edit that changes the leaf's bit widths or
// no longer fits leaves the image stale, and the next refresh encodes the whole node.
// Plain values, no shared state.
//
// Node header (every node):
// | off | size | meaning                                                          |
// |-----|------|------------------------------------------------------------------|
// | 0   | 2    | attributes LE: bit 0 root, bit 1 leaf (3 = root leaf, 0 interior) |
// |     |      | other bits are set by some writers and ignored; written as 0     |
// | 2   | 2    | number of keys LE                                                |
// | 4   | 4    | left sibling offset LE, 0xFFFFFFFF none                          |
// | 8   | 4    | right sibling offset LE, 0xFFFFFFFF none                         |
//
// Interior node, from 12: entries of keylen + 8 bytes: key (padded with the trail byte),
// record number BE, child offset BE; at most 500 / (keylen + 8) entries.
//
// Leaf node:
// | off | size | meaning                                                          |
// |-----|------|------------------------------------------------------------------|
// | 12  | 2    | free bytes in the pool LE                                        |
// | 14  | 4    | record-number mask LE                                            |
// | 18  | 1    | duplicate-count mask                                             |
// | 19  | 1    | trailing-count mask                                              |
// | 20  | 1    | bits for the record number R                                     |
// | 21  | 1    | bits for the duplicate count D                                   |
// | 22  | 1    | bits for the trailing count T                                    |
// | 23  | 1    | bytes per entry N                                                |
// | 24  | 488  | entries grow up from 24 (N bytes LE each: recno in the low R bits, |
// |     |      | then dup, then trail); key bytes grow down from 512              |
// Key i = first dup bytes of key i−1, then keylen − dup − trail new bytes, then trail bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

inline constexpr std::size_t kCdxPageSize = 512;
inline constexpr std::uint32_t kCdxNone = 0xFFFFFFFF;

namespace cdxattr {
inline constexpr std::uint16_t kRoot = 1;
inline constexpr std::uint16_t kLeaf = 2;
}  // namespace cdxattr

struct CdxNode {
    std::uint32_t offset = kCdxNone;  // where the page lives
    std::uint16_t attributes = cdxattr::kLeaf;
    std::uint32_t left = kCdxNone;
    std::uint32_t right = kCdxNone;
    std::size_t keyLength = 0;
    std::string keys;  // size() · keyLength bytes
    std::vector<std::uint32_t> recnos;
    std::vector<std::uint32_t> children;  // interior nodes only
    // The page as encodeCdxNode writes the node (header fields aside, which the refresh
    // writes), while `exact`; `trail` is the trail byte it was encoded with.
    std::array<unsigned char, kCdxPageSize> page{};
    bool exact = false;
    char trail = ' ';
    // The last edit of a leaf found its entries more than the page holds, at the widths and
    // trail byte of its image, which are those a whole encoding takes: no refresh then.
    bool overfull = false;

    bool leaf() const { return (attributes & cdxattr::kLeaf) != 0; }
    bool root() const { return (attributes & cdxattr::kRoot) != 0; }
    std::size_t size() const { return recnos.size(); }
    std::string_view key(std::size_t i) const {
        return std::string_view(keys).substr(i * keyLength, keyLength);
    }
    void insert(std::size_t i, std::string_view key, std::uint32_t recno,
                std::uint32_t child = kCdxNone);
    void erase(std::size_t i);
    void setKey(std::size_t i, std::string_view key, std::uint32_t recno);
    // Moves entries [from, size()) to the end of other (both images go stale).
    void moveTail(std::size_t from, CdxNode& other);

  private:
    // Re-encodes the image after `removed` entries at `first` (0 or 1, of record number
    // removedRecno) were replaced by `added` ones (0 or 1).
    void spliced(std::size_t first, std::size_t removed, std::size_t added,
                 std::uint32_t removedRecno);
};

// Decodes the page at `offset` (page holds kCdxPageSize bytes).
CdxNode decodeCdxNode(const unsigned char* page, std::uint32_t offset, std::size_t keyLength,
                      char trail);

// Encodes node into page (kCdxPageSize bytes); false when it does not fit.
bool encodeCdxNode(const CdxNode& node, char trail, unsigned char* page);

// Whether node fits in one page.
bool cdxNodeFits(const CdxNode& node, char trail);
// Whether entries [from, to) of node would fit in one page, as a node of its kind.
bool cdxRangeFits(const CdxNode& node, std::size_t from, std::size_t to, char trail);

// Makes node.page the node's encoding: the kept image with its header rewritten when it is
// exact and of this trail byte, else the whole node encoded. False when it does not fit.
bool cdxRefreshPage(CdxNode& node, char trail);

// The running size of a leaf filled in key order (for building trees bottom up): `add`
// takes the entry when its entries still take at most `room` bytes with it (or the leaf has
// fewer than two entries and it fits the page), else leaves the leaf as it was.
class CdxLeafSizer {
  public:
    CdxLeafSizer(std::size_t keyLength, char trail, std::size_t room)
        : keyLength_(keyLength), trail_(trail), room_(room) {}
    bool add(std::string_view key, std::uint32_t recno);
    void reset();

  private:
    std::size_t keyLength_;
    char trail_;
    std::size_t room_;
    std::string prev_;
    std::size_t prevTrail_ = 0;
    std::size_t count_ = 0;
    std::size_t keyBytes_ = 0;
    std::uint32_t maxRecno_ = 0;
};

// Bytes the node's entries use, of the room a page has (488 for a leaf, 500 for interior).
std::size_t cdxNodeUsedBytes(const CdxNode& node, char trail);
std::size_t cdxNodeRoom(const CdxNode& node);
inline constexpr std::size_t kCdxLeafRoom = kCdxPageSize - 24;

}  // namespace xbase
