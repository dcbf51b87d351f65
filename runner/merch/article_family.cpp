/*
 * Decides whether two article numbers share a stem that ends at a separator. Both go through the
 * same clean-up, then the comparisons of the whole text and of the first characters settle the
 * simple cases before any separator is looked for.
 */
#include "runner/merch/article_family.h"

#include <string>

#include "xbase/base/codepage.h"

namespace portiva {
namespace {

std::string normalized(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    std::string out(s.substr(first, s.find_last_not_of(' ') - first + 1));
    for (char& c : out)
        c = static_cast<char>(xbase::upper1252(static_cast<std::uint8_t>(c)));
    return out;
}

// The position of the last `sep` when it stands at the same place in both, not first.
std::size_t commonSeparator(const std::string& a, const std::string& b, char sep) {
    const std::size_t pa = a.rfind(sep);
    if (pa == std::string::npos || pa == 0 || pa != b.rfind(sep)) return std::string::npos;
    return pa;
}

}  // namespace

bool SameArtGrp(std::string_view first, std::string_view second, int minimumCommon) {
    const std::size_t n = minimumCommon >= 1 && minimumCommon <= 18 ? minimumCommon : 1;
    const std::string a = normalized(first), b = normalized(second);
    // Two blank numbers both become the empty text and so count as one family.
    if (a == b) return true;
    if (a.compare(0, n, b, 0, n) != 0) return false;
    const std::size_t hyphen = commonSeparator(a, b, '-');
    const std::size_t slash = commonSeparator(a, b, '/');
    std::size_t sep = std::string::npos;
    if (hyphen != std::string::npos) sep = hyphen;
    // For AB-12/3 and AB-12/4 the hyphen is at index 2 and the slash at 5, so "AB-12/" is compared
    // and they match.
    if (slash != std::string::npos && (sep == std::string::npos || slash > sep)) sep = slash;
    if (sep == std::string::npos) return false;
    return a.compare(0, sep + 1, b, 0, sep + 1) == 0;
}

}  // namespace portiva
