#include "runner/util/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runner/util/byte_text.h"
#include "xbase/expr/expr_format.h"

namespace portiva {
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
    if (!length || *length == 0) return xbase::fixedText(*number, 0);
    const int dec = decimals.value_or(0);
    if (*number < 0) return "-" + Num2Str(-*number, *length - 1, dec);
    if (*length < 0) return {};
    const std::string text = trim(xbase::strText(*number, *length, dec));
    if (static_cast<int>(text.size()) >= *length) return text;
    return std::string(static_cast<std::size_t>(*length) - text.size(), '0') + text;
}

double IVal(std::string_view text) {
    return std::trunc(readNumber(text, '.'));
}

}  // namespace portiva
