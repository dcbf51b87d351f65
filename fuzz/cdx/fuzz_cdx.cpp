// The index node decoder: byte 0 of the input chooses the key length (1 to 240), byte 1 the
// trail byte (bit 0: blank, else NUL), the next 512 bytes are the page (padded with zeros). A
// page that decodes is encoded again and must decode to the same node. The bytes after the
// page are edits of the node, 4 bytes each (kind, place, record-number bit, key byte): after
// every edit the page the edits kept must be the full encoding of the edited node.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "xbase/base/error.h"
#include "xbase/cdx/cdx_node.h"

namespace {

constexpr std::uint32_t kOffset = 1024;

bool sameEntries(const xbase::CdxNode& a, const xbase::CdxNode& b) {
    return a.attributes == b.attributes && a.left == b.left && a.right == b.right &&
           a.keys == b.keys && a.recnos == b.recnos && a.children == b.children;
}

// Applies the edits of edits[0, n) to node, comparing its kept page after each.
void edit(xbase::CdxNode& node, char trail, const std::uint8_t* edits, std::size_t n) {
    for (; n >= 4; edits += 4, n -= 4) {
        const std::size_t size = node.size();
        const unsigned kind = size == 0 ? 0 : edits[0] % 3;
        const std::size_t at = edits[1] % (size + (kind == 0 ? 1 : 0));
        std::string key = size ? std::string(node.key(std::min(at, size - 1)))
                               : std::string(node.keyLength, trail);
        key[edits[3] % key.size()] = static_cast<char>(edits[3]);
        const std::uint32_t bit = std::uint32_t(1) << (edits[2] % 32);
        const std::uint32_t recno = size ? node.recnos[std::min(at, size - 1)] ^ bit : bit;
        if (kind == 0)
            node.insert(at, key, recno,
                        node.leaf() ? xbase::kCdxNone : 512 * std::uint32_t(at + 2));
        else if (kind == 1)
            node.erase(at);
        else
            node.setKey(at, key, recno);
        if (node.exact) {
            unsigned char full[xbase::kCdxPageSize];
            if (!xbase::encodeCdxNode(node, trail, full) ||
                std::memcmp(full, node.page.data(), sizeof full) != 0)
                std::abort();  // the kept page is not the node's encoding
            continue;
        }
        while (!xbase::cdxRefreshPage(node, trail))
            node.erase(node.size() - 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t keyLength = 1 + data[0] % 240;
    const char trail = (data[1] & 1) ? ' ' : '\0';
    unsigned char page[xbase::kCdxPageSize] = {};
    std::memcpy(page, data + 2, std::min(size - 2, sizeof page));
    xbase::CdxNode node;
    try {
        node = xbase::decodeCdxNode(page, kOffset, keyLength, trail);
    } catch (const xbase::Error&) {
        return 0;  // refused as damaged
    }
    unsigned char again[xbase::kCdxPageSize] = {};
    if (!xbase::encodeCdxNode(node, trail, again)) return 0;
    const xbase::CdxNode back = xbase::decodeCdxNode(again, kOffset, keyLength, trail);
    if (!sameEntries(node, back)) std::abort();  // what was read is not what is written
    if (!xbase::cdxRefreshPage(node, trail)) std::abort();
    const std::size_t used = 2 + sizeof page;
    if (size > used) edit(node, trail, data + used, size - used);
    return 0;
}
