/*
 * Writes dates as texts and reads them back. On the writing side `piecesOf` turns a day number
 * into zero-padded texts, which the layouts join in their own order. For layout codes, `stepsOf`
 * cuts the code into tokens that drive both `DateString` and `Parse_Date`, so both take the
 * positions from one place. Without a code, reading goes through `readDate`, which looks for runs
 * of digits instead of fixed positions. Both readers leave it to `MakeDate` to judge whether day,
 * month and year form a date.
 */
#include "runner/util/date_texts.h"

#include <array>
#include <cstdio>

#include "runner/util/number_text.h"
#include "xbase/expr/value.h"

namespace portiva {
namespace {

struct Pieces {
    std::string year4, year2, month, day, dayOfYear;
};

// The pieces of a date as two-, three- and four-digit texts; blanks for the empty date.
Pieces piecesOf(JulianDay d) {
    // The blanks have the widths of the digits they replace, so a layout built from them keeps its
    // length: the German form becomes "  .  .    ".
    if (d == kEmptyDate) return {"    ", "  ", "  ", "  ", "   "};
    const auto c = xbase::civilFromJulianDay(d);
    char buf[16];
    Pieces p;
    std::snprintf(buf, sizeof buf, "%04d", c.year);
    p.year4 = buf;
    p.year2 = p.year4.substr(2);
    std::snprintf(buf, sizeof buf, "%02d", c.month);
    p.month = buf;
    std::snprintf(buf, sizeof buf, "%02d", c.day);
    p.day = buf;
    std::snprintf(buf, sizeof buf, "%03d", nDoY(d));
    p.dayOfYear = buf;
    return p;
}

// Codes that `DateString` writes; `reads` marks those `Parse_Date` reads.
struct Code {
    std::string_view code;
    bool reads;
};
// `stepsOf` would split any text at all, so this table is what decides which codes count. A new
// code has to be entered here, with its tokens spelled as `stepsOf` knows them.
constexpr std::array kCodes = {
    Code{"CCYYMMDD", true},   Code{"YYYYMMDD", false},  Code{"DDMMCCYY", true},
    Code{"DDMMYYYY", false},  Code{"MMDDCCYY", true},   Code{"MMDDYYYY", false},
    Code{"YYMMDD", true},     Code{"DDMMYY", true},     Code{"MMDDYY", true},
    Code{"YYDDD", true},      Code{"CCYY.MM.DD", true}, Code{"CCYY/MM/DD", true},
    Code{"CCYY-MM-DD", true}, Code{"YY.MM.DD", true},   Code{"YY/MM/DD", true},
    Code{"YY-MM-DD", true},   Code{"DD.MM.CCYY", true}, Code{"DD/MM/CCYY", true},
    Code{"DD-MM-CCYY", true}, Code{"DD.MM.YY", true},   Code{"DD/MM/YY", true},
    Code{"DD-MM-YY", true},   Code{"MM.DD.CCYY", true}, Code{"MM/DD/CCYY", true},
    Code{"MM-DD-CCYY", true}, Code{"MM.DD.YY", true},   Code{"MM/DD/YY", true},
    Code{"MM-DD-YY", true},
};

// Gives a pointer into the static table, or null for a code that is not listed; letter case
// matters.
const Code* findCode(std::string_view code) {
    for (const Code& c : kCodes) {
        if (c.code == code) return &c;
    }
    return nullptr;
}

// A code as a sequence of tokens: CCYY/YYYY, YY, MM, DD, DDD, or one separator character.
enum class Token { Year4, Year2, Month, Day, DayOfYear, Separator };
struct Step {
    Token token;
    std::size_t width;
    char separator;
};

// The longer tokens must be tested before the shorter ones they begin with. "YYDDD" gives YY
// (width 2) and DDD (width 3); if DD were tried first, it would become YY, DD and a separator "D".
// Any other character becomes a separator that stands for itself.
std::vector<Step> stepsOf(std::string_view code) {
    std::vector<Step> steps;
    while (!code.empty()) {
        if (code.starts_with("CCYY") || code.starts_with("YYYY")) {
            steps.push_back({Token::Year4, 4, 0});
            code.remove_prefix(4);
        } else if (code.starts_with("DDD")) {
            steps.push_back({Token::DayOfYear, 3, 0});
            code.remove_prefix(3);
        } else if (code.starts_with("YY") || code.starts_with("MM") || code.starts_with("DD")) {
            const Token t = code[0] == 'Y'   ? Token::Year2
                            : code[0] == 'M' ? Token::Month
                                             : Token::Day;
            steps.push_back({t, 2, 0});
            code.remove_prefix(2);
        } else {
            steps.push_back({Token::Separator, 1, code[0]});
            code.remove_prefix(1);
        }
    }
    return steps;
}

int fullYear(int twoDigits) {
    return twoDigits < 80 ? 2000 + twoDigits : 1900 + twoDigits;
}

}  // namespace

std::string DTOC4(JulianDay d) {
    const Pieces p = piecesOf(d);
    return p.day + "." + p.month + "." + p.year4;
}

std::string DTOC2(JulianDay d) {
    const Pieces p = piecesOf(d);
    return p.day + "." + p.month + "." + p.year2;
}

// Unlike the dotted layouts, the empty date gives an empty text here, not blanks.
std::string ISO_Date(JulianDay d) {
    if (d == kEmptyDate) return {};
    const Pieces p = piecesOf(d);
    return p.year4 + "-" + p.month + "-" + p.day;
}

std::string ISO_Date_Time(DateTimeMs t) {
    if (t == kEmptyDateTime) return {};
    // What is left after whole days is the time of day in milliseconds, cut down to seconds. For
    // example 25689 gives 25689 / 3600 = 7 hours, 428 % 60 = 8 minutes and 9 seconds.
    const std::int64_t s = (t % xbase::kMsPerDay) / 1000;
    char buf[16];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", static_cast<int>(s / 3600),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    return ISO_Date(dateOf(t)) + buf;
}

std::string formatDate(JulianDay d, xbase::DateFormat format) {
    const Pieces p = piecesOf(d);
    switch (format) {
        case xbase::DateFormat::American:
            return p.month + "/" + p.day + "/" + p.year4;
        case xbase::DateFormat::Dmy:
            return p.day + "/" + p.month + "/" + p.year4;
        case xbase::DateFormat::Italian:
            return p.day + "-" + p.month + "-" + p.year4;
        default:
            return p.day + "." + p.month + "." + p.year4;
    }
}

std::string formatDateTime(DateTimeMs t, xbase::DateFormat format) {
    // The nine blanks take the place of " hh:mm:ss", so empty and filled date-times are equally
    // wide.
    if (t == kEmptyDateTime) return formatDate(kEmptyDate, format) + "         ";
    const std::string iso = ISO_Date_Time(t);
    // The first ten characters of the ISO text are its date; cutting them off leaves the blank and
    // the time. This counts on a four-digit year.
    return formatDate(dateOf(t), format) + iso.substr(10);
}

// Collects the first three runs of digits and skips everything between them; text after the third
// run is not looked at. "5.3.14" yields 5, 3 and 14, which the German format takes as 5 March
// 2014.
JulianDay readDate(std::string_view text, xbase::DateFormat format) {
    int fields[3] = {0, 0, 0};
    int count = 0;
    std::size_t i = 0;
    while (count < 3 && i < text.size()) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        int value = 0;
        std::size_t digits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
            value = value * 10 + (text[i] - '0');
            // A sixth digit in one run ends the reading, which also keeps `value` far from
            // overflowing. A date without separators, such as "050314", therefore gives the empty
            // date here.
            if (digits > 4) return kEmptyDate;
        }
        fields[count++] = value;
    }
    if (count < 3) return kEmptyDate;
    int day = fields[0], month = fields[1];
    // The fields are taken as day, month, year; only the American format puts the month first.
    if (format == xbase::DateFormat::American) std::swap(day, month);
    // The value decides, not the number of digits typed: anything below 100 gets its century from
    // `fullYear`.
    const int year = fields[2] < 100 ? fullYear(fields[2]) : fields[2];
    return MakeDate(year, month, day);
}

// Without a code: "^" and year-month-day joined by "-". An unknown code: the current format.
std::string DateString(JulianDay d, std::string_view code, xbase::DateFormat current) {
    // `ISO_Date` is empty for the empty date, so the result is then "^" alone.
    if (code.empty()) return "^" + ISO_Date(d);
    if (!findCode(code)) return formatDate(d, current);
    const Pieces p = piecesOf(d);
    std::string out;
    for (const Step& s : stepsOf(code)) {
        switch (s.token) {
            case Token::Year4:
                out += p.year4;
                break;
            case Token::Year2:
                out += p.year2;
                break;
            case Token::Month:
                out += p.month;
                break;
            case Token::Day:
                out += p.day;
                break;
            case Token::DayOfYear:
                out += p.dayOfYear;
                break;
            case Token::Separator:
                out += s.separator;
                break;
        }
    }
    return out;
}

// Fields are cut from the fixed positions the code gives; its separators must be in place.
JulianDay Parse_Date(std::string_view text, std::string_view code, xbase::DateFormat current) {
    if (code.empty()) return readDate(text, current);
    const Code* known = findCode(code);
    if (!known || !known->reads) return kEmptyDate;
    int year = 0, month = 0, day = 0, dayOfYear = -1;
    std::size_t pos = 0;
    for (const Step& s : stepsOf(code)) {
        // `substr` throws when the position lies beyond the end, so a text that is too short
        // yields an empty piece, which the checks below turn into the empty date.
        const std::string_view piece = pos < text.size() ? text.substr(pos, s.width) : "";
        pos += s.width;
        if (s.token == Token::Separator) {
            if (piece.size() != 1 || piece[0] != s.separator) return kEmptyDate;
            continue;
        }
        // Each field must be filled to its full width with digits: "05 314" read as "DDMMYY" fails
        // at the piece " 3". After this check the number can't be negative or hold a sign.
        if (piece.size() != s.width ||
            piece.find_first_not_of("0123456789") != std::string_view::npos) {
            return kEmptyDate;
        }
        const int value = static_cast<int>(readNumber(piece));
        switch (s.token) {
            case Token::Year4:
                year = value;
                break;
            case Token::Year2:
                year = fullYear(value);
                break;
            case Token::Month:
                month = value;
                break;
            case Token::Day:
                day = value;
                break;
            case Token::DayOfYear:
                dayOfYear = value;
                break;
            case Token::Separator:
                break;
        }
    }
    // `dayOfYear` stays at -1 unless the code has a DDD token. Day 1 is 1 January itself, hence
    // the subtraction: "14064" gives 1 January 2014 plus 63 days, which is 5 March.
    if (dayOfYear >= 0) return MakeDate(year, 1, 1) + dayOfYear - 1;
    return MakeDate(year, month, day);
}

std::string dateFormatForPattern(std::string_view pattern) {
    struct Choice {
        std::string_view longYear, shortYear, name;
    };
    static constexpr Choice kChoices[] = {
        {"dd.MM.yyyy", "dd.MM.yy", "GERMAN"},
        {"dd/MM/yyyy", "dd/MM/yy", "DMY"},
        {"M/d/yyyy", "M/d/yy", "AMERICAN"},
        {"d-M-yyyy", "d-M-yy", "ITALIAN"},
    };
    for (const Choice& c : kChoices) {
        // Matching the beginning allows further text after the pattern. The number of letters has
        // to agree, so "MM/dd/yyyy" does not match "M/d/yyyy" and ends up as GERMAN.
        if (pattern.starts_with(c.longYear) || pattern.starts_with(c.shortYear)) {
            return std::string(c.name);
        }
    }
    return "GERMAN";
}

}  // namespace portiva
