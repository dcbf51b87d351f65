/*
 * Computes two CRCs over byte strings, each continuing from a start value, so a long text may be
 * fed in parts by passing one result as the next start.
 */
#include "runner/util/checksums.h"

#include <zlib.h>

namespace portiva {

std::uint32_t CRC_32(std::string_view bytes, std::uint32_t start) {
    uLong crc = start;
    // zlib takes the length as uInt: feed long texts in pieces.
    while (!bytes.empty()) {
        const auto n = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), n);
        bytes.remove_prefix(n);
    }
    return static_cast<std::uint32_t>(crc);
}

std::uint16_t CRC_16(std::string_view bytes, std::uint16_t start) {
    std::uint16_t crc = start;
    for (const char c : bytes) {
        // The cast keeps a byte of 0x80 or above from being sign-extended, which would also change
        // the upper half of the register.
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

}  // namespace portiva
