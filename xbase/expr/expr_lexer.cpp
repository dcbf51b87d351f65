/*
 * Cuts an expression text into tokens, one for each call of next(). It skips blanks, picks a
 * reader by the first character, and the reader sets the token's kind and content and moves pos_
 * behind it. The kind of the previous token is remembered, because a dollar sign can begin an
 * amount or be an operator. A dot can belong to a number, a qualified name or a word such as
 * .AND., so the readers ask dotWordAt before they claim one. Errors leave through fail() with a
 * 1-based position.
 */
#include "xbase/expr/expr_lexer.h"

#include <charconv>
#include <cmath>

#include "xbase/base/error.h"

namespace xbase {

namespace {

// Only ASCII letters count, whatever the locale, so a name with an umlaut ends before it.
bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperWord(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = upper(c);
    return out;
}

// Reads `count` digits at `s[i]`; -1 when they are not all digits.
int digitsAt(std::string_view s, std::size_t& i, int minCount, int maxCount) {
    int value = 0;
    int n = 0;
    while (i < s.size() && n < maxCount && isDigit(s[i])) {
        value = value * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    // Reading stops at maxCount even if more digits follow, and the caller then meets the extra
    // digit. The hour in "123:00" is read as 12, and the "3:00" left over makes parseTimePart
    // return -1.
    return n >= minCount ? value : -1;
}

void skipBlanks(std::string_view s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
}

// The time part "hh[:mm[:ss]] [AM|PM]" of a date-time literal, in milliseconds; -1 if invalid.
std::int64_t parseTimePart(std::string_view s, std::size_t i) {
    int h = digitsAt(s, i, 1, 2);
    int m = 0;
    int sec = 0;
    if (h < 0) return -1;
    if (i < s.size() && s[i] == ':') {
        ++i;
        m = digitsAt(s, i, 1, 2);
        if (m < 0) return -1;
        if (i < s.size() && s[i] == ':') {
            ++i;
            sec = digitsAt(s, i, 1, 2);
            if (sec < 0) return -1;
        }
    }
    skipBlanks(s, i);
    if (i < s.size()) {
        std::string rest = upperWord(s.substr(i));
        while (!rest.empty() && rest.back() == ' ')
            rest.pop_back();
        // 12 AM is hour 0 and 12 PM stays 12, while 1:30 PM becomes 13:30, or 48600000 ms.
        if (rest == "AM" || rest == "A") {
            if (h == 12) h = 0;
        } else if (rest == "PM" || rest == "P") {
            if (h < 12) h += 12;
        } else {
            return -1;
        }
    }
    if (h > 23 || m > 59 || sec > 59) return -1;
    return ((h * 60LL + m) * 60 + sec) * 1000;
}

}  // namespace

// Always throws. Callers rely on this and go on without a return, for instance using a search
// result that would be npos otherwise.
void ExprLexer::fail(int position, std::string_view what) {
    throw Error(err::kSyntax,
                "Syntaxfehler an Position " + std::to_string(position) + ": " + std::string(what));
}

// After a literal, a name or a closing parenthesis an operator must follow, so the dollar sign in
// `A $ B` is the operator. After a comparison, as in `A > $5`, it begins an amount.
bool ExprLexer::operandExpected() const {
    switch (previous_) {
        case Tok::Literal:
        case Tok::Name:
        case Tok::RParen:
            return false;
        default:
            return true;
    }
}

// At the end of the text pos_ no longer moves, so further calls keep returning End.
void ExprLexer::next(Token& out) {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\n'))
        ++pos_;
    out.position = static_cast<int>(pos_) + 1;
    // Clears the value left in a reused token, so that tokens other than literals carry null.
    out.literal.setNull();
    if (pos_ >= text_.size()) {
        out.kind = Tok::End;
    } else {
        const char c = text_[pos_];
        // The '\0' stands in at the end of the text, so the tests below need no further bounds
        // check.
        const char n = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        if (isNameStart(c)) {
            readName(out);
        } else if (isDigit(c) || (c == '.' && isDigit(n))) {
            readNumber(out, false);
        } else if (c == '$' && operandExpected() && (isDigit(n) || n == '.')) {
            ++pos_;
            readNumber(out, true);
        } else if (c == '"' || c == '\'') {
            readText(out, c);
        } else if (c == '[') {
            readText(out, ']');
        } else if (c == '{') {
            readDate(out);
        } else if (c == '.') {
            if (!readDotWord(out)) fail(out.position, "unerwarteter Punkt");
        } else if (!readOperator(out)) {
            fail(out.position, "unerwartetes Zeichen");
        }
    }
    // Set last, because operandExpected() must still see the preceding token while this one is
    // read.
    previous_ = out.kind;
}

bool ExprLexer::readOperator(Token& out) {
    // Two-character spellings first, so that "<=" is not read as "<".
    static constexpr struct {
        std::string_view spelling;
        Tok kind;
    } kOperators[] = {
        {"**", Tok::Power}, {"==", Tok::ExactEq}, {"!=", Tok::Ne},    {"<>", Tok::Ne},
        {"<=", Tok::Le},    {">=", Tok::Ge},      {"(", Tok::LParen}, {")", Tok::RParen},
        {",", Tok::Comma},  {"+", Tok::Plus},     {"-", Tok::Minus},  {"*", Tok::Star},
        {"/", Tok::Slash},  {"%", Tok::Percent},  {"^", Tok::Power},  {"=", Tok::Eq},
        {"!", Tok::Not},    {"#", Tok::Ne},       {"<", Tok::Lt},     {">", Tok::Gt},
        {"$", Tok::Dollar},
    };
    const std::string_view rest = text_.substr(pos_);
    for (const auto& op : kOperators) {
        if (rest.substr(0, op.spelling.size()) == op.spelling) {
            out.kind = op.kind;
            pos_ += op.spelling.size();
            return true;
        }
    }
    return false;
}

// Only looks and does not move pos_. The letters must be enclosed by two dots and form a listed
// word: at the dot of `A.AND.B` it finds AND with length 5, while in `A.B` the closing dot is
// missing and it returns false. `word` may be changed even when the result is false.
bool ExprLexer::dotWordAt(std::size_t at, std::size_t& length, std::string& word) const {
    if (at >= text_.size() || text_[at] != '.') return false;
    std::size_t i = at + 1;
    while (i < text_.size() && isNameStart(text_[i]))
        ++i;
    if (i >= text_.size() || text_[i] != '.' || i == at + 1) return false;
    word = upperWord(text_.substr(at + 1, i - at - 1));
    static constexpr const char* kWords[] = {"AND", "OR", "NOT", "T", "F", "Y", "N", "NULL"};
    for (const char* w : kWords) {
        if (word == w) {
            length = i + 1 - at;
            return true;
        }
    }
    return false;
}

bool ExprLexer::readDotWord(Token& out) {
    std::size_t length = 0;
    std::string word;
    if (!dotWordAt(pos_, length, word)) return false;
    pos_ += length;
    if (word == "AND") {
        out.kind = Tok::And;
    } else if (word == "OR") {
        out.kind = Tok::Or;
    } else if (word == "NOT") {
        out.kind = Tok::Not;
    } else {
        out.kind = Tok::Literal;
        if (word == "NULL") {
            out.literal.setNull();
        } else {
            out.literal.setLogical(word == "T" || word == "Y");
        }
    }
    return true;
}

void ExprLexer::readName(Token& out) {
    std::size_t start = pos_;
    while (pos_ < text_.size() && isNameChar(text_[pos_]))
        ++pos_;
    std::string first = upperWord(text_.substr(start, pos_ - start));
    // These words, and NULL below, are reserved only when they come first. Behind a qualifier they
    // are not tested, so `A->AND` names a field AND.
    if (first == "AND" || first == "OR" || first == "NOT") {
        out.kind = first == "AND" ? Tok::And : (first == "OR" ? Tok::Or : Tok::Not);
        return;
    }
    if (first == "NULL") {
        out.kind = Tok::Literal;
        out.literal.setNull();
        return;
    }
    out.kind = Tok::Name;
    out.nameKind = NameRef::Kind::Plain;
    out.alias.clear();
    // A qualifier: "->name", or ".name" unless the dot starts an operator word like .AND.
    std::size_t after = pos_;
    std::size_t length = 0;
    std::string word;
    bool qualified = false;
    std::size_t arrow = after;
    // Blanks are accepted on both sides of the arrow but not around a qualifying dot. pos_ is left
    // alone until a qualifier is certain, so blanks after a plain name are skipped by the next
    // call.
    while (arrow < text_.size() && text_[arrow] == ' ')
        ++arrow;
    if (arrow + 1 < text_.size() && text_[arrow] == '-' && text_[arrow + 1] == '>') {
        after = arrow + 2;
        while (after < text_.size() && text_[after] == ' ')
            ++after;
        qualified = true;
        if (after >= text_.size() || !isNameStart(text_[after]))
            fail(static_cast<int>(after) + 1, "Feldname erwartet");
    } else if (after + 1 < text_.size() && text_[after] == '.' && isNameStart(text_[after + 1]) &&
               !dotWordAt(after, length, word)) {
        // `A.B` gets here and is qualified. In `A.AND.B` the dot begins an operator word, so A
        // stays a plain name and the dot is left for the next token.
        after += 1;
        qualified = true;
    }
    if (!qualified) {
        out.name = std::move(first);
        return;
    }
    pos_ = after;
    start = pos_;
    while (pos_ < text_.size() && isNameChar(text_[pos_]))
        ++pos_;
    out.name = upperWord(text_.substr(start, pos_ - start));
    // The qualifier M marks a variable and is not stored as an alias; any other qualifier becomes
    // the alias.
    if (first == "M") {
        out.nameKind = NameRef::Kind::Variable;
    } else {
        out.nameKind = NameRef::Kind::Qualified;
        out.alias = std::move(first);
    }
}

// For an amount, pos_ is already behind the dollar sign, so `start` is the first character of the
// number itself.
void ExprLexer::readNumber(Token& out, bool currency) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && isDigit(text_[pos_]))
        ++pos_;
    int decimals = 0;
    if (pos_ < text_.size() && text_[pos_] == '.') {
        std::size_t length = 0;
        std::string word;
        // In `1.AND.2` the dot belongs to the operator, so the number ends at 1.
        if (!dotWordAt(pos_, length, word)) {
            ++pos_;
            while (pos_ < text_.size() && isDigit(text_[pos_])) {
                ++pos_;
                ++decimals;
            }
        }
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        // The exponent is consumed only if a digit follows. In `2e` the letter stays unread and is
        // reported by the name check below.
        std::size_t i = pos_ + 1;
        if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
        if (i < text_.size() && isDigit(text_[i])) {
            while (i < text_.size() && isDigit(text_[i]))
                ++i;
            pos_ = i;
        }
    }
    // Without this test `12abc` would fall apart into a number and a name.
    if (pos_ < text_.size() && isNameStart(text_[pos_])) {
        fail(static_cast<int>(pos_) + 1, "ungültige Zahl");
    }
    double value = 0;
    // from_chars ignores the locale, so the decimal point is a dot everywhere. It rejects a lone
    // "." and numbers beyond the range of a double, such as 1e400.
    const auto res = std::from_chars(text_.data() + start, text_.data() + pos_, value);
    if (res.ec != std::errc() || !std::isfinite(value)) {
        fail(static_cast<int>(start) + 1, "ungültige Zahl");
    }
    out.kind = Tok::Literal;
    if (currency) {
        const double units = std::round(value * static_cast<double>(kCurrencyScale));
        // The limit lies just below the largest 64-bit integer, so the cast below stays defined.
        // As `start` is one past the dollar sign, it is already the 1-based position of that sign.
        if (units > 9.2e18) fail(static_cast<int>(start), "Betrag zu groß");
        out.literal.setCurrencyUnits(static_cast<std::int64_t>(units));
    } else {
        out.literal.setNumeric(value, decimals);
    }
}

// The text runs to the first closing character and there is no escape. A quote of one kind can be
// written inside another, as in "it's", but brackets do not nest.
void ExprLexer::readText(Token& out, char close) {
    const std::size_t start = pos_;
    const std::size_t end = text_.find(close, start + 1);
    if (end == std::string_view::npos) fail(static_cast<int>(start) + 1, "Text ohne Ende");
    out.kind = Tok::Literal;
    out.literal.setCharacter(text_.substr(start + 1, end - start - 1));
    pos_ = end + 1;
}

void ExprLexer::readDate(Token& out) {
    const std::size_t start = pos_;
    const std::size_t end = text_.find('}', start + 1);
    if (end == std::string_view::npos) fail(static_cast<int>(start) + 1, "Datum ohne Ende");
    const std::string_view body = text_.substr(start + 1, end - start - 1);
    pos_ = end + 1;
    out.kind = Tok::Literal;
    // An empty body passes as separators only, so {} is the empty date. A colon among the
    // separators, as in {  :  }, makes it the empty date-time.
    bool onlySeparators = true;
    bool colon = false;
    for (char ch : body) {
        if (ch == ':') colon = true;
        if (ch != ' ' && ch != '/' && ch != '.' && ch != '-' && ch != ':') onlySeparators = false;
    }
    if (onlySeparators) {
        colon ? out.literal.setDateTime(0) : out.literal.setDate(0);
    } else if (!readIsoDate(body, out.literal)) {
        fail(static_cast<int>(start) + 1, "ungültiges Datum");
    }
}

// Accepts a caret, then year, month and day with the same separator twice, then an optional time
// after blanks, a comma or a T. {^2024-01-31} gives a date and {^2024-01-31 13:30} a date-time.
// `out` is set only on success.
bool ExprLexer::readIsoDate(std::string_view body, Value& out) {
    std::size_t i = 0;
    skipBlanks(body, i);
    if (i >= body.size() || body[i] != '^') return false;
    ++i;
    const int year = digitsAt(body, i, 1, 4);
    if (year < 0 || i >= body.size()) return false;
    const char sep = body[i];
    if (sep != '-' && sep != '/' && sep != '.') return false;
    ++i;
    const int month = digitsAt(body, i, 1, 2);
    if (month < 0 || i >= body.size() || body[i] != sep) return false;
    ++i;
    const int day = digitsAt(body, i, 1, 2);
    if (day < 0 || !isValidCivil(year, month, day)) return false;
    // Kept in 64 bits because it is multiplied by the milliseconds of a day below, which would
    // overflow 32.
    const std::int64_t jdn = julianDayFromCivil(year, month, day);
    skipBlanks(body, i);
    if (i < body.size() && (body[i] == ',' || body[i] == 'T' || body[i] == 't')) ++i;
    skipBlanks(body, i);
    if (i >= body.size()) {
        out.setDate(static_cast<std::int32_t>(jdn));
        return true;
    }
    const std::int64_t ms = parseTimePart(body, i);
    if (ms < 0) return false;
    out.setDateTime(jdn * kMsPerDay + ms);
    return true;
}

}  // namespace xbase
