/*
 * Turns the clause text into a scope and two optional conditions, and walks a work area by them.
 * The parser first locates the keywords and then gives each one the text up to the next as its
 * argument; text that belongs to no keyword is a syntax error. In the walk, first and next only
 * move the record pointer, and settle decides whether the record there counts, is passed over or
 * ends the walk.
 */
#include "runner/report/filter_clause.h"

#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "xbase/base/error.h"

namespace portiva::report {

namespace {

// None marks a word that is no keyword. Ignored words are accepted but, like ALL and REST, take no
// argument.
enum class Word { None, All, Rest, Next, Record, For, While, Ignored };

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// A keyword when `word` is it or its abbreviation of at least four letters.
bool abbreviates(const std::string& word, std::string_view keyword) {
    // Shorter keywords must be written in full: RECO stands for RECORD, REC does not, and FOR
    // needs its three letters.
    const std::size_t min = keyword.size() < 4 ? keyword.size() : 4;
    return word.size() >= min && word.size() <= keyword.size() &&
           keyword.substr(0, word.size()) == word;
}

Word wordOf(std::string_view text) {
    const std::string w = upper(text);
    struct Entry {
        std::string_view name;
        Word word;
    };
    // No two entries share their first four letters, so an abbreviation matches one at most and
    // the order does not matter.
    static constexpr Entry kWords[] = {
        {"ALL", Word::All},           {"REST", Word::Rest},       {"NEXT", Word::Next},
        {"RECORD", Word::Record},     {"FOR", Word::For},         {"WHILE", Word::While},
        {"NOCONSOLE", Word::Ignored}, {"NOEJECT", Word::Ignored}, {"NOWAIT", Word::Ignored}};
    for (const Entry& e : kWords)
        if (abbreviates(w, e.name)) return e.word;
    return Word::None;
}

struct Token {
    Word word;
    std::size_t start, end;  // the word itself
};

bool wordChar(char c) {
    // The cast is needed because isalnum is undefined for negative char values, such as umlauts
    // where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Keywords outside quotes, brackets and parentheses, at word boundaries.
std::vector<Token> keywords(const std::string& text) {
    std::vector<Token> out;
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Inside a quoted part only the matching end character counts, so other quotes and
        // parentheses there are plain text. A bracket is handled as a quote that ends with ']'.
        if (quote) {
            if (c == quote) quote = 0;
            ++i;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[')
            quote = ']';
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        // A word starts only where no letter, digit, underscore or dot precedes it, which keeps
        // the name after the dot in "kunde.next" from being a keyword.
        if (!wordChar(c) || (i > 0 && (wordChar(text[i - 1]) || text[i - 1] == '.'))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && wordChar(text[end]))
            ++end;
        const Word w = depth == 0 ? wordOf(std::string_view(text).substr(i, end - i)) : Word::None;
        // A following dot or parenthesis marks an alias or a function call. FOR therefore needs a
        // space before a condition in parentheses.
        if (w != Word::None && !(end < text.size() && (text[end] == '.' || text[end] == '(')))
            out.push_back({w, i, end});
        i = end;
    }
    return out;
}

std::string trimmed(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(" \t\r\n") + 1 - b));
}

[[noreturn]] void unknown(const std::string& what) {
    throw xbase::Error(xbase::err::kSyntax, "Unbekannte Klausel: " + what);
}

std::uint32_t countOf(const std::string& text, const char* keyword) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "5 x" and "abc" are refused because
    // end is not at the terminator. Zero passes.
    if (text.empty() || *end != '\0' || n < 0)
        throw xbase::Error(xbase::err::kSyntax,
                           std::string(keyword) + " braucht eine Zahl: " + text);
    return static_cast<std::uint32_t>(n);
}

}  // namespace

FilterClause FilterClause::parse(const std::string& text) {
    FilterClause c;
    const auto tokens = keywords(text);
    // Without a keyword the whole text counts as leading text, so a blank clause keeps the default
    // scope and anything else is refused.
    const std::string before = trimmed(
        std::string_view(text).substr(0, tokens.empty() ? text.size() : tokens.front().start));
    if (!before.empty()) unknown(before);
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        // For "NEXT 5 FOR a > 1", NEXT gets "5" and FOR gets "a > 1". If a keyword is repeated,
        // the later one replaces the earlier.
        const std::size_t end = k + 1 < tokens.size() ? tokens[k + 1].start : text.size();
        const std::string arg =
            trimmed(std::string_view(text).substr(tokens[k].end, end - tokens[k].end));
        // Cases that use their argument continue with the next token; those that break reach the
        // check below, which refuses any leftover text.
        switch (tokens[k].word) {
            case Word::All:
                c.scope = Scope::All;
                break;
            case Word::Rest:
                c.scope = Scope::Rest;
                break;
            case Word::Next:
                c.scope = Scope::Next;
                c.count = countOf(arg, "NEXT");
                continue;
            case Word::Record:
                c.scope = Scope::Record;
                c.count = countOf(arg, "RECORD");
                continue;
            case Word::For:
                c.forCondition = xbase::Expression::parse(arg);
                continue;
            case Word::While:
                c.whileCondition = xbase::Expression::parse(arg);
                continue;
            default:
                break;
        }
        if (!arg.empty()) unknown(arg);
    }
    return c;
}

// The limits are tested before the conditions, so no condition is evaluated on a record beyond the
// scope.
bool RecordWalk::settle() {
    using Scope = FilterClause::Scope;
    while (!area_.eof()) {
        if (clause_.scope == Scope::Next && visited_ >= clause_.count) return false;
        if (clause_.scope == Scope::Record && visited_ >= 1) return false;
        if (clause_.whileCondition && !clause_.whileCondition->evaluateCondition(ctx_))
            return false;
        // Counts records looked at, not records that pass FOR. With NEXT 3 and only the second
        // record passing, the walk returns that one, looks at the third and ends.
        ++visited_;
        if (!clause_.forCondition || clause_.forCondition->evaluateCondition(ctx_)) return true;
        area_.skip(1);
    }
    return false;
}

bool RecordWalk::first() {
    using Scope = FilterClause::Scope;
    visited_ = 0;
    switch (clause_.scope) {
        case Scope::All:
            area_.goTop();
            break;
        case Scope::Record:
            // A record number outside the table ends the walk before the pointer is moved.
            if (clause_.count < 1 || clause_.count > area_.recCount()) return false;
            area_.goTo(clause_.count);
            break;
        // REST and NEXT start at the current record, so the pointer's position before the call
        // matters.
        default:
            break;
    }
    return settle();
}

bool RecordWalk::next() {
    // At the end of the table the pointer is not moved again, so further calls keep returning
    // false.
    if (area_.eof()) return false;
    area_.skip(1);
    return settle();
}

}  // namespace portiva::report
