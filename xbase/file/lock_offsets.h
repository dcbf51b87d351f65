// Where the engine takes its byte-range locks, in one place.
//
// Locks are the ones other programs of the installation take on the shared files, so that both
// sides see each other's locks. A table lock is one byte per record, counted down from a base
// offset far beyond any real data; the header (appends, header updates) is the base itself; the
// whole-file lock covers every byte a record lock of that table can take, and the header byte.
// A check on a running installation may correct these numbers here and nowhere else.
//
// | lock              | file  | first byte                    | length              |
// |-------------------|-------|-------------------------------|---------------------|
// | record r          | .DBF  | 0x7FFFFFFE − r                | 1                   |
// | header            | .DBF  | 0x7FFFFFFE                    | 1                   |
// | whole file        | .DBF  | 0x7FFFFFFE − maxRecords       | maxRecords + 1      |
// | open (shared/excl)| .DBF  | 0x7FFFFFFF                    | 1                   |
// | memo allocation   | .FPT  | 0                             | 1                   |
// | index update      | .CDX  | 0x7FFFFFFE                    | 1                   |
//
// The open byte is our own: every opener holds it shared, an exclusive opener holds it
// exclusively, so that an exclusive open and a shared one of another process exclude each
// other. It lies above every record and header byte and so conflicts with none of them.
#pragma once

#include <cstdint>

namespace xbase::lockpos {

inline constexpr std::int64_t kTableBase = 0x7FFFFFFE;
inline constexpr std::int64_t kTableHeader = kTableBase;
inline constexpr std::int64_t kTableOpen = kTableBase + 1;
inline constexpr std::int64_t kMemoAllocation = 0;
inline constexpr std::int64_t kIndexUpdate = 0x7FFFFFFE;

constexpr std::int64_t record(std::uint32_t recno) {
    return kTableBase - recno;
}

// The highest record number a table of this shape can reach inside a 2 GiB file.
constexpr std::int64_t maxRecords(std::uint32_t headerLength, std::uint32_t recordLength) {
    const std::int64_t room = 0x7FFFFFFFLL - headerLength;
    return recordLength == 0 ? 0 : room / recordLength;
}

struct Range {
    std::int64_t start;
    std::int64_t length;
};

constexpr Range wholeFile(std::uint32_t headerLength, std::uint32_t recordLength) {
    const std::int64_t n = maxRecords(headerLength, recordLength);
    return {kTableBase - n, n + 1};
}

}  // namespace xbase::lockpos
