// An example transfer module: what every module of an installation does first.
//
// It reads a setting of the runner's settings file ([KQ] Table, default "prckasse"), opens that
// table of the data folder read-only, writes a line to the runner's main window and an entry
// to the runner's log (`WriteLog`) with the number of records, and closes the table again. An error
// (a missing table, say) goes to the runner's error handler, as any error of a module does.
#include <string>

#include "runner/core/directory_tree.h"
#include "runner/core/runner_host.h"
#include "runner/core/transfer_module.h"
#include "runner/merch/program_log.h"

namespace {

void run(bool flag) {
    portiva::RunnerHost& host = portiva::host();
    portiva::RunnerContext& context = host.context;
    const portiva::RunnerGlobals& g = context.globals();
    const std::string table = context.ini().Get_IniVal("KQ", "Table", "prckasse");
    const std::string path = portiva::findNoCase(g.datdir, table + ".dbf");

    xbase::Session& session = context.session();
    xbase::WorkArea& area = session.use(path, "kq_table", xbase::Access::ReadOnly);
    const std::uint32_t records = area.table().recordCount();
    session.close("kq_table");

    const std::string text = std::string(EXAMPLE_MODULE_NAME) + " (" + (flag ? ".T." : ".F.") +
                             "): " + table + " mit " + std::to_string(records) + " S\xE4tzen, " +
                             "Station " + g.gcwrkplace;
    context.ui().writeLine(text);
    portiva::WriteLog(context, text);
}

}  // namespace

PORTIVA_TRANSFER_MODULE(run)
