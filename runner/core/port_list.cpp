/*
 * Writes the port table anew and fills it with the serial ports found. The table is closed,
 * created, opened and indexed first, then rows are added and the record pointer is set to the top.
 * The caller's area number is saved before any of this and selected again at the end, and an
 * exception on the way becomes −1.
 */
#include "runner/core/port_list.h"

#include "runner/core/runner_context.h"
#include "runner/util/serial_ports.h"
#include "xbase/base/error.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {
namespace {

using xbase::Value;

constexpr const char* kAlias = "PortList";

// The caller's current area, selected again when the object goes.
class KeepSelection {
  public:
    explicit KeepSelection(xbase::Session& s) : session_(s), number_(s.currentNumber()) {}
    ~KeepSelection() { session_.select(number_); }
    KeepSelection(const KeepSelection&) = delete;
    KeepSelection& operator=(const KeepSelection&) = delete;

  private:
    xbase::Session& session_;
    int number_;
};

xbase::WorkArea& freshPortTable(RunnerContext& ctx) {
    xbase::Session& session = ctx.session();
    // The table of the previous call is still open under this alias; it must be closed before its
    // file is replaced and opened exclusively again.
    if (session.area(kAlias)) session.close(kAlias);
    const std::string path = ctx.globals().tmpdir + "portlist_" + ctx.globals().gc_session + ".dbf";
    xbase::Table::create(
        session.fileSystem(), path,
        {{"cport", 'C', 7}, {"cdevice", 'C', 20}, {"nport", 'I', 4}, {"lcurrent", 'L', 1}}, {},
        true);
    xbase::WorkArea& area = session.use(path, kAlias, xbase::Access::Exclusive);
    xbase::CdxTagSpec tag;
    tag.name = "nport";
    tag.key = "nport";
    area.indexes().createTag(tag);
    // With this order set, the later goTop follows the port number, not the sequence in which rows
    // were added.
    area.indexes().setOrder("nport");
    return area;
}

void addRow(xbase::WorkArea& area, const std::string& port, const std::string& device, int n) {
    // The device text is cut to the 20 characters of its column; "COM255", the longest name at the
    // default limit, fits the 7 of `cport`.
    area.append({{"cport", Value::character(port)},
                 {"cdevice", Value::character(device.substr(0, 20))},
                 {"nport", Value::integer(n)},
                 {"lcurrent", Value::logical(false)}});
}

}  // namespace

int GetAvailPorts(RunnerContext& ctx, bool addNone, int highest) {
    try {
        // Declared inside the try block, so the caller's area is selected again before the handler
        // returns −1.
        KeepSelection keep(ctx.session());
        xbase::WorkArea& area = freshPortTable(ctx);
        if (addNone) addRow(area, "None", " -", 0);
        int count = 0;
        for (const SerialPort& p : serialPorts(ctx.system(), ctx.ini())) {
            // Skips instead of stopping, so the ports need not come in ascending order.
            if (p.number > highest) continue;
            addRow(area, "COM" + std::to_string(p.number), p.device, p.number);
            // The "None" row is not counted: with it and two ports the table has three rows and
            // the result is 2.
            ++count;
        }
        area.goTop();
        return count;
    } catch (const std::exception&) {
        return -1;  // the table could not be written (xbase::Error or the file system's)
    }
}

}  // namespace portiva
