// Report output of the program portiva as a process without a display: a transfer module
// calls the output procedures through the runner's expressions over a sales table; the PDF
// module pdfwrite.so in the program folder writes the report into the export folder (read
// with pdftotext and pdfinfo), the extended preview sets up the resource table, and the
// windows that need a display say so instead of waiting.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>

#include "runner/report/layout_writer.h"
#include "runner/report/report_test_support.h"
#include "tests/support/test_installation.h"

namespace portiva {
namespace {

namespace fs = std::filesystem;
using report::testing::commandOutput;
using xbase::Value;

class ReportProgramTest : public ::testing::Test {
  protected:
    ReportProgramTest() {
        for (const char* dir : {"PROGS", "SYS", "DATEN", "REPORTS", "EXPORT", "lock", "xdg"})
            inst.makeDir(dir);
        fs::copy_file(REPORT_MODULE, inst.path("PROGS/kq_imprt.so"));
        xbase::Session s;
        const auto T = [](const char* t) { return Value::character(t); };
        report::testing::makeSales(s, inst.path("DATEN/umsatz.dbf"),
                                   {{T("001"), T("Hemd"), Value::numeric(19.9, 2), T(""), T("")},
                                    {T("002"), T("Hose"), Value::numeric(49.5, 2), T(""), T("")},
                                    {T("001"), T("Jacke"), Value::numeric(99, 2), T(""), T("")}});
        report::Layout l = report::emptyReport();
        const std::size_t header = report::testing::bandIndex(l, report::BandType::PageHeader);
        const std::size_t detail = report::testing::bandIndex(l, report::BandType::Detail);
        l.objects.push_back(report::testing::textAt(l, header, 0, 0, "Umsatzliste"));
        l.objects.push_back(report::testing::fieldAt(l, detail, 0, 0, "artikel"));
        report::writeLayout(s.fileSystem(), inst.path("REPORTS/UMSATZ.FRX"), l);
    }

    void settings(const std::string& text) { inst.writeFile("TILVERO.INI", text); }

    // Runs "portiva IMPORT" and answers its standard error.
    std::string run() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "TALDOR_BASEDIR"})
            env.remove(name);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("PORTIVA_LOCKDIR", QString::fromStdString(inst.path("lock")));
        env.insert("XDG_DATA_HOME", QString::fromStdString(inst.path("xdg")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(BUILD_BIN_DIR "/portiva"),
                {"--base", QString::fromStdString(inst.base()), "IMPORT"});
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.readAllStandardError().toStdString();
    }

    samples::TestInstallation inst;
};

TEST_F(ReportProgramTest, TheModulesReportsGoThroughThePdfModuleAndThePreviews) {
    settings("[GENERAL]\r\nSTATION=Kasse1\r\n[OPTIONS]\r\nPDF_Reports=1\r\n");
    fs::copy_file(BUILD_BIN_DIR "/pdfwrite.so", inst.path("PROGS/PDFWRITE.so"));
    const std::string err = run();
    const std::string pdf = inst.path("EXPORT/UMSATZ.pdf");
    ASSERT_TRUE(fs::exists(pdf)) << err;
    const std::string text = report::testing::pdfText(pdf);
    EXPECT_NE(text.find("Umsatzliste"), std::string::npos) << text;
    EXPECT_NE(text.find("Hemd"), std::string::npos);
    EXPECT_NE(text.find("Jacke"), std::string::npos);
    EXPECT_EQ(text.find("Hose"), std::string::npos);
    EXPECT_NE(commandOutput("pdfinfo '" + pdf + "'").find("Title:           Ums\xC3\xA4tze"),
              std::string::npos);
    EXPECT_NE(commandOutput("pdfinfo -meta '" + pdf + "'").find("Monatsliste der Filialen"),
              std::string::npos);

    for (const char* line : {
             "PORTIVA Zeile: PDF-Datei geschrieben: ",
             "PORTIVA Frage: Umsatzliste: Liste drucken?",
             "PORTIVA Zeile: Berichts-Vorschau: 1 Seite(n), ohne Bildschirm nicht angezeigt.",
             "PORTIVA Zeile: ExtReport = .T.",
             "PORTIVA Zeile: Report: umsatz ,   Alias: UMSATZ: ohne Bildschirm nicht angezeigt.",
         })
        EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
    EXPECT_TRUE(fs::exists(inst.path("SYS/taldorres.dbf")));
    EXPECT_TRUE(fs::exists(inst.path("SYS/taldorres.fpt")));
}

TEST_F(ReportProgramTest, WithoutTheModuleOrTheSettingThereIsNoPdf) {
    struct Case {
        const char* what;
        const char* ini;
        bool module;
    } cases[] = {
        {"setting off", "[OPTIONS]\r\nPDF_Reports=0\r\n", true},
        {"no module", "[OPTIONS]\r\nPDF_Reports=1\r\n", false},
    };
    for (const Case& c : cases) {
        settings(c.ini);
        fs::remove(inst.path("PROGS/PDFWRITE.so"));
        if (c.module) fs::copy_file(BUILD_BIN_DIR "/pdfwrite.so", inst.path("PROGS/PDFWRITE.so"));
        const std::string err = run();
        // PDF_Report itself hands the report to a module that is there; only the question
        // leaves the PDF button out. Without the module nothing is written.
        EXPECT_EQ(fs::exists(inst.path("EXPORT/UMSATZ.pdf")), c.module) << c.what << "\n" << err;
        fs::remove(inst.path("EXPORT/UMSATZ.pdf"));
    }
}

}  // namespace
}  // namespace portiva
