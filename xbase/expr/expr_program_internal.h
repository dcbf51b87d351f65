// The compiled form behind `Expression`: a flat vector of nodes with their constants, names
// and calls, written by the parser and read by the evaluator. Only expr_*.cpp include this.
//
// Node results live in `ExprScratch`, one value per node, so that the program itself stays
// unchanged during evaluation except for the lookup caches (function entry per call, name
// binding per name), which are marked mutable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/expr/eval_context.h"
#include "xbase/functions/functions.h"
#include "xbase/expr/value.h"

namespace xbase {

enum class ExprOp : std::uint8_t {
    Constant,
    Name,
    Call,
    Iif,
    Icase,  // arguments as a call's: condition, result, ..., [otherwise]
    Negate,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Pow,
    Eq,       // =
    ExactEq,  // ==
    Ne,       // != <> #
    Lt,
    Le,
    Gt,
    Ge,
    Contains,  // $
    And,
    Or,
};

struct ExprNode {
    ExprOp op = ExprOp::Constant;
    std::int32_t a = -1;  // operands; Iif: condition, then, else
    std::int32_t b = -1;
    std::int32_t c = -1;
    std::int32_t index = -1;    // Constant: constants[]; Name: names[]; Call, Icase: calls[]
    std::int32_t position = 1;  // 1-based position in the text, for messages
};

struct ExprCall {
    std::string name;           // upper case
    std::int32_t firstArg = 0;  // into ExprProgram::argNodes and ExprScratch::args
    std::int32_t argCount = 0;
    mutable const FunctionRegistry* registry = nullptr;
    mutable std::uint64_t revision = 0;
    mutable const FunctionEntry* entry = nullptr;
};

struct ExprProgram {
    std::string text;
    std::vector<ExprNode> nodes;
    std::vector<Value> constants;
    std::vector<NameRef> names;
    std::vector<ExprCall> calls;
    std::vector<std::int32_t> argNodes;
    std::int32_t root = -1;
};

struct ExprScratch {
    std::vector<Value> slots;        // one per node
    std::vector<const Value*> args;  // one per entry of argNodes
};

// Reads `text` into a program (expr_parser.cpp).
std::unique_ptr<ExprProgram> parseProgram(std::string_view text);

// Evaluates node `node` (expr_eval.cpp). The result is either a constant of the program or
// the node's slot in `scratch`.
const Value& evalNode(const ExprProgram& program, ExprScratch& scratch, EvalContext& ctx,
                      std::int32_t node);

}  // namespace xbase
