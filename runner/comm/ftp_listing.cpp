/*
 * Turns the text of a server's directory answer into rows and tests names against wildcard
 * patterns. Both listing parsers cut the text with `splitLines` and judge each line by itself, so
 * a line that fits no format costs only that line. MLSD lines are read fact by fact; LIST lines
 * pass through `parseListLine` to the Windows or the Unix reader. Bad numbers travel as values,
 * not exceptions: `digits` answers -1, `stamp` answers `kEmptyDateTime`, and a row may be kept
 * without a time. Calls share no changing state, and the intermediate views point into the
 * caller's text until the name is copied into its row.
 */
#include "runner/comm/ftp_listing.h"

#include <array>
#include <cctype>
#include <charconv>

#include "xbase/expr/value.h"

namespace portiva {
namespace {

// The views point into `text`, which must outlive them. Empty lines are dropped, and a last line
// without a line end still counts.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) lines.push_back(line);
        // Without this stop, `end + 1` would wrap to 0, nothing would be removed and the loop
        // would never end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

// The whole text must be a number that fits 64 bits: "12" gives 12, while "12a", "-1", an empty
// text and an overflow give nothing.
std::optional<std::uint64_t> number(std::string_view s) {
    std::uint64_t v = 0;
    if (s.empty()) return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Answers -1 when the range runs past the end or holds a non-digit; no valid field is negative, so
// callers can pass the result on unchecked.
int digits(std::string_view s, std::size_t pos, std::size_t count) {
    if (pos + count > s.size()) return -1;
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

DateTimeMs stamp(int year, int month, int day, int hour, int minute, int second) {
    // This range check also catches the -1 that `digits` gives for an unreadable time part.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return kEmptyDateTime;
    }
    const JulianDay d = MakeDate(year, month, day);
    if (d == kEmptyDate) return kEmptyDateTime;
    return dateTimeOf(d, hour * 3600 + minute * 60 + second);
}

// "YYYYMMDDHHMMSS[.sss]"
DateTimeMs mlsdTime(std::string_view v) {
    // Fourteen digits are the least that holds date and time. A fraction behind them is ignored:
    // "20200229235959.123" gives 23:59:59.
    if (v.size() < 14) return kEmptyDateTime;
    return stamp(digits(v, 0, 4), digits(v, 4, 2), digits(v, 6, 2), digits(v, 8, 2),
                 digits(v, 10, 2), digits(v, 12, 2));
}

// Words of a line with the offset where each begins.
struct Word {
    std::string_view text;
    // The offset lets a caller cut the name out of the original line, because joining the words
    // again would lose repeated blanks.
    std::size_t pos;
};

std::vector<Word> words(std::string_view line) {
    std::vector<Word> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start) out.push_back({line.substr(start, i - start), start});
    }
    return out;
}

// The rest of the line after the word, less the one blank that separates it.
std::string_view restAfter(std::string_view line, const Word& w) {
    std::size_t p = w.pos + w.text.size();
    // Only one blank is the separator; further ones belong to the name and stay.
    if (p < line.size() && line[p] == ' ') ++p;
    return line.substr(p);
}

int monthNumber(std::string_view m) {
    static constexpr std::array<std::string_view, 12> kMonths = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (equalsAsciiNoCase(m, kMonths[i])) return static_cast<int>(i) + 1;
    }
    return 0;
}

bool isSelfOrParent(std::string_view name) {
    return name == "." || name == "..";
}

std::optional<FtpDirEntry> unixLine(std::string_view line, JulianDay today) {
    const std::vector<Word> w = words(line);
    // The first word must hold at least the kind letter and nine permission letters. Six words are
    // the shortest row: mode, size, month, day, time or year, name.
    if (w.size() < 6 || w[0].text.size() < 10) return std::nullopt;
    const char kind = w[0].text[0];
    if (std::string_view("-dlcbps").find(kind) == std::string_view::npos) return std::nullopt;
    // The month word follows the size; owner and group may be missing.
    for (std::size_t k = 2; k + 3 < w.size() + 1 && k + 2 < w.size(); ++k) {
        // The month is the anchor, accepted only with a number before it and a day after it. In
        // "lrwxrwxrwx 1 owner 9 Feb 2 2021 link -> ziel" k = 2 and 3 are no months; k = 4 is "Feb"
        // with size 9 and day 2, so the missing group column does no harm.
        const int month = monthNumber(w[k].text);
        const auto size = number(w[k - 1].text);
        const int day = digits(w[k + 1].text, 0, w[k + 1].text.size());
        if (month == 0 || !size || day < 1 || day > 31 || k + 3 > w.size()) continue;
        const std::string_view when = w[k + 2].text;
        std::string_view name = restAfter(line, w[k + 2]);
        // A link is listed as "name -> target"; only the part before the arrow is its name.
        // Without an arrow `find` gives npos and the name stays whole.
        if (kind == 'l') name = name.substr(0, name.find(" -> "));
        if (name.empty() || isSelfOrParent(name)) return std::nullopt;
        FtpDirEntry e;
        e.name = std::string(name);
        e.size = static_cast<std::uint32_t>(*size);
        e.attributes = kind == 'd' ? ftpattr::kDirectory : ftpattr::kNormal;
        if (when.size() == 5 && when[2] == ':') {
            const int year = xbase::civilFromJulianDay(today).year;
            e.modified = stamp(year, month, day, digits(when, 0, 2), digits(when, 3, 2), 0);
            // The one day of grace covers a server whose clock or zone runs ahead. With today 10
            // March 2026, "Dec 24 08:00" first becomes 24 December 2026, later than 11 March, and
            // so is moved to 2025.
            if (e.modified != kEmptyDateTime && dateOf(e.modified) > today + 1) {
                e.modified = stamp(year - 1, month, day, digits(when, 0, 2), digits(when, 3, 2), 0);
            }
        } else if (when.size() == 4) {
            e.modified = stamp(digits(when, 0, 4), month, day, 0, 0, 0);
        }
        return e;
    }
    return std::nullopt;
}

// "MM-DD-YY  HH:MMAM  <DIR>  name" or with a size in place of <DIR>; four-digit years too.
std::optional<FtpDirEntry> windowsLine(std::string_view line) {
    const std::vector<Word> w = words(line);
    if (w.size() < 4) return std::nullopt;
    const std::string_view date = w[0].text;
    const std::string_view time = w[1].text;
    // The length is tested first, so that positions 2 and 5 exist when they are read.
    if ((date.size() != 8 && date.size() != 10) || date[2] != '-' || date[5] != '-') {
        return std::nullopt;
    }
    int year = digits(date, 6, date.size() - 6);
    // Two-digit years turn at 70: "14" becomes 2014 and "99" becomes 1999. The test for a negative
    // year keeps the -1 of an unreadable one from being shifted into a real year.
    if (date.size() == 8 && year >= 0) year += year < 70 ? 2000 : 1900;
    if (time.size() != 7 || time[2] != ':') return std::nullopt;
    int hour = digits(time, 0, 2);
    const bool pm = lowerAscii(time[5]) == 'p';
    // Twelve must become 0 before the PM shift: 12:30AM is 0:30, 12:30PM is 12:30 and 05:04PM is
    // 17:04.
    if (hour == 12) hour = 0;
    if (pm) hour += 12;
    FtpDirEntry e;
    if (w[2].text == "<DIR>") {
        e.attributes = ftpattr::kDirectory;
    } else if (const auto size = number(w[2].text)) {
        e.size = static_cast<std::uint32_t>(*size);
    } else {
        return std::nullopt;
    }
    // Taken from the line and not from the fourth word, so "Export Ordner" keeps its blank.
    std::string_view name = line.substr(w[3].pos);
    if (isSelfOrParent(name)) return std::nullopt;
    e.name = std::string(name);
    e.modified = stamp(year, digits(date, 0, 2), digits(date, 3, 2), hour, digits(time, 3, 2), 0);
    return e;
}

bool matchFrom(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with one back-tracking point.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the latest star and lets it stand for nothing at first; it grows only when
            // a later character fails to match.
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // Lets the star take one more character and tries the rest again. For "x.tar.gz"
            // against "*.gz" the first dot fails at "t", and the star grows until it covers
            // "x.tar".
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can match nothing, may remain: "a" against "a*b*"
    // fails on the "b".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

std::vector<FtpDirEntry> parseMlsdListing(std::string_view text) {
    std::vector<FtpDirEntry> out;
    for (std::string_view line : splitLines(text)) {
        // The facts hold no blank, so the first one ends them; later blanks belong to the name, as
        // in "ARTIKEL 01.TXT".
        const std::size_t gap = line.find(' ');
        if (gap == std::string_view::npos) continue;
        std::string_view facts = line.substr(0, gap);
        FtpDirEntry e;
        e.name = std::string(line.substr(gap + 1));
        bool skip = e.name.empty();
        while (!facts.empty()) {
            const std::size_t semi = facts.find(';');
            const std::string_view fact = facts.substr(0, semi);
            // Moves on before the fact is examined, so the `continue` for a fact without "="
            // cannot repeat it.
            facts.remove_prefix(semi == std::string_view::npos ? facts.size() : semi + 1);
            const std::size_t eq = fact.find('=');
            if (eq == std::string_view::npos) continue;
            const std::string_view key = fact.substr(0, eq), value = fact.substr(eq + 1);
            if (equalsAsciiNoCase(key, "type")) {
                if (equalsAsciiNoCase(value, "cdir") || equalsAsciiNoCase(value, "pdir")) {
                    skip = true;
                }
                if (equalsAsciiNoCase(value, "dir")) e.attributes = ftpattr::kDirectory;
            } else if (equalsAsciiNoCase(key, "size")) {
                // Only the low 32 bits are kept: 4294967300 becomes 4. An unreadable size counts
                // as 0.
                e.size = static_cast<std::uint32_t>(number(value).value_or(0));
            } else if (equalsAsciiNoCase(key, "modify")) {
                e.modified = mlsdTime(value);
            } else if (equalsAsciiNoCase(key, "perm")) {
                // A directory keeps its attribute whichever fact comes first: this test spares a
                // known one, and a later type=dir overwrites the read-only mark.
                if (value.find_first_of("wWaA") == std::string_view::npos &&
                    e.attributes != ftpattr::kDirectory) {
                    e.attributes = ftpattr::kReadOnly;
                }
            }
        }
        if (!skip && !isSelfOrParent(e.name)) out.push_back(std::move(e));
    }
    return out;
}

std::optional<FtpDirEntry> parseListLine(std::string_view line, JulianDay today) {
    if (line.empty()) return std::nullopt;
    // A Windows row begins with its date, a Unix row with a kind letter, so the first character
    // decides and the other reader is not tried afterwards. The cast is needed because `isdigit`
    // is undefined for negative values.
    if (std::isdigit(static_cast<unsigned char>(line[0]))) return windowsLine(line);
    return unixLine(line, today);
}

std::vector<FtpDirEntry> parseListListing(std::string_view text, JulianDay today) {
    std::vector<FtpDirEntry> out;
    for (std::string_view line : splitLines(text)) {
        if (auto e = parseListLine(line, today)) out.push_back(std::move(*e));
    }
    return out;
}

bool matchesFilePattern(std::string_view name, std::string_view pattern) {
    // "*.*" needs its own case, since `matchFrom` would demand a dot and reject "ohnepunkt".
    if (pattern.empty() || pattern == "*.*" || pattern == "*") return true;
    return matchFrom(name, pattern);
}

}  // namespace portiva
