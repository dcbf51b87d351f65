// Public header of the table engine.
//
// The longest text the expression language builds: 16 MB, as the platform allows. Every
// function and operator that makes a text checks its length before it allocates, and a longer
// one is Error 1903, so that no expression can fill the memory by repetition or concatenation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "xbase/base/error.h"

namespace xbase {

inline constexpr std::size_t kMaxTextLength = 16 * 1024 * 1024;

// Error 1903 unless a text of n bytes may be built.
inline void requireTextLength(std::uint64_t n) {
    if (n > kMaxTextLength)
        throw Error(err::kStringTooLong, "Zeichenkette zu lang (" + std::to_string(n) +
                                             " Bytes, höchstens " + std::to_string(kMaxTextLength) +
                                             ").");
}

}  // namespace xbase
