/*
 * Builds barcode patterns by joining width strings cut from constant tables. The digit codes first
 * pass through PrepareDigits, which uses DigitsOnly and CheckDigit to get the digits to draw; Code
 * 39 looks its characters up directly. Nothing in a pattern marks an element as bar or space
 * except its position, even for bars, so each piece must be joined where its first element has the
 * right colour.
 */
#include "barcode_encoder.h"

#include <algorithm>
#include <array>

namespace plenvo {
namespace {

// Interleaved 2 of 5: the five widths of each digit 0–9, narrow 1, wide 2.
constexpr std::string_view kTwoOfFive =
    "11221"
    "21112"
    "12112"
    "22111"
    "11212"
    "21211"
    "12211"
    "11122"
    "21121"
    "12121";

// EAN number set A (odd parity), widths space–bar–space–bar; read bar first they are set C.
constexpr std::string_view kEanSetA = "3211222121221411113212311114131212133112";
// EAN number set B (even parity).
constexpr std::string_view kEanSetB = "1123122222121141231113214111213131212113";
// EAN-13: the sets of the six left-half digits for each first digit, 'A' or 'B'.
constexpr std::array<std::string_view, 10> kEan13Parity = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
    "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA",
};

// The guard is bar, space, bar; the centre starts and ends with a space. Their odd lengths are
// what switch the colour a following digit starts with.
constexpr std::string_view kEanGuard = "111";
constexpr std::string_view kEanCentre = "11111";

// Code 39: each character's nine widths (narrow 1, wide 2) and the narrow inter-character gap.
struct Code39Char {
    char c;
    std::string_view widths;
};
// Each entry has ten elements, an even number, so the next character starts on a bar again. The
// '*' entry serves only as start and stop.
constexpr Code39Char kCode39[] = {
    {'0', "1112212111"}, {'1', "2112111121"}, {'2', "1122111121"}, {'3', "2122111111"},
    {'4', "1112211121"}, {'5', "2112211111"}, {'6', "1122211111"}, {'7', "1112112121"},
    {'8', "2112112111"}, {'9', "1122112111"}, {'A', "2111121121"}, {'B', "1121121121"},
    {'C', "2121121111"}, {'D', "1111221121"}, {'E', "2111221111"}, {'F', "1121221111"},
    {'G', "1111122121"}, {'H', "2111122111"}, {'I', "1121122111"}, {'J', "1111222111"},
    {'K', "2111111221"}, {'L', "1121111221"}, {'M', "2121111211"}, {'N', "1111211221"},
    {'O', "2111211211"}, {'P', "1121211211"}, {'Q', "1111112221"}, {'R', "2111112211"},
    {'S', "1121112211"}, {'T', "1111212211"}, {'U', "2211111121"}, {'V', "1221111121"},
    {'W', "2221111111"}, {'X', "1211211121"}, {'Y', "2211211111"}, {'Z', "1221211111"},
    {'-', "1211112121"}, {'.', "2211112111"}, {' ', "1221112111"}, {'$', "1212121111"},
    {'/', "1212111211"}, {'+', "1211121211"}, {'%', "1112121211"}, {'*', "1211212111"},
};

std::string_view code39Widths(char c) {
    for (const Code39Char& e : kCode39) {
        if (e.c == c) return e.widths;
    }
    return {};
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reading a non-digit as 0 keeps the result within 0 to 9, so it can index the tables directly.
// The caller keeps i below the length.
int digitAt(std::string_view digits, std::size_t i) {
    return isDigit(digits[i]) ? digits[i] - '0' : 0;
}

// Each digit owns four widths: digit 4 of set A starts at offset 16 and gives "1132".
std::string_view eanDigit(std::string_view set, int digit) {
    return set.substr(static_cast<std::size_t>(digit) * 4, 4);
}

}  // namespace

std::string DigitsOnly(std::string_view text, int n) {
    std::string out;
    // Must come before the cast, which would turn a negative n into a huge count.
    if (n <= 0) return out;
    const auto count = static_cast<std::size_t>(n);
    for (char c : text) {
        if (out.size() >= count) break;
        if (isDigit(c)) out += c;
    }
    // The loop stops at count, so the difference cannot go below zero: "12-34" with n 6 leaves
    // "1234" and gets two zeros in front.
    out.insert(0, count - out.size(), '0');
    return out;
}

// For "9638507" the sum from the right is 21 + 0 + 15 + 8 + 9 + 6 + 27 = 86, giving '4'. The outer
// modulo turns 10 into 0 when the sum is a multiple of ten.
char CheckDigit(std::string_view digits) {
    int sum = 0;
    int weight = 3;
    for (std::size_t i = digits.size(); i-- > 0;) {
        sum += digitAt(digits, i) * weight;
        weight = 4 - weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// With check, a value that already has n digits loses its last one to the computed digit:
// "96385070" with n 8 becomes "96385074".
std::string PrepareDigits(int n, bool check, std::string_view value) {
    if (!check) return DigitsOnly(value, n);
    std::string data = DigitsOnly(value, n - 1);
    data += CheckDigit(data);
    return data;
}

std::string EncodeInterleaved25(int n, bool check, std::string_view value) {
    const std::string data = PrepareDigits(n, check, value);
    std::string out = "1111";
    // The first digit of a pair sets the five bars, the second the five spaces between them: 1
    // ("21112") and 2 ("12112") give "2112111122". Testing i + 1 also keeps the loop from running
    // on empty data.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const std::string_view bars = kTwoOfFive.substr(digitAt(data, i) * 5, 5);
        const std::string_view spaces = kTwoOfFive.substr(digitAt(data, i + 1) * 5, 5);
        for (std::size_t j = 0; j < 5; ++j) {
            out += bars[j];
            out += spaces[j];
        }
    }
    out += "2111";
    return out;
}

std::string EncodeEan8(int, bool check, std::string_view value) {
    const std::string data = PrepareDigits(8, check, value);
    std::string out(kEanGuard);
    for (std::size_t i = 0; i < 4; ++i)
        out += eanDigit(kEanSetA, digitAt(data, i));
    out += kEanCentre;
    for (std::size_t i = 4; i < 8; ++i)
        out += eanDigit(kEanSetA, digitAt(data, i));
    out += kEanGuard;
    return out;
}

std::string EncodeEan13(int, bool check, std::string_view value) {
    const std::string data = PrepareDigits(13, check, value);
    // The first digit gets no widths of its own; it shows only in the choice of sets for the next
    // six. A 4 selects "ABAABB".
    const std::string_view parity = kEan13Parity[static_cast<std::size_t>(digitAt(data, 0))];
    std::string out(kEanGuard);
    for (std::size_t i = 1; i < 7; ++i) {
        out += eanDigit(parity[i - 1] == 'A' ? kEanSetA : kEanSetB, digitAt(data, i));
    }
    // The left half ends on a bar, so the centre starts with a space, and after its five elements
    // the right half starts on a bar. That is why set A's widths serve there as set C.
    out += kEanCentre;
    for (std::size_t i = 7; i < 13; ++i)
        out += eanDigit(kEanSetA, digitAt(data, i));
    out += kEanGuard;
    return out;
}

std::string EncodeCode39(int n, bool, std::string_view value) {
    const std::string_view frame = code39Widths('*');
    std::string out(frame);
    // A negative n is raised to 0 before the cast, leaving just start and stop.
    const std::size_t count = std::min(value.size(), static_cast<std::size_t>(std::max(n, 0)));
    for (std::size_t i = 0; i < count; ++i) {
        char c = value[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // A '*' in the data would read as the stop character, so it is passed over, though it
        // still uses up one of the count.
        if (c != '*') out += code39Widths(c);
    }
    out += frame;
    return out;
}

}  // namespace plenvo
