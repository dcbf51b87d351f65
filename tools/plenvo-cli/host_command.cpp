// plenvo-cli host: a ready automation host. It creates a designer object over D-Bus through the
// client library, names the template, perhaps the printer and the print job's title, connects
// its events and has the designer print, preview or edit, answering the designer's events from a
// data file (a DBF table through the table engine, with an optional FOR condition, or a CSV
// file). The call waits without time-out while the designer works; the object is released at
// the end, which ends the designer process.
#include <QFileInfo>
#include <cstdio>
#include <optional>

#include "commands.h"
#include "designer/automation/plenvo_client.h"
#include "designer/source/record_file.h"

namespace plenvo::cli {
namespace {

struct HostOptions {
    QString templatePath, data, condition, printer, docName;
    QString method;  // "Print", "PreView" or "Edit"
};

// The host's events, answered by a record provider.
class RecordEvents : public PlenvoItfEvents {
  public:
    explicit RecordEvents(RecordSource& records) : records_(records) {}
    int OnGetFirst() override { return records_.GetFirst() ? 1 : 0; }
    int OnGetNext() override { return records_.GetNext() ? 1 : 0; }
    int OnGetEof() override { return records_.GetEof() ? 1 : 0; }
    QString OnGetExpr(const QString& sexpr) override { return records_.GetExpr(sexpr); }
    QString OnEditExpr(const QString& sexpr) override { return records_.EditExpr(sexpr); }

  private:
    RecordSource& records_;
};

std::optional<QString> parseArgs(const QStringList& args, HostOptions& o) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--print" || a == "--preview" || a == "--edit") {
            if (!o.method.isEmpty())
                return QStringLiteral("nur eine von --print, --preview, --edit");
            o.method = a == "--print" ? "Print" : a == "--preview" ? "PreView" : "Edit";
        } else if (a == "--data" || a == "--for" || a == "--printer" || a == "--doc-name") {
            if (i + 1 >= args.size()) return QStringLiteral("%1 erwartet einen Wert").arg(a);
            const QString v = args[++i];
            (a == "--data"      ? o.data
             : a == "--for"     ? o.condition
             : a == "--printer" ? o.printer
                                : o.docName) = v;
        } else if (a.startsWith('-')) {
            return QStringLiteral("unbekannte Option \"%1\"").arg(a);
        } else if (o.templatePath.isEmpty()) {
            o.templatePath = a;
        } else {
            return QStringLiteral("host erwartet genau eine Label-Datei");
        }
    }
    if (o.templatePath.isEmpty()) return QStringLiteral("host erwartet eine Label-Datei");
    if (o.data.isEmpty()) return QStringLiteral("host erwartet --data DATEI");
    if (o.method.isEmpty()) return QStringLiteral("host erwartet --print, --preview oder --edit");
    return std::nullopt;
}

int fail(const QString& reason) {
    std::fprintf(stderr, "%s\n", qPrintable(reason));
    return 1;
}

}  // namespace

int runHost(const QStringList& args) {
    HostOptions o;
    if (const auto reason = parseArgs(args, o)) return usageError(*reason);
    QString error;
    const std::unique_ptr<RecordSource> records = openRecordFile(o.data, o.condition, &error);
    if (!records) return fail(error);
    RecordEvents events(*records);

    const std::unique_ptr<client::PlenvoItf> plenvo = client::PlenvoItf::create(&error);
    if (!plenvo) return fail(error);
    const bool ready = plenvo->setFileName(QFileInfo(o.templatePath).absoluteFilePath()) &&
                       (o.printer.isEmpty() || plenvo->setPrinterName(o.printer)) &&
                       (o.docName.isEmpty() || plenvo->setPrintDocName(o.docName)) &&
                       plenvo->Advise(events);
    if (!ready) return fail(plenvo->lastError());
    const bool done = o.method == "Print"     ? plenvo->Print()
                      : o.method == "PreView" ? plenvo->PreView()
                                              : plenvo->Edit();
    if (!done) return fail(plenvo->lastError());
    if (!records->lastError().isEmpty()) return fail(records->lastError());
    std::printf("%s beendet: %s\n", qPrintable(o.method), qPrintable(o.templatePath));
    return 0;
}

}  // namespace plenvo::cli
