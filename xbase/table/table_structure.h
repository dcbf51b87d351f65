// Public header of the table engine.
//
// The structure of a DBF table: its header record and field descriptors.
//
// A `TableStructure` is what the header of a table file says, parsed and checked: version,
// lengths, flags, code page and the fields with their positions in a record. It is a plain
// value; the table that read it owns it. Reading never trusts the file: a descriptor list
// without terminator, fields that do not add up to the record length, lengths past the file
// all give error 15 or 2091 with the reason.
//
// Header record (32 bytes at 0):
// | off | size | meaning                                                          |
// |-----|------|------------------------------------------------------------------|
// | 0   | 1    | version: 0x03/0x83 dBASE III, 0x8B dBASE IV, 0xF5 FoxPro 2.x,     |
// |     |      | 0x30/0x31/0x32 VFP                                               |
// | 1   | 3    | last update Y M D (Y ≥ 100: 1900+Y, else 2000+Y; written Y−1900)  |
// | 4   | 4    | record count, LE                                                 |
// | 8   | 2    | header length = offset of record 1, LE                           |
// | 10  | 2    | record length including the deletion flag, LE                    |
// | 28  | 1    | flags: 0x01 structural index, 0x02 memo (VFP), 0x04 database     |
// | 29  | 1    | code page mark (0x03 = 1252)                                     |
// | 32  | 32·n | field descriptors, then 0x0D; VFP: then 263 bytes DBC backlink   |
//
// Field descriptor (32 bytes):
// | off | size | meaning                                                          |
// |-----|------|------------------------------------------------------------------|
// | 0   | 11   | name, NUL padded                                                 |
// | 11  | 1    | type letter                                                      |
// | 12  | 4    | displacement in the record (VFP; others: recomputed by summing)  |
// | 16  | 1    | length                                                           |
// | 17  | 1    | decimals                                                         |
// | 18  | 1    | VFP: flags 0x01 system, 0x02 nullable, 0x04 binary, 0x0C autoinc |
// | 19  | 4    | VFP: autoincrement next value, LE                                |
// | 23  | 1    | VFP: autoincrement step                                          |
// Bytes 18-23 mean something only in the VFP versions; other writers leave stray bytes
// there, so they are ignored for them. A field list must end with 0x0D.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

class File;

namespace version {
inline constexpr std::uint8_t kDbase3 = 0x03;
inline constexpr std::uint8_t kDbase3Memo = 0x83;
inline constexpr std::uint8_t kDbase4Memo = 0x8B;     // memo in a dBASE IV .DBT
inline constexpr std::uint8_t kDbase4SqlMemo = 0xCB;  // the same with an SQL table
inline constexpr std::uint8_t kFoxPro2Memo = 0xF5;
inline constexpr std::uint8_t kVfp = 0x30;
inline constexpr std::uint8_t kVfpAutoinc = 0x31;
inline constexpr std::uint8_t kVfpVarchar = 0x32;
}  // namespace version

namespace tableflag {
inline constexpr std::uint8_t kStructuralIndex = 0x01;
inline constexpr std::uint8_t kMemo = 0x02;
inline constexpr std::uint8_t kDatabase = 0x04;
}  // namespace tableflag

inline constexpr std::size_t kHeaderRecordSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::size_t kBacklinkSize = 263;
inline constexpr std::uint8_t kDescriptorEnd = 0x0D;
inline constexpr std::uint8_t kEofMark = 0x1A;
inline constexpr char kLiveMark = ' ';
inline constexpr char kDeletedMark = '*';

struct Field {
    std::string name;      // as stored, upper case by convention
    std::string longName;  // the name in the owning database container, or ""
    char type = 'C';
    std::uint32_t offset = 0;  // in the record; the deletion flag is byte 0
    std::uint8_t length = 0;
    std::uint8_t decimals = 0;
    std::uint8_t flags = 0;
    int nullBit = -1;    // bit in _NullFlags meaning NULL, or -1
    int varlenBit = -1;  // bit in _NullFlags meaning "length in last byte" (V, Q), or -1
    std::int32_t autoincNext = 0;
    std::uint8_t autoincStep = 0;

    bool nullable() const { return (flags & 0x02) != 0; }
    bool system() const { return (flags & 0x01) != 0; }
    bool isMemo() const { return type == 'M' || type == 'G' || type == 'W'; }
};

struct Date {
    int year = 0, month = 0, day = 0;
};

// Today's local date, for the header's date of last update.
Date todayDate();

struct TableStructure {
    std::uint8_t version = version::kDbase3;
    Date lastUpdate;
    std::uint32_t recordCount = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    std::uint8_t flags = 0;
    std::uint8_t codePageMark = 0x03;
    std::string backlink;       // VFP: path of the owning database, "" = free table
    std::vector<Field> fields;  // every field, _NullFlags included (system() == true)
    int nullFlagsField = -1;    // index of _NullFlags, or -1

    bool isVfp() const { return version == 0x30 || version == 0x31 || version == 0x32; }
    bool hasMemoFields() const;
    // Memo pointers: 4-byte binary (VFP) or 10 ASCII digits.
    bool binaryMemoPointers() const { return isVfp(); }
    // The field by name (case-insensitive; the stored or the long name), system fields
    // excluded.
    const Field* find(std::string_view name) const;
    int indexOf(std::string_view name) const;
    // Fields a user sees (without _NullFlags).
    std::vector<const Field*> userFields() const;
};

// Reads and checks the header of a table file. fileSize lets the reader reject lengths past
// the end of the file.
TableStructure readStructure(File& file);

// The bytes of header record, descriptors, terminator and backlink, headerLength long.
std::string encodeStructure(const TableStructure& s);

// The 32-byte header record alone (count, date, lengths), for in-place updates.
std::string encodeHeaderRecord(const TableStructure& s);

// Fills offsets, null/varlength bits, _NullFlags, record and header length of a structure
// whose fields hold name, type, length, decimals and flags.
void layoutStructure(TableStructure& s);

}  // namespace xbase
