// Little- and big-endian integers in byte buffers, for the on-disk layouts. Stateless.
#pragma once

#include <cstdint>
#include <cstring>

namespace xbase::bytes {

// Reads from the highest byte down, so the bytes 34 12 give 0x1234 whatever the host's byte order
// or the pointer's alignment. `n` may be at most 4, the width of the result.
inline std::uint32_t le(const void* p, int n) {
    const auto* b = static_cast<const unsigned char*>(p);
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}
inline std::uint16_t le16(const void* p) {
    return static_cast<std::uint16_t>(le(p, 2));
}
inline std::uint32_t le32(const void* p) {
    return le(p, 4);
}
inline std::uint64_t le64(const void* p) {
    // The upper half is widened before the shift; shifting a 32-bit value by 32 is undefined.
    return le32(p) | (static_cast<std::uint64_t>(le32(static_cast<const char*>(p) + 4)) << 32);
}
inline std::uint32_t be32(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    // The casts keep a first byte of 0x80 or more from being shifted into the sign bit of an int.
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) |
           b[3];
}
inline std::uint16_t be16(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

// Writes the low `n` bytes and drops the rest: 0x1234 with `n` = 2 stores 34 12.
inline void putLe(void* p, std::uint64_t v, int n) {
    auto* b = static_cast<unsigned char*>(p);
    for (int i = 0; i < n; ++i, v >>= 8)
        b[i] = static_cast<unsigned char>(v & 0xFF);
}
inline void putLe16(void* p, std::uint16_t v) {
    putLe(p, v, 2);
}
inline void putLe32(void* p, std::uint32_t v) {
    putLe(p, v, 4);
}
inline void putLe64(void* p, std::uint64_t v) {
    putLe(p, v, 8);
}
// With the highest byte first, comparing stored values bytewise orders them as unsigned numbers.
inline void putBe32(void* p, std::uint32_t v) {
    auto* b = static_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v >> 24);
    b[1] = static_cast<unsigned char>(v >> 16);
    b[2] = static_cast<unsigned char>(v >> 8);
    b[3] = static_cast<unsigned char>(v);
}
inline void putBe16(void* p, std::uint16_t v) {
    auto* b = static_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v >> 8);
    b[1] = static_cast<unsigned char>(v);
}

}  // namespace xbase::bytes
