/*
 * Runs plenvo-cli as a child process and judges it by its exit code, its output and the files it
 * leaves. Templates come from the program's own sample command and then go to dump, render or
 * print, so a failing sample stops a test at its first assertion. Each test works in a temporary
 * directory that is removed at its end. A program that crashes gives exit code -1, which no test
 * expects. The last test also needs pdftoppm and zbarimg.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "cli_run.h"

namespace plenvo {
namespace {

using testing::runProgram;

TEST(PlenvoCli, SampleThenDumpShowsTheSettingsRecordsFirst) {
    QTemporaryDir dir;
    const QString file = dir.filePath("demo.plv");
    ASSERT_EQ(runProgram("plenvo-cli", {"sample", file}).exitCode, 0);

    const auto text = runProgram("plenvo-cli", {"dump", file});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains("  1: action=97 sizex="));
    // The two escaped bytes are the UTF-8 form of ä: the dump has to write the text as UTF-8.
    EXPECT_TRUE(text.out.contains("text=\"Zedor M\xC3\xA4rkte\""));

    const auto json = runProgram("plenvo-cli", {"dump", file, "--json"});
    ASSERT_EQ(json.exitCode, 0);
    const QJsonObject doc = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(doc["columns"].toArray().size(), 19);
    const QJsonArray rows = doc["rows"].toArray();
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows[0].toObject()["action"].toInt(), 97);
    EXPECT_EQ(rows[1].toObject()["action"].toInt(), 98);
    EXPECT_EQ(rows[2].toObject()["action"].toInt(), 99);
    EXPECT_FALSE(rows[0].toObject().contains("version"));
}

TEST(PlenvoCli, SampleLeavesAnExistingFileAloneUnlessForced) {
    QTemporaryDir dir;
    const QString file = dir.filePath("VORHANDEN.PLV");
    {
        // The block closes the file, and so writes its content to disk, before the program looks
        // at it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("meine Vorlage");
    }
    const auto refused = runProgram("plenvo-cli", {"sample", file});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("--force")) << refused.err.toStdString();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "meine Vorlage");
    kept.close();

    // That dump can load the file afterwards shows that --force replaced the foreign content with
    // a real template.
    ASSERT_EQ(runProgram("plenvo-cli", {"sample", file, "--force"}).exitCode, 0);
    EXPECT_EQ(runProgram("plenvo-cli", {"dump", file}).exitCode, 0);
}

TEST(PlenvoCli, ExitCodesTellBadArgumentsFromFilesThatDoNotLoad) {
    QTemporaryDir dir;
    // Exit code 1 means a file that does not load, 2 arguments that are wrong. An empty stderrHas
    // is contained in any output, so the help cases check the exit code only.
    struct Case {
        QStringList args;
        int exitCode;
        const char* stderrHas;
    } cases[] = {
        {{"dump", dir.filePath("fehlt.plv")}, 1, " kann nicht geladen werden."},
        {{"dump"}, 2, "plenvo-cli:"},
        {{"dump", "a.plv", "--gibts-nicht"}, 2, "unbekannte Option"},
        {{"frobnicate"}, 2, "unbekannter Befehl"},
        {{"--help"}, 0, ""},
        {{"dump", "--help"}, 0, ""},
    };
    for (const auto& c : cases) {
        const auto r = runProgram("plenvo-cli", c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.stderrHas)) << r.err.toStdString();
    }
}

// The second demo label, rendered and printed into a PDF file: its QR code and GS1-128 read back
// by zbarimg from the image and from the printed page (FNC1 after the date ends no field).
TEST(PlenvoCli, TheSecondDemoLabelsCodesReadBackRenderedAndPrinted) {
    QTemporaryDir dir;
    const QString file = dir.filePath("codes.plv");
    ASSERT_EQ(runProgram("plenvo-cli", {"sample", file, "--codes"}).exitCode, 0);
    const QString png = dir.filePath("codes.png"), pdf = dir.filePath("codes.pdf");
    ASSERT_EQ(runProgram("plenvo-cli", {"render", file, "--out", png}).exitCode, 0);
    const auto printed = runProgram("plenvo-cli", {"print", file, "--out", pdf});
    ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    QProcess raster;
    raster.start("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, dir.filePath("seite")});
    ASSERT_TRUE(raster.waitForFinished(60000));
    // The GS1-128 reads as 01 with its 14 digits, then 15 with the date 271231. The list is in
    // sorted order, as the comparison needs.
    const QStringList expected = {"CODE-128:010400638133393115271231",
                                  "QR-Code:https://zedor.example/artikel"};
    for (const QString& image : {png, dir.filePath("seite.png")}) {
        QProcess zbar;
        zbar.start("zbarimg", {"-q", image});
        ASSERT_TRUE(zbar.waitForFinished(60000));
        QStringList found =
            QString::fromUtf8(zbar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // A code that zbarimg reports more than once in an image counts once.
        found.removeDuplicates();
        found.sort();
        EXPECT_EQ(found, expected) << image.toStdString();
    }
}

}  // namespace
}  // namespace plenvo
