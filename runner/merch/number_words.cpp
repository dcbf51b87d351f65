/*
 * Lets snprintf write the decimal digits, then swaps each digit for its word and copies a minus
 * sign unchanged.
 */
#include "runner/merch/number_words.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace portiva {

std::string zahl2word(double number) {
    static constexpr std::array<std::string_view, 10> kWords = {
        "null", "eins", "zwei", "drei", "vier", "f\xFCnf", "sechs", "sieben", "acht", "neun"};
    // NaN and the infinities count as 0, as snprintf would write letters for them.
    const double whole = std::isfinite(number) ? std::trunc(number) : 0;
    // The largest double has 309 integer digits, so sign and terminator fit too.
    char buf[400];
    // −0.4 is cut to −0.0, which would print as "-0"; the comparison replaces it with plain 0.0.
    std::snprintf(buf, sizeof buf, "%.0f", whole == 0 ? 0.0 : whole);
    std::string out;
    for (const char* p = buf; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            out.push_back('-');
            out.append(kWords[static_cast<std::size_t>(*p - '0')]);
        } else {
            out.push_back(*p);
        }
    }
    out.push_back('-');
    return out;
}

}  // namespace portiva
