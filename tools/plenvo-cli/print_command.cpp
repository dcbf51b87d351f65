// plenvo-cli print: a template printed in one process by the designer's print run, without a
// dialog, on an installed printer or into a PDF file.
//
// Records come from a data file (a DBF table through the table engine, every expression
// evaluated per record, with an optional FOR condition; or a CSV file: header line = expression
// texts, UTF-8 or Windows-1252) through the automation provider interface, so the print run asks
// for first, next and end of records as it does for an automation client; without a data file the
// record source stays in its own mode and one sheet of expression texts is printed. The template's
// printer settings are applied on loading, as in the designer (a stored printer that is missing is
// reported and the current printer used); --printer selects an installed printer by name and
// --out prints into a PDF file on the current printer's paper. Positions of the layout that do
// not lie on that paper are neither printed nor given a record, and stderr says how many fit. A
// progress line goes to stderr when it is a terminal.
//
// Before the first sheet the data is checked against the template (data_check.h): an expression
// without a column in the data ends the job (--allow-missing prints anyway, the expression's text
// standing for itself); a barcode value that would not encode as it stands is reported with its
// record number and printed as the encoder makes it, or ends the job with --strict.
#include <unistd.h>

#include <QFileInfo>
#include <QPrinter>
#include <cstdio>
#include <memory>
#include <optional>

#include "commands.h"
#include "data_check.h"
#include "designer/model/designer_context.h"
#include "designer/model/message_port.h"
#include "designer/model/units.h"
#include "designer/output/lab_printer.h"
#include "designer/output/print_dialog.h"
#include "designer/output/print_target.h"
#include "designer/output/qt_printer_service.h"
#include "designer/render/painter.h"
#include "designer/source/record_file.h"
#include "stderr_message_port.h"

namespace plenvo::cli {
namespace {

constexpr int kLastSheet = 9999;

struct PrintOptions {
    QString templatePath, data, condition, out, printer, docName;
    int first = 1, last = kLastSheet;
    bool allowMissing = false, strict = false;
};

// A print run without a dialog never asks it; should it, nothing is printed.
class NoDialog : public PrintDialogPort {
  public:
    std::optional<PrintChoice> exec() override { return std::nullopt; }
};

// "A-B" or "A", 1 <= A <= B <= 9999.
bool parsePages(const QString& text, int& first, int& last) {
    const QStringList parts = text.split('-');
    if (parts.size() > 2) return false;
    bool ok1 = false, ok2 = false;
    first = parts[0].trimmed().toInt(&ok1);
    last = parts.size() == 2 ? parts[1].trimmed().toInt(&ok2) : first;
    if (parts.size() == 1) ok2 = ok1;
    return ok1 && ok2 && first >= 1 && first <= last && last <= kLastSheet;
}

std::optional<QString> parseArgs(const QStringList& args, PrintOptions& o) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--data" || a == "--for" || a == "--out" || a == "--printer" || a == "--pages" ||
            a == "--doc-name") {
            if (i + 1 >= args.size()) return QStringLiteral("%1 erwartet einen Wert").arg(a);
            const QString v = args[++i];
            if (a == "--data") o.data = v;
            if (a == "--for") o.condition = v;
            if (a == "--out") o.out = v;
            if (a == "--printer") o.printer = v;
            if (a == "--doc-name") o.docName = v;
            if (a == "--pages" && !parsePages(v, o.first, o.last)) {
                return QStringLiteral("ungültiger Bereich \"%1\" für --pages (VON-BIS, 1 bis %2)")
                    .arg(v)
                    .arg(kLastSheet);
            }
        } else if (a == "--allow-missing") {
            o.allowMissing = true;
        } else if (a == "--strict") {
            o.strict = true;
        } else if (a.startsWith('-')) {
            return QStringLiteral("unbekannte Option \"%1\"").arg(a);
        } else if (o.templatePath.isEmpty()) {
            o.templatePath = a;
        } else {
            return QStringLiteral("print erwartet genau eine Label-Datei");
        }
    }
    if (o.templatePath.isEmpty()) return QStringLiteral("print erwartet eine Label-Datei");
    if ((!o.condition.isEmpty() || o.allowMissing || o.strict) && o.data.isEmpty())
        return QStringLiteral("--for, --allow-missing und --strict gelten nur mit --data");
    if (!o.out.isEmpty() && !o.printer.isEmpty())
        return QStringLiteral("--out und --printer schließen einander aus");
    if (!o.out.isEmpty() && QFileInfo(o.out).suffix().toLower() != "pdf")
        return QStringLiteral("Ausgabe \"%1\" ist keine .pdf-Datei").arg(o.out);
    return std::nullopt;
}

// Selects the printer or the PDF file; false with the reason printed.
bool chooseOutput(DesignerContext& ctx, QtPrinterService& printers, const PrintOptions& o) {
    if (!o.printer.isEmpty()) {
        if (!printers.printers().contains(o.printer)) {
            std::fprintf(stderr, "Drucker \"%s\" ist nicht installiert.\n", qPrintable(o.printer));
            return false;
        }
        // The template's orientation holds on the printer chosen here as well.
        const int orientation = ctx.prnDat().orientation;
        ctx.prnDat().selectPrinterByName(o.printer);
        printers.setOrientation(orientation);
        ctx.prnDat().orientation = static_cast<std::uint8_t>(orientation);
    } else if (o.out.isEmpty() && printers.printers().isEmpty()) {
        std::fprintf(stderr,
                     "Kein Drucker eingerichtet; mit --out DATEI.pdf wird in eine Datei "
                     "gedruckt.\n");
        return false;
    } else if (!o.out.isEmpty()) {
        printers.printer().setOutputFormat(QPrinter::PdfFormat);
        printers.printer().setOutputFileName(QFileInfo(o.out).absoluteFilePath());
        // A file has no unprintable edge: the labels sit where the template's margins put them.
        printers.printer().setFullPage(true);
    }
    return true;
}

// The data checked against the template, every finding on stderr; false when the job ends here.
bool dataUsable(DesignerContext& ctx, RecordSource& records, const PrintOptions& o) {
    const DataCheck check = checkData(ctx, records, o.data);
    for (const QString& line : check.missing + check.barcodes)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    if (!check.missing.isEmpty() && !o.allowMissing) {
        std::fprintf(stderr,
                     "Nichts gedruckt: die Daten haben nicht jede Spalte der Vorlage (mit "
                     "--allow-missing stehen fehlende Ausdrücke für sich selbst).\n");
        return false;
    }
    if (!check.barcodes.isEmpty() && o.strict) {
        const auto count = static_cast<long long>(check.barcodes.size());
        std::fprintf(stderr, "Nichts gedruckt (--strict): %lld %s.\n", count,
                     count == 1 ? "Barcode-Wert ist nicht darstellbar"
                                : "Barcode-Werte sind nicht darstellbar");
        return false;
    }
    return true;
}

// Says on stderr how many positions of a sheet lie on the paper, when some do not: those are
// neither printed nor given a record.
void tellFit(DesignerContext& ctx, QtPrinterService& printers) {
    const tPageDat& page = ctx.pageDat();
    const QSizeF paper = printers.paperInch();
    const int across = FittingLabels(page.lmarginInch(), page.widthInch(), page.hgapInch(),
                                     page.across, paper.width());
    const int down = FittingLabels(page.tmarginInch(), page.heightInch(), page.vgapInch(),
                                   page.down, paper.height());
    if (across == page.across && down == page.down) return;
    std::fprintf(stderr,
                 "Auf dem Papier (%.0f x %.0f mm) haben je Bogen %d von %d Etiketten nebeneinander "
                 "und %d von %d untereinander Platz: %d von %d Positionen werden gedruckt.\n",
                 paper.width() * kMmPerInch, paper.height() * kMmPerInch, across, page.across, down,
                 page.down, across * down, page.across * page.down);
}

}  // namespace

int runPrint(const QStringList& args) {
    PrintOptions o;
    if (const auto reason = parseArgs(args, o)) return usageError(*reason);

    StderrMessagePort messages;
    QtPrinterService printers;
    DesignerContext ctx(messages, printers);
    TDataServer& store = ctx.dataServer();
    if (!store.LoadTemplate(o.templatePath)) {
        if (!store.ErrorDetail.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(store.ErrorDetail));
        return 1;
    }
    std::unique_ptr<RecordSource> records;
    if (!o.data.isEmpty()) {
        QString error;
        records = openRecordFile(o.data, o.condition, &error);
        if (!records) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (!dataUsable(ctx, *records, o)) return 1;
        ctx.dataConnect().Use(*records);
    }
    if (!o.docName.isEmpty()) ctx.printDocName() = o.docName;
    if (!chooseOutput(ctx, printers, o)) return 1;
    tellFit(ctx, printers);

    PrinterTarget target(printers.printer());
    NoDialog dialog;
    TLabPrinter printer(ctx, target, dialog);
    const bool progress = isatty(fileno(stderr));
    if (progress) {
        printer.printPaint().onSheet = [](int sheet) {
            std::fprintf(stderr, "\rBogen %d wird gedruckt ...", sheet);
            std::fflush(stderr);
        };
    }
    const int sheets = printer.PrintPages(o.first, o.last);
    if (progress && printer.printPaint().sheets() > 0) std::fprintf(stderr, "\n");
    if (printer.failed()) return 1;
    if (records && !records->lastError().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(records->lastError()));
        return 1;
    }
    if (sheets == 0) {
        std::fprintf(stderr,
                     "Nichts gedruckt: die Vorlage hat keine Elemente, oder es gibt keine "
                     "Datensätze für die gewählten Bögen.\n");
        return 1;
    }
    const QString where =
        o.out.isEmpty() ? QStringLiteral("auf Drucker %1").arg(printers.printer().printerName())
                        : QFileInfo(o.out).absoluteFilePath();
    std::printf("%d %s gedruckt: %s\n", sheets, sheets == 1 ? "Bogen" : "Bögen", qPrintable(where));
    return 0;
}

}  // namespace plenvo::cli
