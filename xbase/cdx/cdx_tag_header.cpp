/*
 * Translates a 1024-byte index header between its block form and a CdxTagHeader. Decoding rejects
 * a key length out of range and expressions that leave the pool, naming the header in the error.
 * Encoding lays out the pool afresh, so positions found while decoding are not carried over.
 */
#include "xbase/cdx/cdx_tag_header.h"

#include <cstring>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"

namespace xbase {

namespace {

// Both the size of the expression pool and its offset, since it fills the second half of the
// block.
constexpr std::size_t kPool = 512;

[[noreturn]] void damaged(const std::string& where, const char* what) {
    throw Error(err::kIndexCorrupt, "Indexkopf " + where + " ist beschädigt: " + what);
}

std::string poolText(const unsigned char* block, std::size_t pos, std::size_t len,
                     const std::string& where) {
    // An expression of length 0 is absent, so its position is not checked.
    if (len == 0) return {};
    if (pos + len > kPool) damaged(where, "Ausdruck außerhalb des Kopfes");
    const char* p = reinterpret_cast<const char*>(block + kPool + pos);
    // The stored length includes the NUL; strnlen ends the text before it, or after len bytes when
    // there is none.
    return std::string(p, strnlen(p, len));
}

}  // namespace

CdxTagHeader decodeCdxTagHeader(const unsigned char* block, const std::string& where) {
    CdxTagHeader h;
    h.root = bytes::le32(block);
    h.freeList = bytes::le32(block + 4);
    h.counter = bytes::be32(block + 8);
    h.keyLength = bytes::le16(block + 12);
    h.options = block[14];
    if (h.keyLength == 0 || h.keyLength > 240) damaged(where, "ungültige Schlüssellänge");
    h.descending = bytes::le16(block + 502) != 0;
    const std::size_t forPos = bytes::le16(block + 504);
    const std::size_t forLen = bytes::le16(block + 506);
    const std::size_t keyPos = bytes::le16(block + 508);
    const std::size_t keyLen = bytes::le16(block + 510);
    h.keyExpression = poolText(block, keyPos, keyLen, where);
    // Writers disagree on 504; the FOR expression follows the key expression's NUL.
    const std::size_t forAt = keyPos + keyLen;
    h.forExpression = poolText(block, forLen ? forAt : forPos, forLen, where);
    return h;
}

void encodeCdxTagHeader(const CdxTagHeader& h, unsigned char* block) {
    std::memset(block, 0, kCdxHeaderSize);
    bytes::putLe32(block, h.root);
    bytes::putLe32(block + 4, h.freeList);
    bytes::putBe32(block + 8, h.counter);
    bytes::putLe16(block + 12, h.keyLength);
    // The FOR bit follows the expression, whatever h.options says.
    std::uint8_t options = h.options;
    if (h.forExpression.empty())
        options &= static_cast<std::uint8_t>(~cdxopt::kFor);
    else
        options |= cdxopt::kFor;
    block[14] = options;
    block[15] = 1;
    // Both lengths count the NUL, which the memset has already put there: key "NAME" and FOR "A>1"
    // give 5 and 4, with FOR at position 5. An empty FOR gets length 1 and decodes as empty.
    const std::size_t keyLen = h.keyExpression.size() + 1;
    const std::size_t forLen = h.forExpression.size() + 1;
    if (keyLen + forLen > kPool)
        throw Error(err::kInvalidArgument, "Index- und FOR-Ausdruck sind zusammen zu lang");
    bytes::putLe16(block + 502, h.descending ? 1 : 0);
    bytes::putLe16(block + 504, static_cast<std::uint16_t>(keyLen));
    bytes::putLe16(block + 506, static_cast<std::uint16_t>(forLen));
    bytes::putLe16(block + 508, 0);
    bytes::putLe16(block + 510, static_cast<std::uint16_t>(keyLen));
    std::memcpy(block + kPool, h.keyExpression.data(), h.keyExpression.size());
    std::memcpy(block + kPool + keyLen, h.forExpression.data(), h.forExpression.size());
}

}  // namespace xbase
