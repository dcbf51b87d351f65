// plenvo-cli render: one label, or the first sheet as the preview lays it out, drawn by the
// designer's painter into a PNG image or a PDF file.
//
// Without --data the expression texts stand in for their values, as in the designer without an
// automation client; with a data file (a DBF table or a CSV file, as for print) the record
// source runs in automation mode over its records and every label takes the next record. A PDF is
// drawn on a page of the label's (or the label block's) size at the given resolution, with texts
// and bars as vector graphics.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <memory>
#include <optional>

#include "commands.h"
#include "designer/model/designer_context.h"
#include "designer/model/fake_printer_service.h"
#include "designer/model/message_port.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"
#include "designer/render/painter.h"
#include "designer/render/raster_size.h"
#include "designer/source/record_file.h"
#include "stderr_message_port.h"

namespace plenvo::cli {
namespace {

struct RenderOptions {
    QString templatePath, out, data;
    int dpi = 300;
    double zoom = 1.0;
    bool sheet = false;
    bool pdf = false;
};

// Reads the arguments; a reason on failure.
std::optional<QString> parseArgs(const QStringList& args, RenderOptions& o) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == "--sheet") {
            o.sheet = true;
        } else if (a == "--out" || a == "--data" || a == "--dpi" || a == "--zoom") {
            if (!hasValue) return QStringLiteral("%1 erwartet einen Wert").arg(a);
            const QString v = args[++i];
            if (a == "--out") o.out = v;
            if (a == "--data") o.data = v;
            if (a == "--dpi") {
                o.dpi = v.toInt(&ok);
                ok = ok && o.dpi >= 1 && o.dpi <= 4800;
            }
            if (a == "--zoom") {
                o.zoom = v.toDouble(&ok);
                ok = ok && o.zoom > 0 && o.zoom <= 16;
            }
            if (!ok) return QStringLiteral("ungültiger Wert \"%1\" für %2").arg(v, a);
        } else if (a.startsWith('-')) {
            return QStringLiteral("unbekannte Option \"%1\"").arg(a);
        } else if (o.templatePath.isEmpty()) {
            o.templatePath = a;
        } else {
            return QStringLiteral("render erwartet genau eine Label-Datei");
        }
    }
    if (o.templatePath.isEmpty()) return QStringLiteral("render erwartet eine Label-Datei");
    if (o.out.isEmpty()) return QStringLiteral("render erwartet --out DATEI.png oder DATEI.pdf");
    const QString suffix = QFileInfo(o.out).suffix().toLower();
    if (suffix != "png" && suffix != "pdf") {
        return QStringLiteral("Ausgabe \"%1\" ist weder .png noch .pdf").arg(o.out);
    }
    o.pdf = suffix == "pdf";
    return std::nullopt;
}

// Draws one label at the origin, or the first sheet from the top-left corner without margins.
bool draw(DesignerContext& ctx, QPainter& canvas, const RenderOptions& o) {
    tPainter painter(ctx);
    painter.Started = false;
    painter.Setup(canvas, o.zoom);
    painter.ClearPage();
    if (!o.sheet) {
        if (!ctx.dataConnect().GetFirst()) return false;
        painter.DrawLabel(0, 0);
        return true;
    }
    const tPageDat& page = ctx.pageDat();
    painter.CutMarks = page.flags & flag::kLayoutCutPreview;
    painter.OffsetX = page.lmarginInch();
    painter.OffsetY = page.tmarginInch();
    // The page drawn on is the label block, not a paper: no paper, every position is drawn.
    painter.Paper = {};
    painter.DrawPage();  // a sheet whose records run out stays partly empty
    return true;
}

QSizeF areaInch(DesignerContext& ctx, const RenderOptions& o) {
    const tPageDat& page = ctx.pageDat();
    if (!o.sheet) return {page.widthInch(), page.heightInch()};
    return {page.blockWidthInch(), page.blockHeightInch()};
}

bool renderPng(DesignerContext& ctx, const RenderOptions& o) {
    const QSizeF inch = areaInch(ctx, o);
    const auto pixels = rasterSize(inch, o.dpi, o.zoom);
    QImage image;
    if (pixels) image = QImage(*pixels, QImage::Format_RGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "%s\n", qPrintable(rasterSizeRefused(inch, o.dpi, o.zoom)));
        return false;
    }
    image.setDotsPerMeterX(static_cast<int>(roundHalfEven(o.dpi / 0.0254)));
    image.setDotsPerMeterY(image.dotsPerMeterX());
    image.fill(Qt::white);
    {
        QPainter canvas(&image);
        if (!draw(ctx, canvas, o)) return false;
    }
    if (image.save(o.out, "PNG")) return true;
    std::fprintf(stderr, "Datei %s kann nicht geschrieben werden.\n", qPrintable(o.out));
    return false;
}

bool renderPdf(DesignerContext& ctx, const RenderOptions& o) {
    const QSizeF inch = areaInch(ctx, o) * o.zoom;
    QPdfWriter pdf(o.out);
    pdf.setCreator(QStringLiteral("plenvo-cli"));
    pdf.setTitle(QFileInfo(o.templatePath).fileName());
    pdf.setResolution(o.dpi);
    pdf.setPageLayout(QPageLayout(QPageSize(inch, QPageSize::Inch, {}, QPageSize::ExactMatch),
                                  QPageLayout::Portrait, QMarginsF()));
    QPainter canvas;
    if (!canvas.begin(&pdf)) {
        std::fprintf(stderr, "Datei %s kann nicht geschrieben werden.\n", qPrintable(o.out));
        return false;
    }
    const bool drawn = draw(ctx, canvas, o);
    canvas.end();
    if (!drawn) QFile::remove(o.out);  // no half-drawn file stays behind a failure
    return drawn;
}

}  // namespace

int runRender(const QStringList& args) {
    RenderOptions o;
    if (const auto reason = parseArgs(args, o)) return usageError(*reason);

    StderrMessagePort messages(/*showWarnings=*/false);  // no printer is used
    FakePrinterService printers;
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
        records = openRecordFile(o.data, {}, &error);
        if (!records) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        ctx.dataConnect().Use(*records);
    }
    if (!(o.pdf ? renderPdf(ctx, o) : renderPng(ctx, o))) return 1;
    std::printf("%s\n", qPrintable(QFileInfo(o.out).absoluteFilePath()));
    return 0;
}

}  // namespace plenvo::cli
