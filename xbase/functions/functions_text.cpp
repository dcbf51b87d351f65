// Built-in text functions. Texts are bytes in Windows-1252; positions and lengths count bytes.
#include <algorithm>
#include <string>

#include "xbase/base/codepage.h"
#include "xbase/base/error.h"
#include "xbase/expr/expr_format.h"
#include "xbase/expr/text_limit.h"
#include "xbase/functions/functions_internal.h"

namespace xbase::builtin {

namespace {

// A length asked for by an argument: negative ones give 0, longer than a text may be 1903.
std::size_t checkedLength(std::int64_t n) {
    // Negatives are dropped before the cast, because -1 as an unsigned 64-bit number would be
    // 18446744073709551615 and count as far too long.
    if (n < 0) return 0;
    requireTextLength(static_cast<std::uint64_t>(n));
    return static_cast<std::size_t>(n);
}

// Derived from the case map: a byte is upper case if lowering it changes it, so digits, signs and
// caseless letters are not.
bool isUpper1252(unsigned char c) {
    return lower1252(c) != c;
}
bool isLower1252(unsigned char c) {
    // 0xDF (sharp s) has no capital in Windows-1252, so the case map cannot reveal it as lower
    // case and it is named here.
    return upper1252(c) != c || c == 0xDF;
}
bool isLetter1252(unsigned char c) {
    // 0xAA and 0xBA, the ordinal signs, are letters without a case pair; neither case test can
    // find them.
    return isUpper1252(c) || isLower1252(c) || c == 0xAA || c == 0xBA;
}

// LIKE: "*" matches any run, "?" one byte; trailing blanks of both texts are ignored.
bool likeMatch(std::string_view pattern, std::string_view text) {
    // p and t walk the two texts; star remembers the last "*" passed and mark the text position
    // where its run currently ends. For "*ab" on "aab", the first try takes "a" and fails on "b",
    // so the run grows by one byte and the second try matches.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p, ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last "*" swallows one more byte and matching resumes right after
            // it. Earlier stars need no retry, since the last one can absorb whatever they would
            // have.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so what is left of the pattern matches only if it is all stars, each
    // taking an empty run: "ab*" fits "ab".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

template <unsigned char (*Map)(unsigned char)>
void mapCase(const Args& a, EvalContext&, Value& out, std::string_view fn) {
    // s still refers to the argument when out is reset on the next line, so out must not be the
    // argument's own Value.
    const std::string& s = textArg(a, 0, fn);
    std::string& t = out.resetCharacter();
    t.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        t[i] = static_cast<char>(Map(static_cast<unsigned char>(s[i])));
    }
}

// Returns a view into the caller's text, which must outlive it. Only the blank is trimmed, not
// tabs or line ends; a text of blanks gives an empty view.
std::string_view trimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return s.substr(0, n);
}

std::string_view trimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return s.substr(i);
}

// Position (0-based) of the n-th occurrence of needle (searched from the left, or from the
// right), or npos. Occurrences may overlap, as the platform counts them.
std::size_t findNth(std::string_view needle, std::string_view hay, std::int64_t n, bool fromRight,
                    bool ignoreCase) {
    // Besides answering the hopeless cases, this keeps the subtraction for `last` below from
    // wrapping when needle is longer than hay.
    if (needle.empty() || n < 1 || needle.size() > hay.size()) return std::string_view::npos;
    // Does no bounds check of its own: `at` must not exceed hay.size() - needle.size().
    auto matchAt = [&](std::size_t at) {
        for (std::size_t k = 0; k < needle.size(); ++k) {
            unsigned char a = static_cast<unsigned char>(hay[at + k]);
            unsigned char b = static_cast<unsigned char>(needle[k]);
            if (ignoreCase) a = upper1252(a), b = upper1252(b);
            if (a != b) return false;
        }
        return true;
    };
    const std::size_t last = hay.size() - needle.size();
    for (std::size_t step = 0; step <= last; ++step) {
        // Both directions try the same start positions, only in opposite order. For "ana" in
        // "banana" last is 3; from the right the starts are 3, 2, 1, 0, so the first hit is 3 and
        // the second is 1, though the two overlap.
        const std::size_t at = fromRight ? last - step : step;
        // n goes down only when matchAt succeeded, because && stops before the decrement
        // otherwise.
        if (matchAt(at) && --n == 0) return at;
    }
    return std::string_view::npos;
}

// Shared by AT, ATC and RAT: the text sought comes first, the text searched second, and the
// optional third argument picks the occurrence, 1 by default.
void atFunction(const Args& a, Value& out, std::string_view fn, bool fromRight, bool ignoreCase) {
    const std::size_t at =
        findNth(textArg(a, 0, fn), textArg(a, 1, fn), intArgOr(a, 2, 1, fn), fromRight, ignoreCase);
    // Turns the 0-based position into a 1-based one, leaving 0 free for "not found": the second
    // "an" in "banana" is at 3 and gives 4.
    out.setNumeric(at == std::string_view::npos ? 0.0 : static_cast<double>(at + 1), 0);
}

// The text of any value for PADL/PADR/PADC: texts as they are, others as displayed.
const std::string& padSource(const Args& a, EvalContext& ctx, std::string& buffer) {
    // The result refers either to the argument itself or to buffer, so the caller must keep buffer
    // alive as long as it uses the result.
    if (a[0].isCharacter()) return a[0].text();
    buffer.clear();
    appendDisplayText(buffer, a[0], ctx.settings());
    return buffer;
}

// Names the side that receives the fill, not the side the text moves to: Left puts the fill before
// the text.
enum class Pad { Left, Right, Centre };

void pad(const Args& a, EvalContext& ctx, Value& out, std::string_view fn, Pad where) {
    const std::size_t width = checkedLength(intArg(a, 1, fn));
    // Only the first byte of the third argument is used; if it is missing or empty, the fill is a
    // blank.
    const char fill = a.size() > 2 && !textArg(a, 2, fn).empty() ? textArg(a, 2, fn)[0] : ' ';
    std::string buffer;
    const std::string& s = padSource(a, ctx, buffer);
    std::string result;
    if (s.size() >= width) {
        // A text that is too long loses its right end whichever side is padded: PADL("12345", 3)
        // gives "123".
        result.assign(s, 0, width);
    } else {
        const std::size_t extra = width - s.size();
        // With an odd number of fill bytes the spare one goes to the right: PADC("ab", 5, "*") has
        // extra 3 and left 1, giving "*ab**".
        const std::size_t left = where == Pad::Left ? extra : (where == Pad::Right ? 0 : extra / 2);
        result.assign(left, fill).append(s).append(extra - left, fill);
    }
    out.setCharacter(result);
}

void strtran(const Args& a, Value& out) {
    const std::string& s = textArg(a, 0, "STRTRAN");
    const std::string& find = textArg(a, 1, "STRTRAN");
    const std::string empty;
    // Without a replacement the occurrences are deleted.
    const std::string& repl = a.size() > 2 ? textArg(a, 2, "STRTRAN") : empty;
    const std::int64_t first = intArgOr(a, 3, 1, "STRTRAN");
    // Any negative count means no limit, while 0 replaces nothing.
    const std::int64_t count = intArgOr(a, 4, -1, "STRTRAN");
    // An empty find would match at pos without moving it forward, and the loop below would not
    // end.
    if (find.empty()) {
        out.setCharacter(s);
        return;
    }
    std::string result;
    std::size_t pos = 0;
    std::int64_t seen = 0;
    std::int64_t done = 0;
    while (true) {
        const std::size_t at = s.find(find, pos);
        if (at == std::string::npos) break;
        ++seen;
        // seen counts occurrences, done counts replacements. STRTRAN("aaaa", "a", "b", 2, 2)
        // copies the first, replaces the second and third, and copies the fourth as done has
        // reached 2: "abba".
        if (seen >= first && (count < 0 || done < count)) {
            // Tested before appending, so an oversized result is refused before it is built.
            // Stretches copied unchanged are covered by the test after the loop.
            requireTextLength(std::uint64_t(result.size()) + (at - pos) + repl.size());
            result.append(s, pos, at - pos).append(repl);
            ++done;
        } else {
            result.append(s, pos, at - pos + find.size());
        }
        // The search goes on behind the match, so occurrences do not overlap here, unlike in
        // findNth, and inserted text is not searched again: "aa" to "b" in "aaa" gives "ba".
        pos = at + find.size();
    }
    requireTextLength(std::uint64_t(result.size()) + (s.size() - pos));
    result.append(s, pos, std::string::npos);
    out.setCharacter(result);
}

void registerCaseAndTrim(FunctionRegistry& r) {
    addStrict(r, "UPPER", 1, 1, [](const Args& a, EvalContext& c, Value& o) {
        mapCase<upper1252>(a, c, o, "UPPER");
    });
    addStrict(r, "LOWER", 1, 1, [](const Args& a, EvalContext& c, Value& o) {
        mapCase<lower1252>(a, c, o, "LOWER");
    });
    // sides is a bit mask: 1 trims the left, 2 the right, 3 both. The inner lambda runs after this
    // function has returned, so it captures name and sides by value; name must point to text that
    // lasts, such as a literal.
    auto trimmer = [&r](const char* name, int sides) {
        addStrict(r, name, 1, 1, [name, sides](const Args& a, EvalContext&, Value& o) {
            std::string_view s = textArg(a, 0, name);
            if (sides & 1) s = trimLeft(s);
            if (sides & 2) s = trimRight(s);
            o.setCharacter(s);
        });
    };
    trimmer("TRIM", 2);
    trimmer("RTRIM", 2);
    trimmer("LTRIM", 1);
    trimmer("ALLTRIM", 3);
}

void registerPieces(FunctionRegistry& r) {
    addStrict(r, "LEN", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        o.setNumeric(static_cast<double>(textArg(a, 0, "LEN").size()), 0);
    });
    addStrict(r, "SUBSTR", 2, 3, [](const Args& a, EvalContext&, Value& o) {
        const std::string& s = textArg(a, 0, "SUBSTR");
        const std::int64_t start = intArg(a, 1, "SUBSTR");
        // The default length is the whole text, more than remains after start; substr cuts it
        // down. SUBSTR("abcdef", 4) asks for 6 bytes from offset 3 and gets "def".
        const std::int64_t len = intArgOr(a, 2, static_cast<std::int64_t>(s.size()), "SUBSTR");
        // A start outside the text gives an empty text and is not moved to the nearest end. The
        // test must precede substr, which throws for an offset beyond the end.
        if (start < 1 || len <= 0 || start > static_cast<std::int64_t>(s.size())) {
            o.resetCharacter();
            return;
        }
        o.setCharacter(std::string_view(s).substr(static_cast<std::size_t>(start - 1),
                                                  static_cast<std::size_t>(len)));
    });
    addStrict(r, "LEFT", 2, 2, [](const Args& a, EvalContext&, Value& o) {
        const std::string& s = textArg(a, 0, "LEFT");
        const std::int64_t n = intArg(a, 1, "LEFT");
        o.setCharacter(std::string_view(s).substr(0, n < 0 ? 0 : static_cast<std::size_t>(n)));
    });
    addStrict(r, "RIGHT", 2, 2, [](const Args& a, EvalContext&, Value& o) {
        const std::string& s = textArg(a, 0, "RIGHT");
        const std::int64_t n = intArg(a, 1, "RIGHT");
        // Limited to the text's size so that s.size() - take cannot wrap: RIGHT("abc", 5) takes 3
        // and returns it all.
        const std::size_t take = n < 0 ? 0 : std::min(s.size(), static_cast<std::size_t>(n));
        o.setCharacter(std::string_view(s).substr(s.size() - take));
    });
    addStrict(r, "PADL", 2, 3,
              [](const Args& a, EvalContext& c, Value& o) { pad(a, c, o, "PADL", Pad::Left); });
    addStrict(r, "PADR", 2, 3,
              [](const Args& a, EvalContext& c, Value& o) { pad(a, c, o, "PADR", Pad::Right); });
    addStrict(r, "PADC", 2, 3,
              [](const Args& a, EvalContext& c, Value& o) { pad(a, c, o, "PADC", Pad::Centre); });
    addStrict(r, "SPACE", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        o.resetCharacter().assign(checkedLength(intArg(a, 0, "SPACE")), ' ');
    });
    addStrict(r, "REPLICATE", 2, 2, [](const Args& a, EvalContext&, Value& o) {
        const std::string& s = textArg(a, 0, "REPLICATE");
        const std::int64_t n = std::max<std::int64_t>(0, intArg(a, 1, "REPLICATE"));
        std::string& t = o.resetCharacter();
        if (s.empty()) return;  // any number of nothing, at once
        t.reserve(checkedLength(static_cast<std::int64_t>(s.size()) * n));
        for (std::int64_t i = 0; i < n; ++i)
            t.append(s);
    });
    addStrict(r, "STUFF", 4, 4, [](const Args& a, EvalContext&, Value& o) {
        // A copy, since the replacement is done in place and the argument must stay as it is.
        std::string s = textArg(a, 0, "STUFF");
        const std::int64_t start = std::max<std::int64_t>(1, intArg(a, 1, "STUFF"));
        const std::int64_t len = std::max<std::int64_t>(0, intArg(a, 2, "STUFF"));
        // A start behind the end is pulled back to it, so the insert is appended: STUFF("abc", 10,
        // 0, "x") gives "abcx".
        const std::size_t at = std::min(s.size(), static_cast<std::size_t>(start - 1));
        const std::string& insert = textArg(a, 3, "STUFF");
        const std::size_t removed = std::min(s.size() - at, static_cast<std::size_t>(len));
        // removed is at most s.size(), so the subtraction cannot wrap. STUFF("abcdef", 3, 2,
        // "XYZ") gives 6 - 2 + 3 = 7 bytes, "abXYZef".
        requireTextLength(std::uint64_t(s.size()) - removed + insert.size());
        s.replace(at, removed, insert);
        o.setCharacter(s);
    });
}

void registerSearch(FunctionRegistry& r) {
    addStrict(r, "AT", 2, 3,
              [](const Args& a, EvalContext&, Value& o) { atFunction(a, o, "AT", false, false); });
    addStrict(r, "ATC", 2, 3,
              [](const Args& a, EvalContext&, Value& o) { atFunction(a, o, "ATC", false, true); });
    addStrict(r, "RAT", 2, 3,
              [](const Args& a, EvalContext&, Value& o) { atFunction(a, o, "RAT", true, false); });
    addStrict(r, "OCCURS", 2, 2, [](const Args& a, EvalContext&, Value& o) {
        const std::string& needle = textArg(a, 0, "OCCURS");
        const std::string& hay = textArg(a, 1, "OCCURS");
        double n = 0;
        // Moving on by one byte counts overlapping occurrences, as findNth does: "aa" occurs twice
        // in "aaa". An empty needle starts at npos and counts 0.
        for (std::size_t at = needle.empty() ? std::string::npos : hay.find(needle);
             at != std::string::npos; at = hay.find(needle, at + 1))
            ++n;
        o.setNumeric(n, 0);
    });
    addStrict(r, "STRTRAN", 2, 5, [](const Args& a, EvalContext&, Value& o) { strtran(a, o); });
    addStrict(r, "CHRTRAN", 3, 3, [](const Args& a, EvalContext&, Value& o) {
        const std::string& s = textArg(a, 0, "CHRTRAN");
        const std::string& from = textArg(a, 1, "CHRTRAN");
        const std::string& to = textArg(a, 2, "CHRTRAN");
        std::string result;
        for (char ch : s) {
            // The first place of a byte in `from` decides, so later duplicates there have no
            // effect. Bytes whose place lies beyond the end of `to` are dropped: CHRTRAN("abcd",
            // "abc", "xy") gives "xyd".
            const std::size_t k = from.find(ch);
            if (k == std::string::npos) {
                result.push_back(ch);
            } else if (k < to.size()) {
                result.push_back(to[k]);
            }
        }
        o.setCharacter(result);
    });
    addStrict(r, "CHR", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        const std::int64_t n = intArg(a, 0, "CHR");
        // Tested before the narrowing cast, which would turn 256 into byte 0.
        if (n < 0 || n > 255) invalidArgument("CHR");
        o.resetCharacter().push_back(static_cast<char>(n));
    });
    addStrict(r, "ASC", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        const std::string& s = textArg(a, 0, "ASC");
        // Through unsigned char, so that byte 228 gives 228 even where char is signed. An empty
        // text gives 0, just as one starting with byte 0 does.
        o.setNumeric(s.empty() ? 0.0 : static_cast<unsigned char>(s[0]), 0);
    });
}

void registerPredicates(FunctionRegistry& r) {
    auto firstIs = [&r](const char* name, bool (*test)(unsigned char)) {
        addStrict(r, name, 1, 1, [name, test](const Args& a, EvalContext&, Value& o) {
            const std::string& s = textArg(a, 0, name);
            // Only the first byte is tested; an empty text is false, and the test for it must come
            // first.
            o.setLogical(!s.empty() && test(static_cast<unsigned char>(s[0])));
        });
    };
    firstIs("ISDIGIT", [](unsigned char c) { return c >= '0' && c <= '9'; });
    firstIs("ISALPHA", isLetter1252);
    firstIs("ISUPPER", isUpper1252);
    firstIs("ISLOWER", isLower1252);
    addStrict(r, "PROPER", 1, 1, [](const Args& a, EvalContext&, Value& o) {
        const std::string& s = textArg(a, 0, "PROPER");
        std::string& t = o.resetCharacter();
        bool wordStart = true;
        for (char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            t.push_back(static_cast<char>(wordStart ? upper1252(c) : lower1252(c)));
            // Digits and apostrophes carry a word on, other non-letters end it: "o'neil 2nd-hand"
            // becomes "O'neil 2nd-Hand".
            wordStart = !isLetter1252(c) && !(c >= '0' && c <= '9') && c != '\'';
        }
    });
    addStrict(r, "LIKE", 2, 2, [](const Args& a, EvalContext&, Value& o) {
        o.setLogical(likeMatch(trimRight(textArg(a, 0, "LIKE")), trimRight(textArg(a, 1, "LIKE"))));
    });
}

// The words of a text: runs of bytes not among `delimiters`.
template <typename Visit>
void forEachWord(std::string_view s, std::string_view delimiters, Visit visit) {
    // visit gets each word as a view into s and returns false to stop early. With no delimiters
    // the whole text is one word.
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && delimiters.find(s[i]) != std::string_view::npos)
            ++i;
        const std::size_t start = i;
        while (i < s.size() && delimiters.find(s[i]) == std::string_view::npos)
            ++i;
        // i equals start when the text ends in delimiters. As runs of them are skipped whole,
        // ",a,,b," yields just "a" and "b", with no empty words.
        if (i > start && !visit(s.substr(start, i - start))) return;
    }
}

std::string_view delimitersArg(const Args& a, std::size_t i, std::string_view fn) {
    return a.size() > i ? std::string_view(textArg(a, i, fn)) : std::string_view(" \t\n", 3);
}

void registerWords(FunctionRegistry& r) {
    addStrict(r, "GETWORDCOUNT", 1, 2, [](const Args& a, EvalContext&, Value& o) {
        double n = 0;
        forEachWord(textArg(a, 0, "GETWORDCOUNT"), delimitersArg(a, 1, "GETWORDCOUNT"),
                    [&n](std::string_view) { return ++n, true; });
        o.setNumeric(n, 0);
    });
    addStrict(r, "GETWORDNUM", 2, 3, [](const Args& a, EvalContext&, Value& o) {
        // Counted down at each word until it hits 0. A wanted number of 0 or less moves away from
        // 0, so it finds nothing and gives an empty text, as does one beyond the last word.
        std::int64_t wanted = intArg(a, 1, "GETWORDNUM");
        std::string_view word;
        forEachWord(textArg(a, 0, "GETWORDNUM"), delimitersArg(a, 2, "GETWORDNUM"),
                    [&](std::string_view w) { return --wanted == 0 ? (word = w, false) : true; });
        o.setCharacter(word);
    });
    // STREXTRACT(text, begin, end [, occurrence]): the text between the n-th begin and the
    // next end; an empty begin means the start, an empty end the end of the text.
    addStrict(r, "STREXTRACT", 3, 4, [](const Args& a, EvalContext&, Value& o) {
        const std::string_view s = textArg(a, 0, "STREXTRACT");
        const std::string_view begin = textArg(a, 1, "STREXTRACT");
        const std::string_view end = textArg(a, 2, "STREXTRACT");
        const std::int64_t occurrence = intArgOr(a, 3, 1, "STREXTRACT");
        std::size_t from = 0;
        // With an empty begin the occurrence number has no effect.
        if (!begin.empty()) {
            const std::size_t at = findNth(begin, s, occurrence, false, false);
            if (at == std::string_view::npos) return void(o.resetCharacter());
            from = at + begin.size();
        }
        // The search for end starts behind begin, so the two may be the same text. In "[a][b]" the
        // second "[" is at 3, from is 4 and to is 5, giving "b". If end is not found, the result
        // is empty.
        const std::size_t to = end.empty() ? s.size() : s.find(end, from);
        o.setCharacter(to == std::string_view::npos ? std::string_view()
                                                    : s.substr(from, to - from));
    });
}

}  // namespace

// The one entry point outside the unnamed namespace; a new group of functions has to be called
// from here to reach the registry.
void registerTextFunctions(FunctionRegistry& r) {
    registerCaseAndTrim(r);
    registerPredicates(r);
    registerWords(r);
    registerPieces(r);
    registerSearch(r);
}

}  // namespace xbase::builtin
