/*
 * Pairs a parsed program with the scratch values its evaluation writes into, one scratch set per
 * nesting level. evaluate() picks the level for the current depth, creates it on first use and
 * lets evalNode walk the program from its root. Copies duplicate the program but begin with an
 * empty stack, since scratch holds nothing but results and argument pointers of past evaluations.
 */
#include "xbase/expr/expr_compiled.h"

#include <vector>

#include "xbase/base/error.h"
#include "xbase/expr/expr_operators.h"
#include "xbase/expr/expr_program_internal.h"

namespace xbase {

// Per-depth working values: index 0 serves ordinary evaluation, higher ones serve an
// evaluation of the same expression started from inside one of its calls.
struct ExprScratchStack {
    std::vector<std::unique_ptr<ExprScratch>> levels;
    std::size_t depth = 0;
};

namespace {

std::unique_ptr<ExprScratch> makeScratch(const ExprProgram& program) {
    auto s = std::make_unique<ExprScratch>();
    s->slots.resize(program.nodes.size());
    s->args.resize(program.argNodes.size(), nullptr);
    return s;
}

}  // namespace

Expression Expression::parse(std::string_view text) {
    return Expression(parseProgram(text));
}

Expression::Expression(std::unique_ptr<ExprProgram> program)
    : program_(std::move(program)), scratch_(std::make_unique<ExprScratchStack>()) {}

Expression::Expression(const Expression& other)
    : program_(std::make_unique<ExprProgram>(*other.program_)),
      scratch_(std::make_unique<ExprScratchStack>()) {}

Expression& Expression::operator=(const Expression& other) {
    if (this != &other) {
        program_ = std::make_unique<ExprProgram>(*other.program_);
        scratch_ = std::make_unique<ExprScratchStack>();
    }
    return *this;
}

Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
Expression::~Expression() = default;

const std::string& Expression::text() const noexcept {
    return program_->text;
}

const Value& Expression::evaluate(EvalContext& ctx) const {
    ExprScratchStack& stack = *scratch_;
    // Levels are held by pointer, so growing the vector for a nested evaluation leaves the scratch
    // of the outer ones where it is.
    if (stack.depth == stack.levels.size()) stack.levels.push_back(makeScratch(*program_));
    ExprScratch& s = *stack.levels[stack.depth];
    ++stack.depth;
    // The destructor lowers the depth on a throw as well; otherwise one failed evaluation would
    // shift later ones to a higher level.
    struct Leave {
        std::size_t& depth;
        ~Leave() { --depth; }
    } leave{stack.depth};
    return evalNode(*program_, s, ctx, program_->root);
}

bool Expression::evaluateCondition(EvalContext& ctx) const {
    const Value& v = evaluate(ctx);
    if (v.isNull()) return false;
    if (!v.isLogical()) throwTypeMismatch("Bedingung");
    return v.logical();
}

}  // namespace xbase
