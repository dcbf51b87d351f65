/*
 * Turns values into expression text that gives the same value when it is parsed and evaluated.
 * quoteValue picks a writer by type, and the writers hold no shared state. Text takes the longest
 * path: quoteText cuts it into printable and control runs, addPrintable cuts further where no
 * single delimiter would do, and joinBalanced adds the pieces up again with "+". Results that are
 * more than one plain token, such as negative numbers, are put in parentheses so that they stay
 * one operand inside a larger expression, except for the outermost sum of a text.
 */
#include "xbase/expr/quote.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "xbase/base/error.h"
#include "xbase/expr/expr_format.h"

namespace xbase {

namespace {

constexpr std::size_t kFlatPieces = 16;  // more pieces than this are grouped
constexpr std::size_t kRepeatRun = 4;    // a control byte repeated this often uses REPLICATE

// Takes an unsigned char because, as a signed char, bytes from 0x80 up would be negative and count
// as control bytes.
bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// Joins pieces into one text (in place of chains of operator+).
std::string cat(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (std::string_view p : pieces)
        size += p.size();
    std::string out;
    out.reserve(size);
    for (std::string_view p : pieces)
        out.append(p);
    return out;
}

// A printable run in the first delimiter it does not contain.
std::string delimited(std::string_view run) {
    if (run.find('"') == std::string_view::npos) return cat({"\"", run, "\""});
    if (run.find('\'') == std::string_view::npos) return cat({"'", run, "'"});
    // Correct only for a run without "]", which addPrintable ensures by giving each piece at most
    // two of the three closing delimiters.
    return cat({"[", run, "]"});
}

// Splits a printable run where it would hold all three closing delimiters.
void addPrintable(std::string_view run, std::vector<std::string>& pieces) {
    std::size_t start = 0;
    bool dq = false, sq = false, br = false;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const char c = run[i];
        const bool ndq = dq || c == '"', nsq = sq || c == '\'', nbr = br || c == ']';
        // The current byte would bring in the third delimiter, so the piece ends before it and the
        // flags restart from this byte alone. In it's "so" [odd] the cut falls before the "]".
        if (ndq && nsq && nbr) {
            pieces.push_back(delimited(run.substr(start, i - start)));
            start = i;
            dq = c == '"', sq = c == '\'', br = c == ']';
        } else {
            dq = ndq, sq = nsq, br = nbr;
        }
    }
    pieces.push_back(delimited(run.substr(start)));
}

// Adds up pieces[lo, hi), which must not be empty. Short lists become one flat sum; longer ones
// are halved repeatedly, so the depth grows with the logarithm of the count: 20000 pieces nest
// about 14 deep. The outermost sum gets no parentheses.
std::string joinBalanced(const std::vector<std::string>& pieces, std::size_t lo, std::size_t hi) {
    if (hi - lo == 1) return pieces[lo];
    if (hi - lo <= 2 || pieces.size() <= kFlatPieces) {
        std::string s = pieces[lo];
        for (std::size_t i = lo + 1; i < hi; ++i)
            s.append("+").append(pieces[i]);
        return hi - lo == pieces.size() ? s : cat({"(", s, ")"});
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    std::string s = cat({joinBalanced(pieces, lo, mid), "+", joinBalanced(pieces, mid, hi)});
    return hi - lo == pieces.size() ? s : cat({"(", s, ")"});
}

std::string quoteNumber(double x, int decimals) {
    if (!std::isfinite(x)) throw Error(err::kInvalidArgument, "Zahl ohne Literal.");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x));
    std::string s(buf, res.ptr);
    // Trailing zeros carry the decimals hint: 1.5 with hint 2 becomes 1.50. Zeros appended after
    // an exponent would change the number, so that form is left alone.
    if (decimals > 0 && s.find_first_of("eE") == std::string::npos) {
        const std::size_t dot = s.find('.');
        const int have = dot == std::string::npos ? 0 : static_cast<int>(s.size() - dot - 1);
        if (have < decimals) {
            if (dot == std::string::npos) s.push_back('.');
            s.append(static_cast<std::size_t>(decimals - have), '0');
        }
    }
    // Negative zero is written without a sign; it compares equal to zero.
    return std::signbit(x) && x != 0.0 ? cat({"(-", s, ")"}) : s;
}

std::string quoteCurrency(std::int64_t units) {
    const bool negative = units < 0;
    // Negating as unsigned also works for the smallest 64-bit value, whose positive counterpart
    // doesn't fit the signed type.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    const auto scale = static_cast<std::uint64_t>(kCurrencyScale);
    std::string frac = std::to_string(magnitude % scale);
    // Four places go with a scale of 10000, and the two must change together: 5 units become
    // $0.0005.
    frac.insert(0, 4 - frac.size(), '0');
    const std::string s = cat({"$", std::to_string(magnitude / scale), ".", frac});
    return negative ? cat({"(-", s, ")"}) : s;
}

std::string isoDate(std::int32_t jdn) {
    const CivilDate c = civilFromJulianDay(jdn);
    if (!isValidCivil(c.year, c.month, c.day)) {
        throw Error(err::kInvalidArgument, "Datum ohne Literal.");
    }
    std::string key;
    appendDateKey(key, jdn);
    const std::string_view k = key;
    // Leaves out the braces so that quoteDateTime can put the time inside them.
    return cat({"^", k.substr(0, 4), "-", k.substr(4, 2), "-", k.substr(6, 2)});
}

std::string quoteDateTime(std::int64_t ms) {
    if (ms == 0) return "{:}";
    const std::int64_t day = ms / kMsPerDay;
    const std::int64_t msOfDay = ms - day * kMsPerDay;
    std::string time;
    appendTimeText(time, msOfDay);
    std::string s = cat({"{", isoDate(static_cast<std::int32_t>(day)), " ", time, "}"});
    const std::int64_t fraction = msOfDay % 1000;
    if (fraction == 0) return s;
    std::string f = std::to_string(fraction);
    f.insert(0, 3 - f.size(), '0');
    // A number added to a date-time counts seconds, so 123 ms are written as +0.123.
    return cat({"(", s, "+0.", f, ")"});
}

}  // namespace

std::string quoteText(std::string_view bytes) {
    // Must return early: without bytes there are no pieces, and joinBalanced reads at least one.
    if (bytes.empty()) return "\"\"";
    std::vector<std::string> pieces;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (isControl(c)) {
            std::size_t run = 1;
            while (i + run < bytes.size() && bytes[i + run] == bytes[i])
                ++run;
            const std::string chr = cat({"CHR(", std::to_string(c), ")"});
            // A long run becomes a single piece, so 5000 zero bytes take one REPLICATE call.
            // Shorter runs emit one CHR per byte and advance by one.
            if (run >= kRepeatRun) {
                pieces.push_back(cat({"REPLICATE(", chr, ",", std::to_string(run), ")"}));
                i += run;
            } else {
                pieces.push_back(chr);
                ++i;
            }
            continue;
        }
        std::size_t end = i;
        while (end < bytes.size() && !isControl(static_cast<unsigned char>(bytes[end])))
            ++end;
        addPrintable(bytes.substr(i, end - i), pieces);
        i = end;
    }
    return joinBalanced(pieces, 0, pieces.size());
}

std::string quoteValue(const Value& v) {
    switch (v.type()) {
        case ValueType::Null:
            return ".NULL.";
        case ValueType::Character:
            return quoteText(v.text());
        case ValueType::Numeric:
            return quoteNumber(v.numericRaw(), v.decimalsHint());
        case ValueType::Integer:
            return v.integer() < 0 ? cat({"(", std::to_string(v.integer()), ")"})
                                   : std::to_string(v.integer());
        case ValueType::Currency:
            return quoteCurrency(v.currencyUnits());
        case ValueType::Date:
            return v.julianDay() == 0 ? "{}" : cat({"{", isoDate(v.julianDay()), "}"});
        case ValueType::DateTime:
            return quoteDateTime(v.dateTimeMs());
        case ValueType::Logical:
            return v.logical() ? ".T." : ".F.";
    }
    return ".NULL.";
}

}  // namespace xbase
