// Checksums of byte strings.
//
// `CRC_32` is the IEEE 802.3 CRC-32 as zlib computes it (polynomial 0x04C11DB7 reflected,
// register and result inverted); with the start value 0, "123456789" gives 0xCBF43926.
//
// `CRC_16` is CRC-16/ARC: polynomial 0x8005 reflected (0xA001), no final inversion, and the
// start value as given (0 for the checksum of a text); "123456789" with start 0 gives 0xBB3D.
// The password scrambling uses this same function with its own start values, so the variant
// must never change. Stateless; safe from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace portiva {

std::uint32_t CRC_32(std::string_view bytes, std::uint32_t start = 0);
std::uint16_t CRC_16(std::string_view bytes, std::uint16_t start = 0);

}  // namespace portiva
