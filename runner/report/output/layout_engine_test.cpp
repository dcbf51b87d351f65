// The runner's layout hook on the report engine: PDF files with their metadata, the preview
// and printing from it, printing after the printer choice, the problems of single objects,
// and a print on a real printer of a private CUPS server. The PDFs are read with pdftotext and
// pdfinfo.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QFile>
#include <QPrinter>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "runner/report/layout_writer.h"
#include "runner/report/output/qt_layout_engine.h"
#include "runner/report/report_test_support.h"
#include "runner/util/recording_user_interface.h"
#include "tests/e2e/designer/cups_server.h"
#include "tests/support/test_installation.h"
#include "xbase/base/error.h"

namespace portiva::report {
namespace {

using testing::commandOutput;
using testing::pdfText;
using xbase::Value;

Value T(const char* s) {
    return Value::character(s);
}

class LayoutEngineTest : public ::testing::Test {
  protected:
    LayoutEngineTest() {
        testing::makeSales(session, inst.path("umsatz.dbf"),
                           {{T("001"), T("Hemd"), Value::numeric(19.9, 2), T(""), T("")},
                            {T("002"), T("Hose"), Value::numeric(49.5, 2), T(""), T("")},
                            {T("001"), T("Jacke"), Value::numeric(99, 2), T(""), T("")}});
        Layout l = emptyReport();
        const std::size_t header = testing::bandIndex(l, BandType::PageHeader);
        const std::size_t detail = testing::bandIndex(l, BandType::Detail);
        const std::size_t footer = testing::bandIndex(l, BandType::PageFooter);
        l.objects.push_back(testing::textAt(l, header, 0, 0, "Umsatzliste"));
        l.objects.push_back(testing::fieldAt(l, detail, 0, 0, "artikel"));
        l.objects.push_back(testing::fieldAt(l, detail, 0, 30000, "filiale"));
        l.objects.push_back(testing::fieldAt(l, footer, 0, 0, "'Seite ' + LTRIM(STR(_PAGENO))"));
        writeLayout(session.fileSystem(), layout, l);
    }

    // A printer choice that prints into a PDF file, or cancels.
    PrinterChoice toFile(const std::string& file, int* asked = nullptr) {
        return [file, asked](QPrinter& printer, QWidget*) {
            if (asked) ++*asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(file));
            return true;
        };
    }

    samples::TestInstallation inst;
    xbase::Session session;
    RecordingUserInterface ui;
    const std::string layout = inst.path("umsatz.frx");
};

TEST_F(LayoutEngineTest, WritesPdfFilesWithTitleAndSubjectAndTheClause) {
    QtLayoutEngine engine(session, ui, nullptr);
    const std::string pdf = inst.path("liste.pdf");
    engine.writePdf({layout, portiva::LayoutKind::Report, "FOR filiale = '001'"},
                    {pdf, "Ums\xE4tze Filiale 001", "Liste f\xFCr die Zentrale"});
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Umsatzliste"), std::string::npos) << text;
    EXPECT_NE(text.find("Hemd"), std::string::npos);
    EXPECT_NE(text.find("Jacke"), std::string::npos);
    EXPECT_EQ(text.find("Hose"), std::string::npos);
    EXPECT_NE(text.find("Seite 1"), std::string::npos);
    const std::string info = commandOutput("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Title:           Ums\xC3\xA4tze Filiale 001"), std::string::npos) << info;
    // The subject goes into the document's metadata stream.
    const std::string meta = commandOutput("pdfinfo -meta '" + pdf + "'");
    EXPECT_NE(meta.find("Liste f\xC3\xBCr die Zentrale"), std::string::npos) << meta;

    // A layout that is not a layout table reaches the caller as an error.
    inst.writeFile("kaputt.frx", "kein Bericht");
    EXPECT_THROW(engine.writePdf({inst.path("kaputt.frx"), portiva::LayoutKind::Report, ""},
                                 {inst.path("k.pdf"), "", ""}),
                 xbase::Error);
}

TEST_F(LayoutEngineTest, PreviewsAndPrintsThePagesShownAfterThePrinterChoice) {
    const std::string printed = inst.path("gedruckt.pdf");
    int asked = 0;
    QtLayoutEngine engine(session, ui, nullptr, toFile(printed, &asked));
    engine.setInteractive(true);
    QString line;
    bool hadPrint = false;
    engine.previewShown = [&](ReportPreview& preview) {
        line = preview.pageLine();
        for (QToolButton* b : preview.findChildren<QToolButton*>())
            if (b->text() == QString::fromUtf8("Drucken\u2026")) {
                hadPrint = true;
                b->click();
            }
        QTest::keyClick(&preview, Qt::Key_Escape);
    };
    // REST from the second record: what is printed is what was shown, although the run moved
    // the record pointer to the end.
    session.current().goTo(2);
    engine.preview({layout, portiva::LayoutKind::Report, "REST"},
                   {"Berichts-Vorschau", FormSize{491, 297}, true});
    EXPECT_EQ(line, "Seite 1 von 1");
    EXPECT_TRUE(hadPrint);
    EXPECT_EQ(asked, 1);
    const std::string text = pdfText(printed);
    EXPECT_NE(text.find("Hose"), std::string::npos) << text;
    EXPECT_NE(text.find("Jacke"), std::string::npos) << text;
    EXPECT_EQ(text.find("Hemd"), std::string::npos) << text;

    // The extended preview has no print button.
    hadPrint = false;
    engine.preview({layout, portiva::LayoutKind::Report, ""},
                   {"Berichts-Vorschau", std::nullopt, false});
    EXPECT_FALSE(hadPrint);
    EXPECT_EQ(asked, 1);

    // Without a display the preview is not shown.
    engine.setInteractive(false);
    line.clear();
    engine.preview({layout, portiva::LayoutKind::Report, ""},
                   {"Berichts-Vorschau", std::nullopt, true});
    EXPECT_TRUE(line.isEmpty());
    EXPECT_EQ(ui.texts("line"),
              std::vector<std::string>{
                  "Berichts-Vorschau: 1 Seite(n), ohne Bildschirm nicht angezeigt."});
}

TEST_F(LayoutEngineTest, PrintsAfterTheChoiceAndNothingWhenItIsCancelled) {
    const std::string printed = inst.path("direkt.pdf");
    {
        QtLayoutEngine engine(session, ui, nullptr, [](QPrinter&, QWidget*) { return false; });
        engine.print({layout, portiva::LayoutKind::Report, ""});
        EXPECT_FALSE(QFile::exists(QString::fromStdString(printed)));
    }
    QtLayoutEngine engine(session, ui, nullptr, toFile(printed));
    engine.print({layout, portiva::LayoutKind::Report, "NEXT 1"});
    const std::string text = pdfText(printed);
    EXPECT_NE(text.find("Hemd"), std::string::npos) << text;
    EXPECT_EQ(text.find("Hose"), std::string::npos);
}

TEST_F(LayoutEngineTest, AFieldThatFailsIsReportedAndPrintsEmpty) {
    Layout l = emptyReport();
    const std::size_t detail = testing::bandIndex(l, BandType::Detail);
    l.objects.push_back(testing::fieldAt(l, detail, 0, 0, "artikel"));
    l.objects.push_back(testing::fieldAt(l, detail, 0, 30000, "gibtsnicht + 1"));
    writeLayout(session.fileSystem(), inst.path("fehler.frx"), l);
    QtLayoutEngine engine(session, ui, nullptr);
    engine.writePdf({inst.path("fehler.frx"), portiva::LayoutKind::Report, ""},
                    {inst.path("fehler.pdf"), "", ""});
    EXPECT_NE(pdfText(inst.path("fehler.pdf")).find("Jacke"), std::string::npos);
    const auto lines = ui.texts("line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("gibtsnicht"), std::string::npos) << lines[0];
}

TEST_F(LayoutEngineTest, PrintsOnTheDefaultPrinterOfACupsServerWithoutADisplay) {
    plenvo::testing::CupsServer cups;
    if (const auto why = cups.start()) GTEST_SKIP() << why->toStdString();
    QString error;
    ASSERT_TRUE(cups.addPdfPrinter("Berichte_PDF", &error, true)) << error.toStdString();
    // The printing system may have been asked before in this process: it is told the server.
    const QByteArray server = cups.env().value("CUPS_SERVER").toLocal8Bit();
    ::setenv("CUPS_SERVER", server.constData(), 1);
    cupsSetServer(server.constData());
    QtLayoutEngine engine(session, ui, nullptr);  // the offscreen platform: no dialog
    engine.print({layout, portiva::LayoutKind::Report, "FOR filiale = '002'"});
    ASSERT_TRUE(cups.waitForJobs()) << cups.errorLog().toStdString();
    ::unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    const QStringList pdfs = QDir(cups.outDir()).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1) << cups.errorLog().toStdString();
    EXPECT_TRUE(pdfs[0].startsWith("umsatz")) << pdfs[0].toStdString();
    // The printed file's fonts carry no text mapping: its words are read by their glyphs.
    const std::string file = (cups.outDir() + "/" + pdfs[0]).toStdString();
    EXPECT_EQ(testing::pdfPages(file), 1);
    std::vector<std::string> words;
    for (const testing::Word& w : testing::pdfWords(file))
        words.push_back(w.text);
    // "Umsatzliste", "Hose", "002", "Seite", "1": one detail line, the other branch's left out
    // (with them, "Hemd" and "Jacke" and two more branches). The converter may drop the first
    // glyph of the title.
    ASSERT_EQ(words.size(), 5u) << file;
    std::vector<qsizetype> glyphs;
    QString branch;
    for (const std::string& w : words) {
        const QString word = QString::fromStdString(w);
        glyphs.push_back(word.size());
        if (word.size() == 3) branch = word;
    }
    std::sort(glyphs.begin(), glyphs.end());
    EXPECT_EQ(std::vector<qsizetype>(glyphs.begin(), glyphs.begin() + 4),
              (std::vector<qsizetype>{1, 3, 4, 5}));
    EXPECT_GE(glyphs[4], 10);
    ASSERT_EQ(branch.size(), 3);
    EXPECT_TRUE(branch[0] == branch[1] && branch[1] != branch[2]);  // "002"
}

}  // namespace
}  // namespace portiva::report
