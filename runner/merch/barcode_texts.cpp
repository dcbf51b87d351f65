/*
 * Builds the texts that barcode fonts print, by plain arithmetic on decimal digits. Numbers come
 * in as doubles, so wholeMagnitude first drops sign and fraction, and the writers then take digits
 * off in pairs or by division. Back2Num39 undoes Num2Char39 for the places that fitted its width.
 */
#include "runner/merch/barcode_texts.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "runner/util/number_text.h"
#include "xbase/expr/value.h"

namespace portiva {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The integer part of |n| reduced to its lowest `places` decimal places (all when 0).
double wholeMagnitude(double n, int places = 0) {
    // Infinity and NaN count as 0, so the digit writers get a finite value.
    if (!std::isfinite(n)) return 0;
    double whole = std::trunc(std::fabs(n));
    if (places > 0) whole = std::fmod(whole, std::pow(10.0, places));
    return whole;
}

std::string digitsOf(double whole) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", whole);
    return buf;
}

char bar2of5Pair(int q) {
    if (q == 27) return static_cast<char>(133);
    if (q == 28) return static_cast<char>(228);
    if (q == 29) return static_cast<char>(229);
    return static_cast<char>(q <= 32 ? q + 100 : q);
}

constexpr std::string_view kBase40 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ./+%";
// Indexed by digit count minus 1: three digits need two characters, as 40 × 40 = 1600 covers 999.
constexpr std::array<int, 12> kBase40Width = {1, 2, 2, 3, 4, 4, 5, 5, 6, 7, 7, 8};

}  // namespace

int EanChkSum(std::string_view ean) {
    std::string digits(ean.substr(0, 13));
    if (!digits.empty() && digits.front() == ' ') digits.front() = '0';
    if (digits.size() < 12) return -1;
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i) {
        if (!isDigit(digits[i])) return -1;
        sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    }
    // For 123456789012 the sum is 26 + 3 × 22 = 92, which gives 8. The outer modulo turns 10 into
    // 0 when the sum ends in 0.
    return (10 - sum % 10) % 10;
}

int EanChkSum(double ean) {
    return EanChkSum(Num2Str(ean, 13));
}

std::string Bar2of5(double number, std::optional<int> length) {
    std::string digits = digitsOf(wholeMagnitude(number, 10));
    std::size_t width = digits.size();
    if (length && *length > 0) width = std::max(width, static_cast<std::size_t>(*length));
    // Pairs need an even count: 123 without a length becomes "0123", and the pairs 01 and 23 give
    // the bytes 101 and 123.
    width += width % 2;
    digits.insert(0, width - digits.size(), '0');

    std::string out = " ";
    out.push_back(static_cast<char>(139));
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        out.push_back(bar2of5Pair((digits[i] - '0') * 10 + (digits[i + 1] - '0')));
    }
    out.push_back(static_cast<char>(155));
    out.push_back(' ');
    return out;
}

std::string edatcnv(JulianDay date) {
    if (date == kEmptyDate) return "   ";
    const xbase::CivilDate c = xbase::civilFromJulianDay(date);
    return {static_cast<char>('0' + c.month / 10), static_cast<char>('0' + c.year % 10),
            static_cast<char>('0' + c.month % 10)};
}

std::string Num2Char39(int digits, double number) {
    if (digits < 1 || digits > 12) return {};
    double rest = wholeMagnitude(number);
    std::string out(static_cast<std::size_t>(kBase40Width[static_cast<std::size_t>(digits - 1)]),
                    '0');
    // Filled from the right, lowest place first: 100 with three digits leaves 20, "K", then 2, so
    // the text is "2K".
    for (auto it = out.rbegin(); it != out.rend(); ++it) {
        *it = kBase40[static_cast<std::size_t>(std::fmod(rest, 40.0))];
        rest = std::trunc(rest / 40.0);
    }
    return out;
}

double Back2Num39(std::string_view text) {
    double result = 0;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        const std::size_t value = kBase40.find(c);
        // A skipped character does not shift the value either: "2-K" still reads as 2 × 40 + 20 =
        // 100.
        if (value != std::string_view::npos) result = result * 40 + static_cast<double>(value);
    }
    return result;
}

}  // namespace portiva
