// TRANSFORM(value [, picture]): a value as text after a picture.
//
// A picture is "@codes template", "@codes" or "template". Codes: ! upper case, Z blank when
// zero, B left-justified, L leading zeros, R template characters other than placeholders are
// inserted (not put over the value), T trimmed. Number templates: 9 and # are digit places,
// "." the decimal point (the session's point is written), "," a thousands separator (the
// session's, shown only between digits); a number that does not fit gives asterisks. Text
// templates: 9 # X A N L Y take the next character, ! takes it in upper case. Without a
// picture the value is shown as the `?` command shows it.
#include <algorithm>
#include <cmath>
#include <string>

#include "xbase/expr/expr_format.h"
#include "xbase/functions/functions.h"
#include "xbase/functions/functions_internal.h"

namespace xbase::builtin {

namespace {

struct Picture {
    bool upper = false, zeroBlank = false, left = false, leadingZeros = false, insert = false,
         trim = false;
    std::string_view templ;
};

Picture parsePicture(std::string_view p) {
    Picture pic;
    if (!p.empty() && p[0] == '@') {
        std::size_t i = 1;
        for (; i < p.size() && p[i] != ' '; ++i) {
            switch (p[i] >= 'a' && p[i] <= 'z' ? static_cast<char>(p[i] - 32) : p[i]) {
                case '!':
                    pic.upper = true;
                    break;
                case 'Z':
                    pic.zeroBlank = true;
                    break;
                case 'B':
                    pic.left = true;
                    break;
                case 'L':
                    pic.leadingZeros = true;
                    break;
                case 'R':
                    pic.insert = true;
                    break;
                case 'T':
                    pic.trim = true;
                    break;
                default:
                    break;
            }
        }
        pic.templ = i < p.size() ? p.substr(i + 1) : std::string_view();
    } else {
        pic.templ = p;
    }
    return pic;
}

bool isDigitPlace(char c) {
    return c == '9' || c == '#';
}

// Writes the whole digits into the digit places left of the point, right to left, with the
// sign before them and separators only between digits.
void fillWholePlaces(std::string& out, std::string_view t, std::size_t end, std::string_view digits,
                     bool negative, const Picture& pic, char separator) {
    std::size_t next = digits.size();
    bool signDone = !negative;
    for (std::size_t k = end; k-- > 0;) {
        if (isDigitPlace(t[k])) {
            if (next > 0) {
                out[k] = digits[--next];
            } else if (!signDone) {
                out[k] = '-';
                signDone = true;
            } else {
                out[k] = pic.leadingZeros ? '0' : ' ';
            }
        } else if (t[k] == ',') {
            out[k] = next > 0 || pic.leadingZeros ? separator : ' ';
        }
    }
}

std::string numberByTemplate(double x, const Picture& pic, const EvalSettings& s) {
    const std::string_view t = pic.templ;
    const std::size_t pointAt = t.find('.');
    int decimals = 0;
    if (pointAt != std::string_view::npos) {
        for (std::size_t i = pointAt + 1; i < t.size(); ++i)
            decimals += isDigitPlace(t[i]) ? 1 : 0;
    }
    const std::string digits = fixedText(std::fabs(x), decimals);
    const std::size_t dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : digits.substr(dot + 1);
    const bool negative = x < 0 && digits.find_first_not_of("0.") != std::string::npos;
    const std::size_t wholeEnd = pointAt == std::string_view::npos ? t.size() : pointAt;
    std::size_t wholePlaces = 0;
    for (std::size_t i = 0; i < wholeEnd; ++i)
        wholePlaces += isDigitPlace(t[i]) ? 1 : 0;
    if (whole == "0" && wholePlaces == 0) whole.clear();  // ".99" takes 0.5 as ".50"
    if (whole.size() + (negative ? 1 : 0) > wholePlaces) return std::string(t.size(), '*');

    std::string out(t);
    fillWholePlaces(out, t, wholeEnd, whole, negative, pic, s.separator);
    if (pointAt != std::string_view::npos) {
        out[pointAt] = s.point;
        std::size_t f = 0;
        for (std::size_t k = pointAt + 1; k < t.size(); ++k) {
            if (isDigitPlace(t[k])) out[k] = f < fraction.size() ? fraction[f++] : '0';
        }
    }
    return out;
}

std::string textByTemplate(std::string_view v, const Picture& pic) {
    std::string out;
    std::size_t src = 0;
    for (char c : pic.templ) {
        const bool place = c == '9' || c == '#' || c == 'X' || c == 'x' || c == 'A' || c == 'a' ||
                           c == 'N' || c == 'n' || c == 'L' || c == 'l' || c == 'Y' || c == 'y' ||
                           c == '!';
        if (!place) {
            out.push_back(c);
            if (!pic.insert && src < v.size()) ++src;
            continue;
        }
        char ch = src < v.size() ? v[src++] : ' ';
        if (c == '!' && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        out.push_back(ch);
    }
    return out;
}

void upperAll(std::string& s) {
    // The full Windows-1252 mapping lives with UPPER; pictures only need the letters.
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
            c = static_cast<char>(u - 32);
    }
}

void transform(const Args& a, EvalContext& ctx, Value& out) {
    const Value& v = a[0];
    const EvalSettings& s = ctx.settings();
    const std::string_view picture =
        a.size() > 1 ? std::string_view(textArg(a, 1, "TRANSFORM")) : std::string_view();
    const Picture pic = parsePicture(picture);
    std::string text;
    if (v.isNumber() && !pic.templ.empty()) {
        text = numberByTemplate(v.asDouble(), pic, s);
    } else if (v.isCharacter() && !pic.templ.empty()) {
        text = textByTemplate(v.text(), pic);
    } else {
        appendDisplayText(text, v, s);
    }
    if (v.isNumber() && pic.zeroBlank && v.asDouble() == 0.0) text.assign(text.size(), ' ');
    if (pic.upper) upperAll(text);
    if (pic.left) {
        const std::size_t lead = text.find_first_not_of(' ');
        if (lead != std::string::npos && lead > 0)
            text = text.substr(lead) + std::string(lead, ' ');
    }
    if (pic.trim) {
        const std::size_t first = text.find_first_not_of(' ');
        const std::size_t last = text.find_last_not_of(' ');
        text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }
    out.setCharacter(text);
}

}  // namespace

void registerTransform(FunctionRegistry& r) {
    r.addSlot("TRANSFORM", 1, 2, transform);
}

}  // namespace xbase::builtin
