/*
 * Checks an account number by reducing it as text: Verify_IBAN trims and rotates the value,
 * digitString spells its letters as digit pairs, and mod97ByBlocks folds the result from the
 * right, so the full number never has to fit an integer.
 */
#include "runner/merch/iban.h"

#include <string>

#include "runner/util/number_text.h"

namespace portiva {
namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string digitString(std::string_view rearranged) {
    std::string out;
    for (const char c : rearranged) {
        if (isLetter(c)) {
            // With ASCII codes 'z' gives 67, so every letter yields two digits.
            const int code = static_cast<unsigned char>(c) - 55;
            out.push_back(static_cast<char>('0' + code / 10));
            out.push_back(static_cast<char>('0' + code % 10));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

int mod97ByBlocks(std::string_view digits) {
    long long remainder = 0;
    long long weight = 1;
    // The leftmost block may be shorter than 4: "123456" gives 3456 % 97 = 61, then 12 * 9 = 108,
    // and 169 % 97 = 72.
    for (std::size_t end = digits.size(); end > 0; end = end >= 4 ? end - 4 : 0) {
        const std::size_t begin = end >= 4 ? end - 4 : 0;
        const auto block = static_cast<long long>(readNumber(digits.substr(begin, end - begin)));
        remainder = (remainder + block % 97 * weight) % 97;
        weight = weight * 9 % 97;
    }
    return static_cast<int>((remainder % 97 + 97) % 97);
}

}  // namespace

bool Verify_IBAN(std::string_view iban) {
    const auto first = iban.find_first_not_of(' ');
    if (first == std::string_view::npos) return true;
    iban = iban.substr(first, iban.find_last_not_of(' ') - first + 1);
    if (iban.size() < 4) return true;
    std::string rearranged(iban.substr(4, 30));
    rearranged.append(iban.substr(0, 4));
    return mod97ByBlocks(digitString(rearranged)) == 1;
}

}  // namespace portiva
