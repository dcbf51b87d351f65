// PrnInstalled against a private CUPS server with a PDF printer, in process and through
// portiva-eval.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QProcess>

#include "runner/util/printers.h"
#include "tests/e2e/designer/cups_server.h"

namespace portiva {
namespace {

// Asks PrnInstalled about printers of a private CUPS server, first by direct calls and then
// through expressions given to portiva-eval, which must print one logical value per line. Both
// ways find the server through CUPS_SERVER, set here for this process and passed in the
// environment of the child. Where the server cannot start, the test is skipped.
TEST(PrinterCupsTest, InstalledPrintersByNameInAnyCase) {
    plenvo::testing::CupsServer cups;
    if (const auto why = cups.start()) GTEST_SKIP() << why->toStdString();
    QString error;
    ASSERT_TRUE(cups.addPdfPrinter("Etiketten_PDF", &error)) << error.toStdString();
    const QByteArray server = cups.env().value("CUPS_SERVER").toLocal8Bit();
    ::setenv("CUPS_SERVER", server.constData(), 1);
    // Case and surrounding blanks do not matter, but the whole name must match: neither the
    // shorter "Etiketten" nor the longer "Etiketten_PDF2" counts as installed.
    const struct {
        const char* name;
        bool installed;
    } cases[] = {
        {"Etiketten_PDF", true}, {"  etiketten_pdf ", true}, {"ETIKETTEN_PDF", true},
        {"Etiketten", false},    {"Etiketten_PDF2", false},  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrnInstalled(c.name), c.installed) << c.name;

    QProcess eval;
    eval.setProcessEnvironment(cups.env());
    eval.start(QStringLiteral(BUILD_BIN_DIR "/portiva-eval"),
               {"--base", "/tmp", "PrnInstalled('etiketten_pdf')", "PrnInstalled('Kasse')"});
    ASSERT_TRUE(eval.waitForFinished(60000));
    EXPECT_EQ(eval.readAllStandardOutput().toStdString(), ".T.\n.F.\n")
        << eval.readAllStandardError().toStdString();
    ::unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace portiva
