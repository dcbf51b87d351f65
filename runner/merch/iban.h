// The IBAN check of ISO 13616 (ISO 7064 MOD 97-10), on the electronic form only.
//
// Surrounding blanks are removed; an empty value or one shorter than 4 characters counts as
// valid (too short to check). The first 4 characters move behind the next 30 (whatever follows
// position 34 is dropped), every letter becomes its character code − 55 as two digits (A → 10
// … Z → 35; lower case is not folded, so "a" gives 42 and the check fails), every other
// character stays, and the remainder modulo 97 is taken over blocks of 4 characters from the
// right, each read as a number the way VAL() reads it, block j weighing 9^j (10^4 ≡ 9 mod 97).
// Valid when the remainder is 1. Blanks inside are not removed, so a printed IBAN with groups
// fails. Stateless; safe from any thread.
#pragma once

#include <string_view>

namespace portiva {

bool Verify_IBAN(std::string_view iban);

}  // namespace portiva
