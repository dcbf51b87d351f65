#include "runner/util/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runner/util/byte_text.h"

namespace portiva {
namespace {

// Digits of the non-negative whole number `scaled` with a decimal point `decimals` places from
// the right.
std::string digitsWithPoint(double scaled, int decimals) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", scaled);
    std::string digits = buf;
    if (decimals <= 0) return digits;
    if (static_cast<int>(digits.size()) <= decimals) {
        digits.insert(0, static_cast<std::size_t>(decimals + 1) - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    return digits;
}

std::string signedFixed(double value, int decimals) {
    const double rounded = roundHalfAway(value, decimals);
    const std::string body =
        digitsWithPoint(std::fabs(rounded) * std::pow(10.0, decimals), decimals);
    return (rounded < 0 ? "-" : "") + body;
}

}  // namespace

double roundHalfAway(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    const double p = std::pow(10.0, decimals);
    const double scaled = std::fabs(value) * p;
    // The nudge lifts values such as 2.675 (stored as 2.67499999...) to their written half.
    const double r = std::floor(scaled + 0.5 + scaled * 4e-16);
    const double result = r / p;
    return value < 0 && r != 0 ? -result : result;
}

std::string fixedText(double value, int decimals) {
    return signedFixed(value, decimals < 0 ? 0 : decimals);
}

std::string plainNumberText(double value) {
    char buf[400];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    if (std::string(buf).find('e') == std::string::npos || !std::isfinite(value)) return buf;
    // Beyond the range of plain %g: whole numbers as they are, tiny ones with enough places.
    std::snprintf(buf, sizeof buf, std::fabs(value) >= 1 ? "%.0f" : "%.330f", value);
    std::string text = buf;
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

std::string strNumber(double value, int width, int decimals) {
    if (width <= 0) return {};
    if (decimals < 0) decimals = 0;
    for (int d = decimals; d >= 0; --d) {
        const std::string text = signedFixed(value, d);
        if (static_cast<int>(text.size()) <= width) {
            return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
        }
        // Fewer decimals only help while the whole part itself fits.
        if (d > 0 && static_cast<int>(signedFixed(value, 0).size()) > width) break;
    }
    return std::string(static_cast<std::size_t>(width), '*');
}

double readNumber(std::string_view text, char decimalPoint) {
    std::string number;
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) number += text[i++];
    bool digits = false;
    auto takeDigits = [&] {
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            number += text[i++];
            digits = true;
        }
    };
    takeDigits();
    if (i < text.size() && text[i] == decimalPoint) {
        number += '.';
        ++i;
        takeDigits();
    }
    if (!digits) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            number += 'e';
            number.append(text.substr(i + 1, j - i - 1));
            i = j;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                number += text[i++];
            }
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

// 1. No number: empty text. No length (or 0): the rounded whole number without blanks.
// 2. Not below zero: STR() in the length and decimals, blanks removed, "0" padded on the left.
// 3. Negative: "-" and the absolute value by step 2 in length - 1.
// 4. Too wide for the field: STR()'s asterisks.
std::string Num2Str(std::optional<double> number, std::optional<int> length,
                    std::optional<int> decimals) {
    if (!number) return {};
    if (!length || *length == 0) return fixedText(*number, 0);
    const int dec = decimals.value_or(0);
    if (*number < 0) return "-" + Num2Str(-*number, *length - 1, dec);
    const std::string text = trim(strNumber(*number, *length, dec));
    if (static_cast<int>(text.size()) >= *length) return text;
    return std::string(static_cast<std::size_t>(*length) - text.size(), '0') + text;
}

double IVal(std::string_view text) {
    return std::trunc(readNumber(text, '.'));
}

}  // namespace portiva
