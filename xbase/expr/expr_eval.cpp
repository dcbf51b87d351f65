// The evaluator: walks the nodes of a program, each result written into the node's slot.
// AND and OR evaluate their right operand only when the left one leaves the result open;
// IIF and ICASE evaluate only the branch they choose. Nulls follow the three-valued logic:
// .NULL. AND .F. is .F., .NULL. OR .T. is .T., every other operation on a null gives null.
#include <string>

#include "xbase/base/error.h"
#include "xbase/expr/expr_operators.h"
#include "xbase/expr/expr_program_internal.h"

namespace xbase {

namespace {

// An operand: constants and names are handled here, without a call into the evaluator, as
// they make up most operands of filters.
inline const Value& operand(const ExprProgram& p, ExprScratch& s, EvalContext& ctx,
                            std::int32_t node) {
    const ExprNode& n = p.nodes[static_cast<std::size_t>(node)];
    if (n.op == ExprOp::Constant) return p.constants[static_cast<std::size_t>(n.index)];
    if (n.op == ExprOp::Name) {
        // Each name node writes to its own slot, so the left operand of a comparison stays intact
        // while the right one is resolved.
        Value& out = s.slots[static_cast<std::size_t>(node)];
        ctx.resolveName(p.names[static_cast<std::size_t>(n.index)], out);
        return out;
    }
    return evalNode(p, s, ctx, node);
}

// A logical operand: 1 true, 0 false, -1 null; anything else is a type mismatch.
int truthOf(const Value& v, std::string_view op) {
    if (v.isNull()) return -1;
    if (!v.isLogical()) throwTypeMismatch(op);
    return v.logical() ? 1 : 0;
}

// Finds the function of a call, searching the registry only when the registry object or its
// revision differs from the cached one. A failed search is cached too: the null entry makes
// further evaluations throw at once until the revision changes.
const FunctionEntry& lookUp(const ExprCall& call, EvalContext& ctx) {
    const FunctionRegistry& registry = ctx.functions();
    const std::uint64_t revision = registry.revision();
    if (call.registry != &registry || call.revision != revision) {
        call.entry = registry.find(call.name);
        call.registry = &registry;
        call.revision = revision;
    }
    if (call.entry == nullptr) {
        throw Error(err::kFunctionNotFound,
                    "Funktion '" + messageText(call.name) + "' existiert nicht.");
    }
    return *call.entry;
}

const Value& evalCall(const ExprProgram& p, ExprScratch& s, EvalContext& ctx, const ExprNode& n,
                      Value& out) {
    const ExprCall& call = p.calls[static_cast<std::size_t>(n.index)];
    const FunctionEntry& entry = lookUp(call, ctx);
    // The counts are checked before an argument is evaluated, so a call with the wrong number of
    // arguments runs none of the calls nested in it.
    if (call.argCount < entry.minArgs) {
        throw Error(err::kTooFewArguments, "Zu wenige Argumente für " + call.name + "().");
    }
    // A negative maxArgs means there is no upper limit.
    if (entry.maxArgs >= 0 && call.argCount > entry.maxArgs) {
        throw Error(err::kTooManyArguments, "Zu viele Argumente für " + call.name + "().");
    }
    // The pointers go into the stretch of the shared array that begins at this call's firstArg.
    // Calls nested in the arguments use the stretch given by their own firstArg.
    const Value** args = s.args.data() + call.firstArg;
    bool anyNull = false;
    // A null does not end the loop: the remaining arguments are still evaluated, with their
    // effects and errors.
    for (std::int32_t k = 0; k < call.argCount; ++k) {
        args[k] = &operand(p, s, ctx, p.argNodes[static_cast<std::size_t>(call.firstArg + k)]);
        anyNull = anyNull || args[k]->isNull();
    }
    // With nullIn set, one null argument makes the result null and the body is not run. Without it
    // the body receives the nulls and must deal with them.
    if (anyNull && entry.nullIn) {
        out.setNull();
        return out;
    }
    entry.body(Args(args, static_cast<std::size_t>(call.argCount)), ctx, out);
    return out;
}

// Works with one decisive value, 0 for AND and 1 for OR, that settles the result whatever the
// other side is. For .NULL. AND .F. the left side is -1 and settles nothing, the right side is 0
// and gives .F.; for .NULL. AND .T. neither is decisive and the result is null.
const Value& evalLogic(const ExprProgram& p, ExprScratch& s, EvalContext& ctx, const ExprNode& n,
                       Value& out) {
    const bool isAnd = n.op == ExprOp::And;
    const std::string_view name = isAnd ? "AND" : "OR";
    const int decisive = isAnd ? 0 : 1;
    const int left = truthOf(evalNode(p, s, ctx, n.a), name);
    if (left == decisive) {
        out.setLogical(left == 1);
        return out;
    }
    const int right = truthOf(evalNode(p, s, ctx, n.b), name);
    if (right == decisive) {
        out.setLogical(right == 1);
    } else if (left < 0 || right < 0) {
        out.setNull();
    } else {
        // Here both sides are non-null and not decisive, so they are equal and either one is the
        // result: true for AND, false for OR.
        out.setLogical(left == 1);
    }
    return out;
}

const Value& evalCompare(const ExprProgram& p, ExprScratch& s, EvalContext& ctx, const ExprNode& n,
                         Value& out) {
    const Value& l = operand(p, s, ctx, n.a);
    const Value& r = operand(p, s, ctx, n.b);
    // Nulls are sorted out before the types are looked at, so comparing null with a value of
    // another type gives null and no type mismatch.
    if (l.isNull() || r.isNull()) {
        out.setNull();
        return out;
    }
    if (n.op == ExprOp::Contains) {
        if (!l.isCharacter() || !r.isCharacter()) throwTypeMismatch("$");
        out.setLogical(containsText(l.text(), r.text()));
        return out;
    }
    int c = 0;
    // Two plain numerics are compared directly. Other pairs, including those with an Integer or
    // Currency value, go through compareValues.
    if (l.type() == ValueType::Numeric && r.type() == ValueType::Numeric) {
        c = l.numericRaw() < r.numericRaw() ? -1 : (r.numericRaw() < l.numericRaw() ? 1 : 0);
    } else {
        // The == operator forces exact comparison; the other operators follow the session's
        // setting.
        c = compareValues(l, r, n.op == ExprOp::ExactEq || ctx.settings().exact);
    }
    bool result = false;
    switch (n.op) {
        case ExprOp::Eq:
        case ExprOp::ExactEq:
            result = c == 0;
            break;
        case ExprOp::Ne:
            result = c != 0;
            break;
        case ExprOp::Lt:
            result = c < 0;
            break;
        case ExprOp::Le:
            result = c <= 0;
            break;
        case ExprOp::Gt:
            result = c > 0;
            break;
        // Ge is what remains here: evalNode sends only comparisons to this function, and Contains
        // has already returned.
        default:
            result = c >= 0;
            break;
    }
    out.setLogical(result);
    return out;
}

const Value& evalArithmetic(const ExprProgram& p, ExprScratch& s, EvalContext& ctx,
                            const ExprNode& n, Value& out) {
    const Value& l = operand(p, s, ctx, n.a);
    const Value& r = operand(p, s, ctx, n.b);
    switch (n.op) {
        case ExprOp::Add:
            addValues(l, r, out);
            break;
        case ExprOp::Sub:
            subtractValues(l, r, out);
            break;
        case ExprOp::Mul:
            multiplyValues(l, r, out);
            break;
        case ExprOp::Div:
            divideValues(l, r, out);
            break;
        case ExprOp::Mod:
            moduloValues(l, r, out);
            break;
        // The power operator ends up here. As evalNode passes on whatever it does not list itself,
        // a new operator without a case there would be computed as a power.
        default:
            powerValues(l, r, out);
            break;
    }
    return out;
}

// Takes the arguments as condition and result pairs with an optional last default. With five
// arguments k tests 0 and 2 and stops at 4, which is the default; with four it also stops at 4, no
// argument is left and the result is null. A null condition counts as not met.
const Value& evalIcase(const ExprProgram& p, ExprScratch& s, EvalContext& ctx, const ExprNode& n,
                       Value& out) {
    const ExprCall& call = p.calls[static_cast<std::size_t>(n.index)];
    const std::int32_t* args = p.argNodes.data() + call.firstArg;
    std::int32_t k = 0;
    for (; k + 1 < call.argCount; k += 2) {
        if (truthOf(operand(p, s, ctx, args[k]), "ICASE") == 1)
            return operand(p, s, ctx, args[k + 1]);
    }
    if (k < call.argCount) return operand(p, s, ctx, args[k]);
    out.setNull();
    return out;
}

}  // namespace

// Returns a reference to a constant, to the node's own slot or, for IIF and ICASE, to whatever the
// chosen branch returned. Callers must therefore use the returned reference and not read the slot
// of the node they asked for.
const Value& evalNode(const ExprProgram& p, ExprScratch& s, EvalContext& ctx, std::int32_t node) {
    const ExprNode& n = p.nodes[static_cast<std::size_t>(node)];
    Value& out = s.slots[static_cast<std::size_t>(node)];
    switch (n.op) {
        case ExprOp::Constant:
            return p.constants[static_cast<std::size_t>(n.index)];
        case ExprOp::Name:
            ctx.resolveName(p.names[static_cast<std::size_t>(n.index)], out);
            return out;
        case ExprOp::Call:
            return evalCall(p, s, ctx, n, out);
        case ExprOp::Iif: {
            const int c = truthOf(evalNode(p, s, ctx, n.a), "IIF");
            // A null condition (-1) takes the third operand, just as a false one does.
            return evalNode(p, s, ctx, c == 1 ? n.b : n.c);
        }
        case ExprOp::Icase:
            return evalIcase(p, s, ctx, n, out);
        case ExprOp::Negate:
            negateValue(evalNode(p, s, ctx, n.a), out);
            return out;
        case ExprOp::Not: {
            const int t = truthOf(evalNode(p, s, ctx, n.a), "NOT");
            t < 0 ? out.setNull() : out.setLogical(t == 0);
            return out;
        }
        case ExprOp::And:
        case ExprOp::Or:
            return evalLogic(p, s, ctx, n, out);
        case ExprOp::Eq:
        case ExprOp::ExactEq:
        case ExprOp::Ne:
        case ExprOp::Lt:
        case ExprOp::Le:
        case ExprOp::Gt:
        case ExprOp::Ge:
        case ExprOp::Contains:
            return evalCompare(p, s, ctx, n, out);
        default:
            return evalArithmetic(p, s, ctx, n, out);
    }
}

}  // namespace xbase
