/*
 * Runs one report or label layout over one table and sends the pages to a PDF file, a printer or
 * the preview. runReportCommand parses the words into a Command, and run opens the session and
 * table and picks the page sink that matches the output. runTo then does the layout run itself,
 * the same way for each sink. Errors thrown on the way are caught in runReportCommand and become
 * exit code 1, while usage errors give 2 before anything is opened.
 */
#include "tools/portiva-report/report_command.h"

#include <unistd.h>

#include <QPrinter>
#include <QPrinterInfo>
#include <filesystem>
#include <memory>
#include <optional>

#include "runner/core/runner_context.h"
#include "runner/merch/merch_functions.h"
#include "runner/report/output/printer_choice.h"
#include "runner/report/page_sink.h"
#include "runner/report/report_run.h"
#include "tools/portiva-report/page_preview.h"
#include "tools/runner-console/console_start.h"
#include "xbase/base/codepage.h"
#include "xbase/base/error.h"
#include "xbase/file/path_util.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"

namespace portiva {
namespace {

constexpr const char* kUsage =
    "Aufruf: portiva-report LAYOUT --table DATEI.dbf [--for AUSDRUCK] [--order TAG]\n"
    "                      [--title TEXT] [--base VERZEICHNIS]\n"
    "                      (--out DATEI.pdf | --printer NAME | --preview)\n"
    "\n"
    "Druckt ein Berichtslayout (.frx) oder Etikettenlayout (.lbx) mit den Sätzen einer\n"
    "Tabelle, ohne den Runner.\n"
    "\n"
    "  --table DATEI.dbf   die Tabelle (nur gelesen)\n"
    "  --for AUSDRUCK      nur die Sätze, für die der Ausdruck .T. ergibt\n"
    "  --order TAG         in der Reihenfolge dieses Index-Tags\n"
    "  --title TEXT        Titel des Dokuments oder Druckauftrags (sonst der Layoutname)\n"
    "  --base VERZEICHNIS  mit den Funktionen der Prozedurbibliothek in der Umgebung dieser\n"
    "                      Installation (ihre TILVERO.INI wird gelesen)\n"
    "  --out DATEI.pdf     als PDF-Datei schreiben\n"
    "  --printer NAME      auf diesem Drucker ausgeben\n"
    "  --preview           in der Vorschau zeigen\n"
    "  --help              diese Hilfe\n"
    "\n"
    "Ende 0 bei Erfolg, 1 bei einem Fehler im Lauf, 2 bei falschem Aufruf.\n";

// The outputs are optional so that parse can count which were given; in the plain strings, empty
// means not given.
struct Command {
    std::string layout, table, forClause, order, title;
    std::optional<std::string> out, printer, base;
    bool preview = false;
    bool help = false;
};

// Returns the message for a usage error, or nullopt. Checks that need the whole line come after
// the loop, and --help skips them, so help works without a layout or table.
std::optional<std::string> parse(const std::vector<std::string>& args, Command& cmd) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            cmd.help = true;
            continue;
        }
        if (a == "--preview") {
            cmd.preview = true;
            continue;
        }
        if (a == "--table" || a == "--for" || a == "--order" || a == "--out" || a == "--printer" ||
            a == "--title" || a == "--base") {
            if (i + 1 >= args.size()) return "Wert fehlt nach " + a;
            // a still refers to the option name after ++i. The value is taken as it stands, so one
            // that begins with a dash is not mistaken for an option.
            const std::string& v = args[++i];
            if (a == "--table")
                cmd.table = v;
            else if (a == "--for")
                cmd.forClause = v;
            else if (a == "--order")
                cmd.order = v;
            else if (a == "--out")
                cmd.out = v;
            else if (a == "--printer")
                cmd.printer = v;
            else if (a == "--base")
                cmd.base = v;
            else
                cmd.title = v;
            continue;
        }
        // A single "-" is not an option and counts as the layout name.
        if (a.starts_with("-") && a.size() > 1) return "Unbekannte Option " + a;
        if (!cmd.layout.empty()) return "Mehr als ein Layout angegeben: " + a;
        cmd.layout = a;
    }
    if (cmd.help) return std::nullopt;
    if (cmd.layout.empty()) return "Kein Layout angegeben";
    if (cmd.table.empty()) return "Keine Tabelle angegeben (--table)";
    // Counts the outputs given: --out x.pdf with --preview makes 2 and no output makes 0, and both
    // are refused. run relies on this when it treats the last case as the preview.
    const int outputs = (cmd.out ? 1 : 0) + (cmd.printer ? 1 : 0) + (cmd.preview ? 1 : 0);
    if (outputs != 1) return "Genau eine Ausgabe angeben: --out, --printer oder --preview";
    if (cmd.base && !std::filesystem::is_directory(*cmd.base))
        return "Basisverzeichnis nicht gefunden: " + *cmd.base;
    return std::nullopt;
}

// Does one complete run into sink and can be called again with the same session, as the preview
// does for printing.
report::RunResult runTo(report::PageSink& sink, const Command& cmd, xbase::Session& session,
                        std::ostream& err) {
    report::RunOptions options;
    // The expression is converted to Windows-1252 and gets its keyword here: --for "preis > 10"
    // becomes "FOR preis > 10".
    if (!cmd.forClause.empty()) options.clause = "FOR " + xbase::utf8ToCp1252(cmd.forClause);
    options.title = cmd.title.empty() ? xbase::pathName(cmd.layout) : cmd.title;
    // The progress line rewrites itself with a carriage return, which makes sense just on a
    // terminal; in a redirected stream the warnings stand alone.
    const bool tty = isatty(STDERR_FILENO) == 1;
    options.progress = [&](int page, std::uint64_t records) {
        if (tty) err << "\rSeite " << page << ", " << records << " Sätze" << std::flush;
    };
    options.problem = [&](const std::string& line) {
        if (tty) err << "\r";
        err << "Warnung: " << line << "\n";
    };
    report::RunResult r = report::runLayoutFile(cmd.layout, session, sink, options);
    if (tty) err << "\r";
    return r;
}

int run(const Command& cmd, std::ostream& out, std::ostream& err) {
    // Tested before the table is opened, so a preview without a display ends with a plain message.
    if (cmd.preview && report::headlessPlatform()) {
        err << "portiva-report: Die Vorschau braucht einen Bildschirm\n";
        return 1;
    }
    // With an installation, the runner's session with the procedure library's functions.
    std::unique_ptr<RunnerContext> runner;
    // Exactly one of runner and own is filled. session below refers into it, so both must live to
    // the end of the function, past the preview and its reprints.
    std::unique_ptr<xbase::Session> own;
    if (cmd.base) {
        runner = consoleContext(cmd.base);
        // Registered before the layout runs, so that its expressions can call these functions.
        registerMerchFunctions(runner->functions(), *runner);
    } else {
        own = std::make_unique<xbase::Session>();
    }
    xbase::Session& session = runner ? runner->session() : *own;
    xbase::WorkArea& area = session.use(cmd.table, {}, xbase::Access::ReadOnly);
    // The tag is set before the run, since the run takes the records in the order of the open work
    // area.
    if (!cmd.order.empty()) area.indexes().setOrder(xbase::utf8ToCp1252(cmd.order));
    const std::string title = cmd.title.empty() ? xbase::pathName(cmd.layout) : cmd.title;
    report::RunResult r;
    if (cmd.out) {
        report::PdfSink sink(*cmd.out, title, title);
        r = runTo(sink, cmd, session, err);
    } else if (cmd.printer) {
        // Looks the name up first, so a mistyped printer ends with a message and 1 before any page
        // is produced.
        if (QPrinterInfo::printerInfo(QString::fromStdString(*cmd.printer)).isNull()) {
            err << "portiva-report: Drucker nicht gefunden: " << *cmd.printer << "\n";
            return 1;
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(QString::fromStdString(*cmd.printer));
        report::PrinterSink sink(printer);
        r = runTo(sink, cmd, session, err);
    } else {
        report::PageListSink sink;
        r = runTo(sink, cmd, session, err);
        // Printing from the preview runs the layout again for the chosen printer instead of
        // sending the pages on screen. The session is still open then, as showPreview returns
        // after its window is done. The result of the second run is dropped, so the totals below
        // are those of the preview run.
        showPreview(sink, [&](QPrinter& printer) {
            report::PrinterSink again(printer);
            runTo(again, cmd, session, err);
        });
    }
    out << r.pages << (r.pages == 1 ? " Seite, " : " Seiten, ") << r.records << " Sätze\n";
    return 0;
}

}  // namespace

int runReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Command cmd;
    if (const auto problem = parse(args, cmd)) {
        err << "portiva-report: " << *problem << "\n(--help zeigt den Aufruf)\n";
        return 2;
    }
    if (cmd.help) {
        out << kUsage;
        return 0;
    }
    try {
        return run(cmd, out, err);
    } catch (const xbase::Error& e) {
        // This handler comes first to add the error number; after either handler control reaches
        // the return of 1 below.
        err << "portiva-report: Fehler " << e.number() << ": " << e.what() << "\n";
    } catch (const std::exception& e) {
        err << "portiva-report: Fehler: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace portiva
