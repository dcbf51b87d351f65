// Public header of the table engine.
//
// A parsed expression: the compiled form of one expression text, ready to evaluate again and
// again against changing records.
//
// `Expression::parse` reads the text once (Error 10 with the position on a syntax error) and
// builds a flat program of nodes. Evaluation walks the nodes and writes each result into a
// value kept per node, so evaluating against the next record reuses those values and their
// text buffers: comparing a field with a literal, or numeric arithmetic, allocates nothing.
// Names and functions are resolved through the context at evaluation time and the lookups
// are cached in the program (functions by registry revision, names by the context's binding).
//
// An `Expression` is evaluated by one thread at a time (it holds those per-node values and
// caches); it may be evaluated again from inside one of its own calls (a registered function
// evaluating the same expression), which then works on values of its own nesting level.
// Copying an expression is cheap enough for setup paths and gives an independent one; a
// moved-from expression may only be assigned to or destroyed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "xbase/expr/eval_context.h"
#include "xbase/expr/value.h"

namespace xbase {

struct ExprProgram;
struct ExprScratchStack;

class Expression {
  public:
    // Parses `text`; throws `Error(err::kSyntax)` with the 1-based position in the message.
    static Expression parse(std::string_view text);

    Expression(const Expression& other);
    Expression& operator=(const Expression& other);
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;
    ~Expression();

    const std::string& text() const noexcept;

    // Evaluates against `ctx`. The reference stays valid until the next evaluation of this
    // expression; copy the value to keep it.
    const Value& evaluate(EvalContext& ctx) const;
    Value evaluateCopy(EvalContext& ctx) const { return evaluate(ctx); }
    // For filters and FOR clauses: .T. gives true, .F. and .NULL. false, anything else Error 9.
    bool evaluateCondition(EvalContext& ctx) const;

  private:
    explicit Expression(std::unique_ptr<ExprProgram> program);

    std::unique_ptr<ExprProgram> program_;
    std::unique_ptr<ExprScratchStack> scratch_;  // mutated by evaluate()
};

}  // namespace xbase
