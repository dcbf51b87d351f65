// Built-in numeric functions: STR VAL INT ROUND ABS MOD MAX MIN SIGN FLOOR CEILING SQRT, and
// the bit functions on 32-bit whole numbers (BITAND BITOR BITXOR BITNOT BITTEST BITSET ...),
// binary index keys (BINTOC CTOBIN) and currency conversions (MTON NTOM).
#include <charconv>
#include <cmath>
#include <string>

#include "xbase/base/error.h"
#include "xbase/expr/expr_format.h"
#include "xbase/expr/expr_operators.h"
#include "xbase/functions/functions_internal.h"

namespace xbase::builtin {

namespace {

// The number at the start of a text: blanks, sign, digits, a decimal point (".", or the
// session's), digits, an exponent. Anything after is ignored; no number at all gives 0.
double leadingNumber(std::string_view s, char point) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    // The number is copied into buf in the one form std::from_chars reads: no leading plus sign,
    // and "." as the decimal point whatever the session uses.
    std::string buf;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') buf.push_back('-');
        ++i;
    }
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        buf.push_back(s[i++]), digits = true;
    // Both points are accepted and stored as ".", so with a session point of "," the texts "2,5"
    // and "2.5" both give 2.5.
    if (i < s.size() && (s[i] == '.' || s[i] == point)) {
        buf.push_back('.');
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            buf.push_back(s[i++]), digits = true;
    }
    // A lone sign or point is not a number. The test comes before the exponent, so ".e5" gives 0
    // too.
    if (!digits) return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // Looks ahead with j and adds the exponent only once a digit has been seen, so "12e" and
        // "12e+" read as 12 instead of failing.
        std::size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp.push_back(s[j++]);
        bool expDigits = false;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            exp.push_back(s[j++]), expDigits = true;
        if (expDigits) buf += exp;
    }
    double value = 0;
    const auto res = std::from_chars(buf.data(), buf.data() + buf.size(), value);
    // A number outside the range of a double, such as "1e999", also ends here and gives 0.
    if (res.ec != std::errc()) return 0.0;
    return value;
}

// Sets a whole-number result of the same kind as the argument: integer stays integer.
void setWhole(const Value& arg, double number, Value& out) {
    // The bound lies below 2^63 (about 9.22e18), which keeps the cast to 64 bits defined. Anything
    // larger is returned as a numeric without decimals.
    if (arg.type() == ValueType::Integer && std::fabs(number) < 9.0e18) {
        out.setInteger(static_cast<std::int64_t>(number));
    } else {
        out.setNumeric(number, 0);
    }
}

// Keeps the index of the best argument and copies that value once at the end. The strict
// comparison lets the first of several equal arguments win, and the fixed true makes the result
// independent of the session's exact setting.
void extreme(const Args& a, Value& out, bool wantMax) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        const int c = compareValues(a[i], a[best], true);
        if (wantMax ? c > 0 : c < 0) best = i;
    }
    out = a[best];
}

void registerConversions(FunctionRegistry& r) {
    addStrict(r, "STR", 1, 3, [](const Args& a, EvalContext& c, Value& o) {
        const double x = numberArg(a, 0, "STR");
        const std::int64_t width = intArgOr(a, 1, 10, "STR");
        const std::int64_t decimals = intArgOr(a, 2, 0, "STR");
        // Checked while the values still have 64 bits; a width of 1 to 255 then survives the
        // narrowing to int unchanged.
        if (width < 1 || width > 255 || decimals < 0) invalidArgument("STR");
        appendStr(o.resetCharacter(), x, static_cast<int>(width), static_cast<int>(decimals),
                  c.settings().point);
    });
    // The result carries the session's number of decimals, not the number of digits found in the
    // text.
    addStrict(r, "VAL", 1, 1, [](const Args& a, EvalContext& c, Value& o) {
        o.setNumeric(leadingNumber(textArg(a, 0, "VAL"), c.settings().point),
                     c.settings().decimals);
    });
}

void registerRounding(FunctionRegistry& r) {
    addStrict(r, "INT", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        // INT cuts toward zero while FLOOR goes down: -3.7 becomes -3 here but -4 with FLOOR.
        setWhole(a[0], std::trunc(numberArg(a, 0, "INT")), o);
    });
    addStrict(r, "FLOOR", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        setWhole(a[0], std::floor(numberArg(a, 0, "FLOOR")), o);
    });
    addStrict(r, "CEILING", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        setWhole(a[0], std::ceil(numberArg(a, 0, "CEILING")), o);
    });
    addStrict(r, "ROUND", 2, 2, [](const Args& a, EvalContext&, Value& o) {
        const double x = numberArg(a, 0, "ROUND");
        const std::int64_t d = intArg(a, 1, "ROUND");
        // The limit of 18 places either way is applied in 64 bits, before the narrowing to int, so
        // a huge count becomes 18 and does not wrap.
        const int places =
            static_cast<int>(std::max<std::int64_t>(-18, std::min<std::int64_t>(18, d)));
        const double rounded = roundHalfAway(x, places);
        if (a[0].type() == ValueType::Currency) {
            // Currency stays currency, so the rounded amount is turned back into whole units: with
            // 10,000 units to one, $1.2345 rounded to 2 places is 1.23, or 12,300 units.
            o.setCurrencyUnits(static_cast<std::int64_t>(std::llround(
                static_cast<long double>(rounded) * static_cast<long double>(kCurrencyScale))));
        } else if (a[0].type() == ValueType::Integer && places >= 0) {
            // Zero or more places cannot change a whole number, so the value is copied and stays
            // an integer.
            o = a[0];
        } else {
            // Negative places round to tens, hundreds and so on, leaving no decimals to show:
            // ROUND(1234.5, -2) is 1200 with 0 decimals. Integers rounded this way also become
            // numeric.
            o.setNumeric(rounded, places < 0 ? 0 : places);
        }
    });
    addStrict(r, "ABS", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        // Called only for its check of the argument; the work below uses the value itself so that
        // its type is kept.
        numberArg(a, 0, "ABS");
        const Value& v = a[0];
        // Only the numeric type is read as a double here. The others are tested by their stored
        // integer, which for $-1.5 is -15000 units.
        const bool negative = v.type() == ValueType::Numeric ? v.numericRaw() < 0 : v.integer() < 0;
        negative ? negateValue(v, o) : void(o = v);
    });
    addStrict(r, "SIGN", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        const double x = numberArg(a, 0, "SIGN");
        // A NaN fails both comparisons and gives 0.
        o.setNumeric(x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0), 0);
    });
    addStrict(r, "SQRT", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        const double x = numberArg(a, 0, "SQRT");
        if (x < 0) invalidArgument("SQRT");
        o.setNumeric(std::sqrt(x), -1);
    });
}

// A 32-bit argument of the bit functions: whole numbers taken modulo 2^32.
std::uint32_t bitsArg(const Args& a, std::size_t i, std::string_view fn) {
    const double d = std::trunc(numberArg(a, i, fn));
    // Written as a negated comparison so that a NaN, for which the comparison is false, is refused
    // along with numbers too large for the cast below.
    if (!(std::fabs(d) < 9.0e18)) invalidArgument(fn);
    // Going through 64 bits keeps the low 32 bits of negative numbers too: -1 becomes 0xFFFFFFFF,
    // and 2^32 + 5 becomes 5.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(d));
}

// Results are read as signed, so a set bit 31 makes them negative: BITNOT(0) is -1 and BITSET(0,
// 31) is -2147483648.
void setBits(Value& out, std::uint32_t bits) {
    out.setNumeric(static_cast<double>(static_cast<std::int32_t>(bits)), 0);
}

// Shifting a 32-bit value by 32 or more, or by a negative count, is undefined in C++, so the
// callers rely on this range.
int bitNumber(const Args& a, std::size_t i, std::string_view fn) {
    const std::int64_t n = intArg(a, i, fn);
    if (n < 0 || n > 31) invalidArgument(fn);
    return static_cast<int>(n);
}

void registerBits(FunctionRegistry& r) {
    // Folds from left to right over two or more arguments: BITOR(12, 10, 1) goes 12, 14, 15. The
    // lambda stores name as a pointer, so it must be given string literals.
    auto fold = [&r](const char* name, std::uint32_t (*op)(std::uint32_t, std::uint32_t)) {
        addStrict(r, name, 2, -1, [name, op](const Args& a, EvalContext&, Value& o) {
            std::uint32_t acc = bitsArg(a, 0, name);
            for (std::size_t i = 1; i < a.size(); ++i)
                acc = op(acc, bitsArg(a, i, name));
            setBits(o, acc);
        });
    };
    fold("BITAND", [](std::uint32_t x, std::uint32_t y) { return x & y; });
    fold("BITOR", [](std::uint32_t x, std::uint32_t y) { return x | y; });
    fold("BITXOR", [](std::uint32_t x, std::uint32_t y) { return x ^ y; });
    addStrict(r, "BITNOT", 1, 1,
              [](const Args& a, EvalContext&, Value& o) { setBits(o, ~bitsArg(a, 0, "BITNOT")); });
    addStrict(r, "BITTEST", 2, 2, [](const Args& a, EvalContext&, Value& o) {
        o.setLogical(((bitsArg(a, 0, "BITTEST") >> bitNumber(a, 1, "BITTEST")) & 1u) != 0);
    });
    addStrict(r, "BITSET", 2, 2, [](const Args& a, EvalContext&, Value& o) {
        setBits(o, bitsArg(a, 0, "BITSET") | (1u << bitNumber(a, 1, "BITSET")));
    });
    addStrict(r, "BITCLEAR", 2, 2, [](const Args& a, EvalContext&, Value& o) {
        setBits(o, bitsArg(a, 0, "BITCLEAR") & ~(1u << bitNumber(a, 1, "BITCLEAR")));
    });
    addStrict(r, "BITLSHIFT", 2, 2, [](const Args& a, EvalContext&, Value& o) {
        setBits(o, bitsArg(a, 0, "BITLSHIFT") << bitNumber(a, 1, "BITLSHIFT"));
    });
    addStrict(r, "BITRSHIFT", 2, 2, [](const Args& a, EvalContext&, Value& o) {
        // The shift is unsigned, so zeros enter from the left even for negative arguments:
        // BITRSHIFT(-1, 31) is 1.
        setBits(o, bitsArg(a, 0, "BITRSHIFT") >> bitNumber(a, 1, "BITRSHIFT"));
    });
}

// BINTOC(n [, size]): a whole number as `size` (1, 2 or 4) big-endian bytes with the sign bit
// flipped, so that the bytes sort as the numbers do (index keys); CTOBIN reads them back.
void registerBinaryKeys(FunctionRegistry& r) {
    addStrict(r, "BINTOC", 1, 2, [](const Args& a, EvalContext&, Value& o) {
        const double d = std::trunc(numberArg(a, 0, "BINTOC"));
        const std::int64_t size = intArgOr(a, 1, 4, "BINTOC");
        if (size != 1 && size != 2 && size != 4) invalidArgument("BINTOC");
        const double limit = std::ldexp(1.0, static_cast<int>(size) * 8 - 1);
        // The range has one more negative number than positive ones; a single byte takes -128 to
        // 127. The negated form refuses a NaN as well.
        if (!(d >= -limit && d < limit)) invalidArgument("BINTOC");
        // Adding the limit has the effect of flipping the sign bit: 5 in one byte is 5 + 128 =
        // 133, or 0x85, and -1 in four bytes is 0x7FFFFFFF.
        const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(d) +
                                                     static_cast<std::int64_t>(limit));
        std::string& t = o.resetCharacter();
        for (std::int64_t k = size - 1; k >= 0; --k)
            t.push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
    });
    addStrict(r, "CTOBIN", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        const std::string& s = textArg(a, 0, "CTOBIN");
        if (s.size() != 1 && s.size() != 2 && s.size() != 4) invalidArgument("CTOBIN");
        std::int64_t bits = 0;
        // Without the cast to unsigned char, a byte from 0x80 up could be sign-extended and
        // overwrite the bytes already collected.
        for (char c : s)
            bits = (bits << 8) | static_cast<unsigned char>(c);
        // The length of the text alone decides the offset to take off again: one byte 0x85 is 133
        // - 128 = 5.
        const auto limit = static_cast<std::int64_t>(1) << (s.size() * 8 - 1);
        o.setNumeric(static_cast<double>(bits - limit), 0);
    });
    addStrict(r, "MTON", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        if (a[0].type() != ValueType::Currency) invalidArgument("MTON");
        o.setNumeric(a[0].asDouble(), 4);
    });
    addStrict(r, "NTOM", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        const double units =
            std::round(numberArg(a, 0, "NTOM") * static_cast<double>(kCurrencyScale));
        // The limit applies to the scaled units, not to the amount passed in, and keeps the cast
        // below 2^63. A NaN fails the comparison and is reported as an overflow too.
        if (!(std::fabs(units) < 9.2e18))
            throw Error(err::kNumericOverflow, "Numerischer Überlauf.");
        o.setCurrencyUnits(static_cast<std::int64_t>(units));
    });
}

}  // namespace

void registerNumberFunctions(FunctionRegistry& r) {
    registerBits(r);
    registerBinaryKeys(r);
    registerConversions(r);
    registerRounding(r);
    addStrict(r, "MOD", 2, 2, [](const Args& a, EvalContext&, Value& o) {
        // The two calls only check the arguments; moduloValues gets the values themselves, not
        // their doubles.
        numberArg(a, 0, "MOD");
        numberArg(a, 1, "MOD");
        moduloValues(a[0], a[1], o);
    });
    addStrict(r, "MAX", 2, -1, [](const Args& a, EvalContext&, Value& o) { extreme(a, o, true); });
    addStrict(r, "MIN", 2, -1, [](const Args& a, EvalContext&, Value& o) { extreme(a, o, false); });
}

}  // namespace xbase::builtin
