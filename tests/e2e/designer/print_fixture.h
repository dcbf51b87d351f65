// Test fixture for printing on a private CUPS server: the server with a default PDF printer
// (skipped with the reason where it cannot run), a template of two labels with an article number
// and its EAN-13, and readers of what the printer wrote (pdfinfo, pdftoppm, zbarimg).
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include "cups_server.h"
#include "designer/model/store_fixture.h"
#include "designer/model/template_columns.h"

namespace plenvo::testing {

inline const QString kPrinter = QStringLiteral("PlenvoPDF");
inline const QString kCli = QStringLiteral(BUILD_BIN_DIR "/plenvo-cli");

class CupsPrintFixture : public StoreTest {
  protected:
    void SetUp() override {
        if (const auto reason = cups.start()) GTEST_SKIP() << qPrintable(*reason);
        QString error;
        ASSERT_TRUE(cups.addPdfPrinter(kPrinter, &error, true)) << error.toStdString();
    }

    // Two labels of 3 × 1.5 inch side by side: an article number and its EAN-13.
    void makeTemplate() {
        newLabel(30000, 15000);
        ctx.pageDat().across = 2;
        ctx.pageDat().down = 1;
        ctx.pageDat().setLmarginInch(0.5);
        ctx.pageDat().setTmarginInch(0.8);
        addExpression("artikel.artikelnr", 10, QRectF(0.2, 0.1, 2.0, 0.25));
        addEan13("artikel.ean", QRectF(0.4, 0.45, 1.3, 0.7));
    }
    QString saveTemplate(const QString& name) {
        EXPECT_TRUE(store().SaveTemplate(path(name)));
        return path(name);
    }

    ToolRun cli(const QStringList& args) { return runWithEnv(kCli, args, cups.env()); }
    ToolRun tool(const QString& program, const QStringList& args) {
        return runWithEnv(program, args, cups.env());
    }

    // The PDF files the printer wrote.
    QStringList printed() const {
        QStringList out;
        for (const QString& f : QDir(cups.outDir()).entryList({"*.pdf"}, QDir::Files))
            out << cups.outDir() + "/" + f;
        return out;
    }
    QString info(const QString& pdf, const QString& key) {
        const QString text = QString::fromUtf8(tool("pdfinfo", {pdf}).out);
        const QRegularExpression line("^" + key + ":\\s*(.*)$",
                                      QRegularExpression::MultilineOption);
        return line.match(text).captured(1).trimmed();
    }
    // The symbols zbarimg finds on one page of a PDF rasterised at 300 dpi, sorted.
    QStringList decodePage(const QString& pdf, int page) {
        const QString png = path(QStringLiteral("seite-%1").arg(page));
        tool("pdftoppm", {"-r", "300", "-png", "-singlefile", "-f", QString::number(page), "-l",
                          QString::number(page), pdf, png});
        QStringList found = QString::fromUtf8(tool("zbarimg", {"-q", png + ".png"}).out)
                                .split('\n', Qt::SkipEmptyParts);
        found.sort();
        return found;
    }

    // Whether the labels lie across the paper's long side, as landscape printing puts them: the
    // label block is four times as wide as high, so its long side shows the direction in which
    // it was printed, whichever way the printer turned the page.
    bool printedLandscape(const QString& pdf) {
        const QString png = path("lage");
        tool("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, png});
        const QImage page(png + ".png");
        QRect ink;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (qGray(page.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
            }
        }
        const bool pageWide = page.width() > page.height();
        const bool inkWide = ink.width() > ink.height();
        return !ink.isEmpty() && pageWide == inkWide;
    }
    // The paper size as pdfinfo names it, such as "A4" or "A5".
    QString paperName(const QString& pdf) {
        const QRegularExpression name("\\(([^)]+)\\)");
        return name.match(info(pdf, "Page size")).captured(1);
    }
    // Jobs of one printer that have been completed.
    bool hasCompletedJob(const QString& printer) {
        return tool("lpstat", {"-W", "completed", "-o", printer})
            .out.contains((printer + "-").toUtf8());
    }

    CupsServer cups;
};

}  // namespace plenvo::testing
