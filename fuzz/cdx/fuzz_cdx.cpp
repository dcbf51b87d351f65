// The index node decoder: byte 0 of the input chooses the key length (1 to 240), byte 1 the
// trail byte (bit 0: blank, else NUL), the rest is the 512-byte page (padded with zeros). A
// page that decodes is encoded again and must decode to the same node.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "xbase/base/error.h"
#include "xbase/cdx/cdx_node.h"

namespace {

constexpr std::uint32_t kOffset = 1024;

bool sameEntries(const xbase::CdxNode& a, const xbase::CdxNode& b) {
    return a.attributes == b.attributes && a.left == b.left && a.right == b.right &&
           a.keys == b.keys && a.recnos == b.recnos && a.children == b.children;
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
    return 0;
}
