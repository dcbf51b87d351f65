/*
 * Makes the merchandise procedures callable from expressions. Barcode, password, check and
 * open-item functions work from their arguments alone or from the calling evaluation, while the
 * office settings also capture the runner context. The lambdas share one pattern: fetch each
 * argument by type, test that it is there, and only then dereference it and call the procedure, or
 * else return that function's failure value. registerMerchFunctions runs these groups and then the
 * ones defined elsewhere, such as the table lookups, which also use the today() defined here.
 */
#include "runner/merch/merch_functions.h"

#include <algorithm>
#include <optional>

#include "runner/core/runner_context.h"
#include "runner/merch/article_family.h"
#include "runner/merch/barcode_texts.h"
#include "runner/merch/function_args.h"
#include "runner/merch/iban.h"
#include "runner/merch/number_words.h"
#include "runner/merch/office_settings.h"
#include "runner/merch/open_items.h"
#include "runner/merch/password_scrambling.h"
#include "runner/merch/payment_names.h"
#include "runner/merch/program_log.h"
#include "runner/util/calendar.h"
#include "runner/util/number_text.h"

namespace portiva {
namespace {

using xbase::Args;
using xbase::EvalContext;
using xbase::Value;
using namespace function_args;

void registerBarcodeTexts(xbase::FunctionRegistry& r) {
    r.add("EanChkSum", 1, 1, [](const Args& a, EvalContext&) {
        // An argument is either a number or a text, so at most one branch runs, each with its own
        // EanChkSum overload; -1 remains when neither does.
        int digit = -1;
        if (const auto n = numberArg(a, 0)) digit = EanChkSum(*n);
        if (const auto* t = textArg(a, 0)) digit = EanChkSum(*t);
        return Value::numeric(digit, 0);
    });
    r.add("Bar2of5", 1, 2, [](const Args& a, EvalContext&) {
        std::optional<double> n = numberArg(a, 0);
        // Text is turned into a number first, so both kinds of argument share the check and the
        // call below.
        if (const auto* t = textArg(a, 0)) n = readNumber(*t);
        if (!n) return noText();
        // Without a length the procedure receives nullopt and not 0. A given length is bounded
        // before the cast, because converting a double beyond the range of int is undefined.
        const auto length = numberArg(a, 1);
        return text(
            Bar2of5(*n, length ? std::optional<int>(static_cast<int>(boundedWhole(*length, -1, 64)))
                               : std::nullopt));
    });
    r.add("edatcnv", 1, 1, [](const Args& a, EvalContext&) {
        const auto d = dateArg(a, 0);
        return d ? text(edatcnv(*d)) : noText();
    });
    r.add("Num2Char39", 2, 2, [](const Args& a, EvalContext&) {
        const auto digits = numberArg(a, 0);
        const auto n = numberArg(a, 1);
        // The range test is written as a negation so that a NaN, for which both comparisons are
        // false, is refused too. Fractions are cut by the cast: 3.7 digits become 3.
        if (!digits || !n || !(*digits >= 1 && *digits <= 12)) return noText();
        return text(Num2Char39(static_cast<int>(*digits), *n));
    });
    r.add("Back2Num39", 1, 1, [](const Args& a, EvalContext&) {
        const auto* t = textArg(a, 0);
        // A failure and a code that stands for zero look the same to the caller.
        return Value::numeric(t ? Back2Num39(*t) : 0, 0);
    });
}

void registerPasswordAndChecks(xbase::FunctionRegistry& r) {
    r.add("pwencrypt", 2, 2, [](const Args& a, EvalContext&) {
        const auto* t = textArg(a, 0);
        const auto check = numberArg(a, 1);
        // The && chain ensures that neither pointer nor optional is dereferenced unless both
        // arguments are present.
        return t && check ? text(pwencrypt(*t, *check)) : noText();
    });
    r.add("pwdecrypt", 2, 2, [](const Args& a, EvalContext&) {
        const auto* t = textArg(a, 0);
        const auto check = numberArg(a, 1);
        return t && check ? text(pwdecrypt(*t, *check)) : noText();
    });
    r.add("Pw_Encrypt64", 3, 3, [](const Args& a, EvalContext&) {
        const auto* t = textArg(a, 0);
        const auto length = numberArg(a, 1);
        const auto* tag = textArg(a, 2);
        if (!t || !length || !tag) return noText();
        // The length is limited to 0..65535, so a negative one becomes 0 before it reaches the
        // procedure.
        return text(Pw_Encrypt64(*t, static_cast<int>(boundedWhole(*length, 0, 65535)), *tag));
    });
    r.add("Pw_Decrypt64", 2, 2, [](const Args& a, EvalContext&) {
        const auto* t = textArg(a, 0);
        const auto* tag = textArg(a, 1);
        return t && tag ? text(Pw_Decrypt64(*t, *tag)) : noText();
    });
    r.add("Verify_IBAN", 1, 1, [](const Args& a, EvalContext&) {
        const auto* t = textArg(a, 0);
        // Short-circuiting makes any argument that is not text simply false.
        return Value::logical(t && Verify_IBAN(*t));
    });
    r.add("zahl2word", 1, 1, [](const Args& a, EvalContext&) {
        const auto n = numberArg(a, 0);
        return n ? text(zahl2word(*n)) : noText();
    });
}

void registerOpenItems(xbase::FunctionRegistry& r) {
    // One of the few functions that use the evaluation context of the caller: without an amount,
    // it is looked up among the variables visible there. A kind that is not text is passed on as
    // an empty string, so the procedure runs in either case.
    r.add("opkennf", 1, 2, [](const Args& a, EvalContext& caller) {
        const auto* kind = textArg(a, 0);
        std::optional<double> amount = numberArg(a, 1);
        if (!amount) amount = amountFromVariables(caller);
        return text(opkennf(kind ? *kind : std::string(), amount));
    });
    r.add("OpNum2Str", 1, 2, [](const Args& a, EvalContext&) {
        // The optional second number counts as 0 when it is left out or is not a number.
        const auto n = numberArg(a, 0);
        return n ? text(OpNum2Str(*n, numberArg(a, 1).value_or(0))) : noText();
    });
    r.add("OpNumToStr", 1, 2, [](const Args& a, EvalContext&) {
        const auto n = numberArg(a, 0);
        return n ? text(OpNumToStr(*n, numberArg(a, 1).value_or(0))) : noText();
    });
    r.add("Plain_OpText", 1, 1, [](const Args& a, EvalContext&) {
        const auto* t = textArg(a, 0);
        return t ? text(Plain_OpText(*t)) : noText();
    });
    r.add("PM_Group", 1, 2, [](const Args& a, EvalContext&) {
        const auto n = numberArg(a, 0);
        return n ? text(PM_Group(*n, flagArg(a, 1))) : noText();
    });
    r.add("wotag", 1, 1, [](const Args& a, EvalContext&) {
        const auto n = numberArg(a, 0);
        return n ? text(wotag(*n)) : noText();
    });
    r.add("SameArtGrp", 2, 3, [](const Args& a, EvalContext&) {
        const auto* x = textArg(a, 0);
        const auto* y = textArg(a, 1);
        const auto n = numberArg(a, 2);
        // A count outside 1..18 is replaced by 1, not moved to the nearest limit: 19 compares as
        // 1, not as 18. Fractions are cut, so 2.9 counts as 2.
        const int common = n && *n >= 1 && *n <= 18 ? static_cast<int>(*n) : 1;
        return Value::logical(x && y && SameArtGrp(*x, *y, common));
    });
}

void registerOfficeSettings(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    using TextOf = std::string (*)(const RunnerContext&);
    // The three procedures share one signature, so a table and a loop register them; a further one
    // of this form needs only a new row.
    const std::pair<const char*, TextOf> options[] = {
        {"Get_FileOptions", Get_FileOptions},
        {"Get_MenuOptions", Get_MenuOptions},
        {"Get_ProcOptions", Get_ProcOptions},
    };
    for (const auto& [name, fn] : options) {
        // Copies the pointer, since the table is local to this function and the lambda outlives
        // it.
        r.add(name, 0, 0, [&ctx, fn = fn](const Args&, EvalContext&) { return text(fn(ctx)); });
    }
    r.add("GetSecurityMask", 0, 0,
          [&ctx](const Args&, EvalContext&) { return Value::numeric(GetSecurityMask(ctx), 0); });
    r.add("GetSecurityDaysBack", 0, 0, [&ctx](const Args&, EvalContext&) {
        return Value::numeric(GetSecurityDaysBack(ctx), 0);
    });
    r.add("GetSecurityDiscount", 0, 0, [&ctx](const Args&, EvalContext&) {
        return Value::numeric(GetSecurityDiscount(ctx), 0);
    });
    r.add("WriteLog", 1, 1, [&ctx](const Args& a, EvalContext&) {
        if (const auto* t = textArg(a, 0)) WriteLog(ctx, *t);
        // The result is true even if the argument was not text and nothing was passed to the log,
        // so it cannot be used to tell whether an entry was written.
        return Value::logical(true);
    });
}

}  // namespace

namespace function_args {

// Takes the time from the context's own clock value and cuts it to the day, so functions that need
// a date agree with the evaluation context. It stands outside the unnamed namespace because the
// lookup registration calls it as well.
JulianDay today(RunnerContext& ctx) {
    return dateOf(ctx.evalContext().now().dateTimeMs());
}

}  // namespace function_args

// A new group has to be added to this list, or its names stay unknown to expressions. Only groups
// that work without tables, settings or logs get by without the context.
void registerMerchFunctions(xbase::FunctionRegistry& registry, RunnerContext& context) {
    registerBarcodeTexts(registry);
    registerPasswordAndChecks(registry);
    registerOpenItems(registry);
    registerOfficeSettings(registry, context);
    registerPriceFunctions(registry, context);
    registerLookupFunctions(registry, context);
    registerIdentifierFunctions(registry, context);
    registerOfficeTableFunctions(registry, context);
    registerTransferFunctions(registry, context);
    registerNewWareFunctions(registry, context);
    registerReportOutputFunctions(registry, context);
}

}  // namespace portiva
