// A transfer module that asks for report output the way an installation's modules do: with the
// sales table DATEN/umsatz.dbf as the current table it calls the output procedures through the
// runner's expressions (PDF_Report, RepoPrint, ExtReport, Show_DBF_For_Report), for the
// runner's process test of report output.
#include <string>

#include "runner/core/runner_context.h"
#include "runner/core/runner_host.h"
#include "runner/core/transfer_module.h"
#include "xbase/expr/expr_compiled.h"

namespace {

void run(bool) {
    portiva::RunnerContext& ctx = portiva::host().context;
    ctx.session().use(ctx.globals().datdir + "umsatz.dbf");
    for (const char* call : {
             "PDF_Report('umsatz', 'Monatsliste der Filialen', 'Ums\xE4tze', "
             "\"FOR filiale = '001'\")",
             "RepoPrint('umsatz', 'Liste drucken?', 'Umsatzliste')",
             "ExtReport('umsatz', 'ALL')",
             "Show_DBF_For_Report('umsatz')",
         }) {
        const xbase::Value v = xbase::Expression::parse(call).evaluate(ctx.evalContext());
        ctx.ui().writeLine(std::string(call).substr(0, std::string(call).find('(')) + " = " +
                           (v.logical() ? ".T." : ".F."));
    }
}

}  // namespace

PORTIVA_TRANSFER_MODULE(run)
