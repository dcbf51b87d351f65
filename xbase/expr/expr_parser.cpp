// The parser: recursive descent over the tokens of `ExprLexer`, lowest precedence first:
//   OR, AND, NOT, comparisons (= == != <> # < > <= >= $), + -, %, * /, ^ **, unary - +.
// Operators of one level group from the left. IIF(c, a, b) becomes a node of its own so that
// only the branch chosen is evaluated; ICASE likewise.
#include <algorithm>
#include <memory>
#include <string>

#include "xbase/expr/expr_lexer.h"
#include "xbase/expr/expr_program_internal.h"

namespace xbase {

namespace {

// Builds one program from one text. Each parse method starts with `token_` on the first token of
// its part, leaves it on the first token after, and returns the index of the node it added.
// Children are added before their parents.
class Parser {
  public:
    // Loads the first token, which the parse methods rely on. The program keeps its own copy of
    // the text, while the lexer reads the caller's, which must stay alive until run() returns.
    explicit Parser(std::string_view text)
        : lexer_(text), program_(std::make_unique<ExprProgram>()) {
        program_->text = std::string(text);
        advance();
    }

    // To be called once, as it gives the program away. A token left over after a complete
    // expression is an error, as the second name in `A B`.
    std::unique_ptr<ExprProgram> run() {
        if (token_.kind == Tok::End) ExprLexer::fail(token_.position, "leerer Ausdruck");
        program_->root = parseOr();
        if (token_.kind != Tok::End) ExprLexer::fail(token_.position, "Operator erwartet");
        return std::move(program_);
    }

  private:
    // Overwrites `token_`, so a position, literal or name still needed must be taken out first.
    void advance() { lexer_.next(token_); }

    // Appends a node. Trees deeper than kMaxDepth are refused, so that neither parsing nor
    // evaluation (both recursive) can run out of stack on a hostile or generated text.
    std::int32_t add(ExprNode node) {
        int depth = 0;
        // Negative indexes mark unused children. A node is one deeper than its deepest child: in 1
        // + 2 * 3 the constants have depth 1, the product 2 and the sum 3.
        for (std::int32_t child : {node.a, node.b, node.c}) {
            if (child >= 0) depth = std::max(depth, depths_[static_cast<std::size_t>(child)]);
        }
        // Arguments of these nodes stand in `argNodes`, not in a, b, c, so the call and its
        // arguments must be stored before add() is called.
        if (node.op == ExprOp::Call || node.op == ExprOp::Icase) {
            const ExprCall& call = program_->calls[static_cast<std::size_t>(node.index)];
            for (std::int32_t i = 0; i < call.argCount; ++i) {
                const auto arg = program_->argNodes[static_cast<std::size_t>(call.firstArg + i)];
                depth = std::max(depth, depths_[static_cast<std::size_t>(arg)]);
            }
        }
        // Long chains count as well as nesting, because grouping from the left deepens the tree
        // with each operator: a sum of 400 constants passes, one of 401 is refused.
        if (depth + 1 > kMaxDepth) ExprLexer::fail(node.position, "Ausdruck zu tief verschachtelt");
        depths_.push_back(depth + 1);
        program_->nodes.push_back(node);
        return static_cast<std::int32_t>(program_->nodes.size() - 1);
    }

    // Guards the recursion of the parser itself (parentheses, signs, NOT).
    struct Nesting {
        // Counts the levels open at the moment; leaving the scope gives the level back.
        // Parentheses and call arguments need no guard of their own, since each passes through
        // parseUnary: ((1)) reaches 3.
        explicit Nesting(Parser& p, int position) : parser(p) {
            if (++parser.nesting_ > kMaxDepth) {
                ExprLexer::fail(position, "Ausdruck zu tief verschachtelt");
            }
        }
        ~Nesting() { --parser.nesting_; }
        Parser& parser;
    };

    // Also builds the one-operand nodes, with b = -1. The position is that of the operator.
    std::int32_t binary(ExprOp op, std::int32_t a, std::int32_t b, int position) {
        ExprNode n;
        n.op = op;
        n.a = a;
        n.b = b;
        n.position = position;
        return add(n);
    }

    // The entry for a whole expression, used again for parentheses and for each call argument.
    std::int32_t parseOr() {
        std::int32_t left = parseAnd();
        while (token_.kind == Tok::Or) {
            const int at = token_.position;
            advance();
            left = binary(ExprOp::Or, left, parseAnd(), at);
        }
        return left;
    }

    std::int32_t parseAnd() {
        std::int32_t left = parseNot();
        while (token_.kind == Tok::And) {
            const int at = token_.position;
            advance();
            left = binary(ExprOp::And, left, parseNot(), at);
        }
        return left;
    }

    // Takes a whole comparison as its operand, so NOT a = b means NOT (a = b).
    std::int32_t parseNot() {
        if (token_.kind == Tok::Not) {
            const int at = token_.position;
            Nesting guard(*this, at);
            advance();
            return binary(ExprOp::Not, parseNot(), -1, at);
        }
        return parseRelation();
    }

    static bool relationOp(Tok t, ExprOp& op) {
        switch (t) {
            case Tok::Eq:
                op = ExprOp::Eq;
                return true;
            case Tok::ExactEq:
                op = ExprOp::ExactEq;
                return true;
            case Tok::Ne:
                op = ExprOp::Ne;
                return true;
            case Tok::Lt:
                op = ExprOp::Lt;
                return true;
            case Tok::Le:
                op = ExprOp::Le;
                return true;
            case Tok::Gt:
                op = ExprOp::Gt;
                return true;
            case Tok::Ge:
                op = ExprOp::Ge;
                return true;
            case Tok::Dollar:
                op = ExprOp::Contains;
                return true;
            default:
                return false;
        }
    }

    // Comparisons chain like other operators: a < b < c compares the result of a < b with c.
    std::int32_t parseRelation() {
        std::int32_t left = parseAdditive();
        ExprOp op{};
        while (relationOp(token_.kind, op)) {
            const int at = token_.position;
            advance();
            left = binary(op, left, parseAdditive(), at);
        }
        return left;
    }

    std::int32_t parseAdditive() {
        std::int32_t left = parseModulus();
        while (token_.kind == Tok::Plus || token_.kind == Tok::Minus) {
            const ExprOp op = token_.kind == Tok::Plus ? ExprOp::Add : ExprOp::Sub;
            const int at = token_.position;
            advance();
            left = binary(op, left, parseModulus(), at);
        }
        return left;
    }

    // The remainder has a level of its own between + - and * /, so 10 % 4 * 2 is 10 % 8 = 2, while
    // 1 + 7 % 3 is 1 + 1 = 2.
    std::int32_t parseModulus() {
        std::int32_t left = parseProduct();
        while (token_.kind == Tok::Percent) {
            const int at = token_.position;
            advance();
            left = binary(ExprOp::Mod, left, parseProduct(), at);
        }
        return left;
    }

    std::int32_t parseProduct() {
        std::int32_t left = parsePower();
        while (token_.kind == Tok::Star || token_.kind == Tok::Slash) {
            const ExprOp op = token_.kind == Tok::Star ? ExprOp::Mul : ExprOp::Div;
            const int at = token_.position;
            advance();
            left = binary(op, left, parsePower(), at);
        }
        return left;
    }

    // The operands are unary, so a sign binds tighter than the power: -2 ^ 2 is 4. Grouping from
    // the left makes 2 ^ 3 ^ 2 equal 8 ^ 2 = 64.
    std::int32_t parsePower() {
        std::int32_t left = parseUnary();
        while (token_.kind == Tok::Power) {
            const int at = token_.position;
            advance();
            left = binary(ExprOp::Pow, left, parseUnary(), at);
        }
        return left;
    }

    std::int32_t parseUnary() {
        const int at = token_.position;
        Nesting guard(*this, at);
        if (token_.kind == Tok::Minus) {
            advance();
            return binary(ExprOp::Negate, parseUnary(), -1, at);
        }
        // A plus sign leaves no node, so evaluation never sees it and the type of its operand is
        // not checked.
        if (token_.kind == Tok::Plus) {
            advance();
            return parseUnary();
        }
        // Reached when NOT follows another operator, as in a = NOT b. Here it takes only the next
        // unary operand: a = NOT b = c groups as (a = (NOT b)) = c.
        if (token_.kind == Tok::Not) {
            advance();
            return binary(ExprOp::Not, parseUnary(), -1, at);
        }
        return parsePrimary();
    }

    std::int32_t constant(Value v, int position) {
        program_->constants.push_back(std::move(v));
        ExprNode n;
        n.op = ExprOp::Constant;
        n.index = static_cast<std::int32_t>(program_->constants.size() - 1);
        n.position = position;
        return add(n);
    }

    std::int32_t parsePrimary() {
        const int at = token_.position;
        switch (token_.kind) {
            case Tok::Literal: {
                // Moved out before advance() overwrites the token.
                Value v = std::move(token_.literal);
                advance();
                return constant(std::move(v), at);
            }
            case Tok::LParen: {
                advance();
                // Starts again at the lowest precedence. The parentheses add no node; the grouping
                // shows only in the shape of the tree.
                const std::int32_t inner = parseOr();
                expect(Tok::RParen, "')' erwartet");
                return inner;
            }
            case Tok::Name:
                return parseName();
            case Tok::End:
                ExprLexer::fail(at, "Ausdruck unvollständig");
            default:
                ExprLexer::fail(at, "Operand erwartet");
        }
    }

    void expect(Tok kind, std::string_view what) {
        if (token_.kind != kind) ExprLexer::fail(token_.position, what);
        advance();
    }

    std::int32_t parseName() {
        const int at = token_.position;
        NameRef ref;
        ref.kind = token_.nameKind;
        ref.alias = std::move(token_.alias);
        ref.name = std::move(token_.name);
        advance();
        if (token_.kind == Tok::LParen) {
            // Only a plain name can be called; m.f(1) fails at the parenthesis.
            if (ref.kind != NameRef::Kind::Plain)
                ExprLexer::fail(token_.position, "Operator erwartet");
            return parseCall(std::move(ref.name), at);
        }
        program_->names.push_back(std::move(ref));
        ExprNode n;
        n.op = ExprOp::Name;
        n.index = static_cast<std::int32_t>(program_->names.size() - 1);
        n.position = at;
        return add(n);
    }

    std::int32_t parseCall(std::string name, int at) {
        advance();  // (
        std::vector<std::int32_t> args;
        // An empty list is allowed, but f(1,) is not: after a comma parseOr demands an operand and
        // fails at the parenthesis.
        if (token_.kind != Tok::RParen) {
            args.push_back(parseOr());
            while (token_.kind == Tok::Comma) {
                advance();
                args.push_back(parseOr());
            }
        }
        expect(Tok::RParen, "')' oder ',' erwartet");
        ExprNode n;
        n.position = at;
        // Names arrive in upper case, so one spelling is enough. With another number of arguments
        // IIF stays an ordinary call.
        if (name == "IIF" && args.size() == 3) {
            n.op = ExprOp::Iif;
            n.a = args[0];
            n.b = args[1];
            n.c = args[2];
            return add(n);
        }
        ExprCall call;
        call.name = std::move(name);
        // The arguments of one call must lie side by side. They are gathered in `args` first
        // because nested calls append theirs during parsing: in F(G(1, 2), 3) G takes places 0 and
        // 1, F places 2 and 3.
        call.firstArg = static_cast<std::int32_t>(program_->argNodes.size());
        call.argCount = static_cast<std::int32_t>(args.size());
        program_->argNodes.insert(program_->argNodes.end(), args.begin(), args.end());
        // ICASE(c1, r1, c2, r2, ... [, otherwise]) evaluates like a chain of IIFs.
        n.op = call.name == "ICASE" && args.size() >= 2 ? ExprOp::Icase : ExprOp::Call;
        // Stored before add(), which looks the call up by its index to measure the depth.
        program_->calls.push_back(std::move(call));
        n.index = static_cast<std::int32_t>(program_->calls.size() - 1);
        return add(n);
    }

    // Limits both the tree depth and the open nesting. Raising it costs stack: one pair of
    // parentheses runs through ten parse methods, from parseOr to parsePrimary.
    static constexpr int kMaxDepth = 400;

    ExprLexer lexer_;
    Token token_;
    std::unique_ptr<ExprProgram> program_;
    // Depth of each node, in step with `program_->nodes`; only add() extends the two, together.
    std::vector<int> depths_;
    int nesting_ = 0;
};

}  // namespace

// Syntax errors leave as exceptions, and the half-built program is freed with the parser.
std::unique_ptr<ExprProgram> parseProgram(std::string_view text) {
    return Parser(text).run();
}

}  // namespace xbase
