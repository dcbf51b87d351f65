// Errors of the table engine.
//
// Every failure of the engine is thrown as `xbase::Error`, carrying a number in the style of the
// original platform's error numbers and a message. The numbers live here and nowhere else, so
// that callers (the runner's global handler, the tools) can react to them by name.
#pragma once

#include <stdexcept>
#include <string>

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
}  // namespace err

class Error : public std::runtime_error {
public:
    Error(int number, const std::string& message) : std::runtime_error(message), number_(number) {}
    int number() const noexcept { return number_; }

private:
    int number_;
};

}  // namespace xbase
