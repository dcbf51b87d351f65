// Public header of the table engine.
//
// Errors of the table engine.
//
// Every failure of the engine is thrown as `xbase::Error`, carrying a number in the style of the
// original platform's error numbers and a message. The numbers live here and nowhere else, so
// that callers (the runner's global handler, the tools) can react to them by name.
//
// Messages are UTF-8 text, shown as they are. Data parts that come from tables, indexes and
// expressions (field, tag, alias and variable names, key expressions, values) are bytes in
// Windows-1252 and go through `messageText` when the message is built. File paths are the
// system's own names and are embedded as they are.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "xbase/base/codepage.h"

namespace xbase {

namespace err {
inline constexpr int kFileNotFound = 1;        // file does not exist
inline constexpr int kFileInUse = 3;           // file is in use
inline constexpr int kRecordOutOfRange = 5;    // record is out of range
inline constexpr int kTypeMismatch = 9;        // data type mismatch
inline constexpr int kSyntax = 10;             // syntax error
inline constexpr int kVariableNotFound = 12;   // variable not found
inline constexpr int kAliasNotFound = 13;      // alias not found
inline constexpr int kFileInUseByOther = 108;  // file is in use by another
inline constexpr int kRecordInUse = 109;       // record is in use by another
inline constexpr int kAccessDenied = 1705;     // file access is denied
// Table layer
inline constexpr int kEndOfFile = 4;                // end of file encountered
inline constexpr int kFileExists = 7;               // file already exists
inline constexpr int kNotATable = 15;               // not a table
inline constexpr int kAliasInUse = 24;              // alias name is already in use
inline constexpr int kBeginningOfFile = 38;         // beginning of file encountered
inline constexpr int kNumericOverflow = 39;         // numeric overflow, data was lost
inline constexpr int kMemoMissing = 41;             // memo file is missing or invalid
inline constexpr int kNoTable = 52;                 // no table is open in the work area
inline constexpr int kExclusiveRequired = 110;      // file must be opened exclusively
inline constexpr int kReadOnly = 111;               // cannot update a read-only table
inline constexpr int kRecordNotLocked = 130;        // record is not locked
inline constexpr int kReadError = 1104;             // error reading file
inline constexpr int kWriteError = 1105;            // error writing to file
inline constexpr int kTableCorrupted = 2091;        // table has become corrupted
inline constexpr int kNullNotAllowed = 1581;        // field does not accept null values
// Indexes
inline constexpr int kNoOrder = 26;                 // table has no index order set
inline constexpr int kIndexCorrupt = 114;           // index does not match the table
inline constexpr int kTagNotFound = 1683;           // index tag is not found
inline constexpr int kStructuralIndexMissing = 1707;  // structural index file is not found
inline constexpr int kUniqueViolated = 1884;        // uniqueness of index is violated
// Expressions
inline constexpr int kInvalidArgument = 11;         // function argument value, type or count
inline constexpr int kTooFewArguments = 1229;       // too few arguments
inline constexpr int kTooManyArguments = 1230;      // too many arguments
inline constexpr int kDivisionByZero = 1307;        // division by zero
inline constexpr int kStringTooLong = 1903;         // string is too long to fit
inline constexpr int kInvalidAreaNumber = 17;       // work area (table) number is invalid
inline constexpr int kDateOutOfRange = 2034;        // date or date-time out of range
// An unknown function: the platform looks for a program file of that name and reports 1.
inline constexpr int kFunctionNotFound = kFileNotFound;
}  // namespace err

// A Windows-1252 data part of a message, as UTF-8.
inline std::string messageText(std::string_view cp1252) {
    return cp1252ToUtf8(cp1252);
}

class Error : public std::runtime_error {
public:
    Error(int number, const std::string& message) : std::runtime_error(message), number_(number) {}
    int number() const noexcept { return number_; }

private:
    int number_;
};

}  // namespace xbase
