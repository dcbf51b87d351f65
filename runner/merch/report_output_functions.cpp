// The output dispatch in the expression registry: RepoPrint, LabelPrint, ReportEdit,
// Show_DBF_For_Report, PDF_Report, ExtReport and Open_Resource by their names, on the running
// runner's application object (runner_host.h; outside a running runner a call is an error).
// Texts of another type count as empty; the procedures without a result answer .T.
#include "runner/core/runner_context.h"
#include "runner/core/runner_host.h"
#include "runner/merch/function_args.h"
#include "runner/merch/report_output.h"

namespace portiva {

namespace {

using xbase::Args;
using xbase::EvalContext;
using xbase::Value;
using namespace function_args;

using Dialog = void (*)(RunnerContext&, cApplication&, const std::string&, const std::string&,
                        const std::string&, const std::string&);

void addDialog(xbase::FunctionRegistry& r, RunnerContext& ctx, const char* name, Dialog dialog,
               int minimum) {
    r.add(name, minimum, 4, [&ctx, dialog](const Args& a, EvalContext&) {
        dialog(ctx, host().goApp, textOr(a, 0), textOr(a, 1), textOr(a, 2), textOr(a, 3));
        return Value::logical(true);
    });
}

}  // namespace

void registerReportOutputFunctions(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    addDialog(r, ctx, "RepoPrint", RepoPrint, 3);
    addDialog(r, ctx, "LabelPrint", LabelPrint, 3);
    addDialog(r, ctx, "PDF_Report", PDF_Report, 4);
    r.add("ReportEdit", 2, 2, [&ctx](const Args& a, EvalContext&) {
        ReportEdit(ctx, host().goApp, textOr(a, 0), textOr(a, 1));
        return Value::logical(true);
    });
    r.add("Show_DBF_For_Report", 1, 1, [&ctx](const Args& a, EvalContext&) {
        Show_DBF_For_Report(ctx, host().goApp, textOr(a, 0));
        return Value::logical(true);
    });
    r.add("ExtReport", 2, 2, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(ExtReport(ctx, host().goApp, textOr(a, 0), textOr(a, 1)));
    });
    r.add("Open_Resource", 0, 0, [&ctx](const Args&, EvalContext&) {
        Open_Resource(ctx);
        return Value::logical(true);
    });
}

}  // namespace portiva
