// The 1024-byte header of a compound index: the file header (which heads the tag directory)
// and each tag's header share this layout.
//
// | off     | size | meaning                                                          |
// |---------|------|------------------------------------------------------------------|
// | 0       | 4    | root node offset LE                                              |
// | 4       | 4    | free page list head LE, 0 or 0xFFFFFFFF empty (file header only) |
// | 8       | 4    | change counter BE (file header only)                             |
// | 12      | 2    | key length LE (1..240)                                           |
// | 14      | 1    | options: 0x01 unique, 0x02 nullable keys (one marker byte more), |
// |         |      | 0x04 candidate, 0x08 FOR clause, 0x20 compact, 0x40 compound,    |
// |         |      | 0x80 structure (the directory)                                   |
// | 15      | 1    | signature 1                                                      |
// | 502     | 2    | 0 ascending, 1 descending LE                                     |
// | 504     | 2    | position of the FOR expression in the pool LE                    |
// | 506     | 2    | FOR expression length with its NUL LE                            |
// | 508     | 2    | position of the key expression in the pool (0) LE                |
// | 510     | 2    | key expression length with its NUL LE                            |
// | 512     | 512  | pool: key expression NUL, FOR expression NUL                     |
//
// A candidate tag is written as unique plus 0x04. Decoding checks the key length and that
// the expressions lie inside the pool (Error 114 otherwise). Plain values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace xbase {

inline constexpr std::size_t kCdxHeaderSize = 1024;

namespace cdxopt {
inline constexpr std::uint8_t kUnique = 0x01;
inline constexpr std::uint8_t kNullable = 0x02;
inline constexpr std::uint8_t kCandidate = 0x04;
inline constexpr std::uint8_t kFor = 0x08;
inline constexpr std::uint8_t kCompact = 0x20;
inline constexpr std::uint8_t kCompound = 0x40;
inline constexpr std::uint8_t kStructure = 0x80;
}  // namespace cdxopt

struct CdxTagHeader {
    std::uint32_t root = 0xFFFFFFFF;
    std::uint32_t freeList = 0;
    std::uint32_t counter = 0;
    std::uint16_t keyLength = 0;
    std::uint8_t options = cdxopt::kCompact | cdxopt::kCompound;
    bool descending = false;
    std::string keyExpression;
    std::string forExpression;

    bool unique() const { return (options & cdxopt::kUnique) != 0; }
    bool candidate() const { return (options & cdxopt::kCandidate) != 0; }
    bool nullable() const { return (options & cdxopt::kNullable) != 0; }
};

// `where` names the header in messages (a tag name or "Dateikopf").
CdxTagHeader decodeCdxTagHeader(const unsigned char* block, const std::string& where);
void encodeCdxTagHeader(const CdxTagHeader& h, unsigned char* block);

}  // namespace xbase
