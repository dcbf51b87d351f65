/*
 * Decides whether a barcode value would print unchanged and words the objection in German if not.
 * BarcodeProblem strips outer blanks, refuses an empty value and passes the rest to the check held
 * in the symbology's table row. The checks return phrases without a subject, such as "ist leer";
 * an empty string means no objection.
 */
#include "barcode_check.h"

#include <algorithm>

#include "barcode_encoder.h"
#include "symbology.h"

namespace plenvo {
namespace {

std::string_view trimBlanks(std::string_view v) {
    while (!v.empty() && v.front() == ' ')
        v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ')
        v.remove_suffix(1);
    return v;
}

// Has to agree with EncodeCode39: lower case is folded there too, and '*' is left out here because
// the encoder drops it from the data.
bool isCode39Char(char c) {
    static constexpr std::string_view kChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return kChars.find(c) != std::string_view::npos;
}

}  // namespace

// The order matters: CheckDigit is compared only once v is known to hold nothing but digits. With
// check and n 13, 12 or 13 digits pass and only 13 have their last one compared. v must not be
// empty, which BarcodeProblem ensures first.
std::string DigitProblem(int n, bool check, bool alwaysChecked, std::string_view v) {
    if (!std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "enthält andere Zeichen als Ziffern";
    const int count = static_cast<int>(v.size());
    const bool full = count == n;
    if (!full && !(check && count == n - 1)) {
        const std::string wanted =
            check ? std::to_string(n - 1) + " oder " + std::to_string(n) : std::to_string(n);
        return "hat " + std::to_string(count) + " Ziffern statt " + wanted;
    }
    // A full value carries its check digit when the element computes one, and always for EAN.
    if (full && (check || alwaysChecked) && v.back() != CheckDigit(v.substr(0, v.size() - 1)))
        return "hat eine falsche Prüfziffer";
    return {};
}

std::string Code39Problem(int n, bool, std::string_view v) {
    for (char c : v) {
        if (isCode39Char(c)) continue;
        // Only ASCII is quoted: the value is in the template's single-byte code page.
        if (static_cast<unsigned char>(c) >= 0x80)
            return "enthält Zeichen, die Code 39 nicht kennt";
        return std::string("enthält das Zeichen \"") + c + "\", das Code 39 nicht kennt";
    }
    if (static_cast<int>(v.size()) > n) return "ist länger als " + std::to_string(n) + " Zeichen";
    return {};
}

std::string BarcodeProblem(int type, int n, bool check, std::string_view value, int option) {
    const std::string_view v = trimBlanks(value);
    if (v.empty()) return "ist leer";
    const Symbology* s = FindSymbology(type);
    if (!s) return "hat eine unbekannte Barcode-Art";
    return s->problem(n, check, option, v);
}

}  // namespace plenvo
