// The expression parser and evaluator: the input is an expression text, parsed and evaluated
// twice (the second evaluation reuses the values of the first) against variables and the
// fields of two work areas. Errors of the engine are the expected answer to a bad expression.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/functions/functions.h"

namespace {

xbase::SimpleContext& context() {
    static xbase::SimpleContext* ctx = [] {
        auto* c = new xbase::SimpleContext();
        c->setField("art", "menge", xbase::Value::numeric(150));
        c->setField("art", "name", xbase::Value::character(std::string_view("M\xFCller   ")));
        c->setField("art", "datum", xbase::Value::date(xbase::julianDayFromCivil(2024, 1, 31)));
        c->setField("lief", "name", xbase::Value::character(std::string_view("Lieferant")));
        c->setVariable("a", xbase::Value::logical(true));
        c->setVariable("leer", xbase::Value());
        c->setNow(
            xbase::Value::dateTime(xbase::julianDayFromCivil(2024, 1, 31) * xbase::kMsPerDay));
        return c;
    }();
    return *ctx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto expr = xbase::Expression::parse(text);
        for (int round = 0; round < 2; ++round) {
            try {
                expr.evaluate(context());
            } catch (const xbase::Error&) {
                // a run-time error of the expression
            }
        }
    } catch (const xbase::Error&) {
        // a syntax error
    }
    return 0;
}
