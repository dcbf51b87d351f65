// The lexer of the expression language: turns an expression text into tokens one at a time.
//
// Literals (numbers, currency "$1.5", texts in "", '' or [], dates {^2024-01-31}, {},
// date-times {^2024-01-31 10:20:30}, {:}, .T. .F. .Y. .N. .NULL. NULL) come out as ready values.
// Names come out with their qualifier: `m.name`, `alias.name`, `alias->name`. The words AND,
// OR, NOT (with or without dots) are operators. Errors throw `Error(err::kSyntax)` naming the
// 1-based position. A lexer borrows its text; used by one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/expr/eval_context.h"
#include "xbase/expr/value.h"

namespace xbase {

enum class Tok : std::uint8_t {
    End,
    Literal,
    Name,
    LParen,
    RParen,
    Comma,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Power,
    Eq,
    ExactEq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Dollar,
    And,
    Or,
    Not,
};

struct Token {
    Tok kind = Tok::End;
    int position = 1;  // 1-based
    Value literal;     // Literal
    NameRef::Kind nameKind = NameRef::Kind::Plain;
    std::string alias;  // Name, Qualified: upper case
    std::string name;   // Name: upper case
};

class ExprLexer {
  public:
    explicit ExprLexer(std::string_view text) : text_(text) {}

    // Reads the next token into `out`.
    void next(Token& out);

    // Throws the syntax error at a 1-based position.
    [[noreturn]] static void fail(int position, std::string_view what);

  private:
    bool operandExpected() const;
    void readName(Token& out);
    void readNumber(Token& out, bool currency);
    void readText(Token& out, char close);
    void readDate(Token& out);
    static bool readIsoDate(std::string_view body, Value& out);
    bool readOperator(Token& out);
    bool readDotWord(Token& out);
    bool dotWordAt(std::size_t at, std::size_t& length, std::string& word) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    Tok previous_ = Tok::End;
    bool started_ = false;
};

}  // namespace xbase
