// portiva-eval against a small installation folder.
#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <filesystem>
#include <fstream>

#include "runner/util/atomic_file.h"

namespace portiva {
namespace {

namespace fs = std::filesystem;

// These tests run the evaluator as a child process on a throwaway folder that holds one INI file,
// and compare its exit code, output and error text. Every test goes through the same two helpers,
// one of which puts the base folder in front of the arguments. The folder is made anew for each
// test, so a test may rewrite the INI file without touching the others.
struct ToolRun {
    // Stands for a run without a normal exit, so it cannot be mistaken for the program's own codes
    // 0, 1 and 2.
    int exitCode = -1;
    std::string out;
    std::string err;
};

class EvalToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/portiva-evaltool-XXXXXX";
        base_ = std::string(mkdtemp(pattern)) + "/";
        // The station name holds ü as the single byte FC. The literal is split after it because
        // the following d would otherwise be read as another hex digit.
        std::ofstream(base_ + "TILVERO.INI", std::ios::binary)
            << "[GENERAL]\r\nSTATION=Kasse S\xFC"
               "d\r\nCASHPOINT=4\r\n"
               "[DIRECTORIES]\r\nDATA=Daten\\Nord\r\n";
    }
    void TearDown() override { fs::remove_all(base_); }

    ToolRun eval(QStringList args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL outranks LANG and the other LC_ variables, so the locale of whoever runs the
        // tests does not reach the program.
        env.insert("LC_ALL", "de_DE.UTF-8");
        env.remove("TALDOR_BASEDIR");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(BUILD_BIN_DIR "/portiva-eval"), args);
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
    }
    // Options may follow as well as expressions, which the last usage check relies on when it
    // passes --set.
    ToolRun evalHere(QStringList expressions) {
        return eval(QStringList{"--base", QString::fromStdString(base_)} + expressions);
    }

    std::string base_;
};

TEST_F(EvalToolTest, ValuesFromTheInstallation) {
    const ToolRun r = evalHere({
        "Get_IniVal(\"GENERAL\", \"STATION\", \"X\")",
        "statstr",
        "datdir",
        "DateString({^2014-03-05}, \"YYDDD\")",
        "DTOC4(MakeDate(2014, 3, 5))",
        "{^2014-03-05}",
        "CRC_32(\"123456789\")",
        "Num2Str(-1.5, 6, 1)",
        "WoD({^2021-01-01}) = 53",
        "1/4",
        "XCDOW({^2021-01-01})",
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // One line per expression, in the order given. The byte FC comes out as UTF-8 C3 BC, and the
    // backslash in the data folder as a slash with one added at the end. 14064 is year 14 and day
    // 31 + 28 + 5 = 64; -001.5 fills the width of six with zeros after the sign; 1 January 2021, a
    // Friday, still belongs to ISO week 53.
    EXPECT_EQ(r.out,
              "Kasse S\xC3\xBC"
              "d\n"
              "04\n" +
                  base_ +
                  "Daten/Nord/\n"
                  "14064\n"
                  "05.03.2014\n"
                  "05.03.2014\n"
                  "3421780262\n"
                  "-001.5\n"
                  ".T.\n"
                  "0,25\n"
                  "Freitag\n");
}

TEST_F(EvalToolTest, SetGivesGlobalsTheirType) {
    // The value decides the type: A12 stays text, while 12 becomes a number that Num2Str can pad
    // to 012. Müller is seven bytes in UTF-8, yet LEN gives 6, so it counts characters.
    const ToolRun r = eval({"--base", QString::fromStdString(base_), "--set", "vonwar=A12", "--set",
                            "cashpointnr=12", "--set", "kunde=M\xC3\xBCller", "vonwar",
                            "Num2Str(cashpointnr, 3)", "kunde + \"!\"", "LEN(kunde)"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "A12\n012\nM\xC3\xBCller!\n6\n");
}

TEST_F(EvalToolTest, ErrorsAndUsage) {
    // The first result is still printed, and evaluation stops at the failing second expression, so
    // the third leaves no output.
    ToolRun r = evalHere({"\"ok\"", "Num2Str(\"x\")", "\"never\""});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "ok\n");
    EXPECT_TRUE(r.err.starts_with("Fehler 9: ")) << r.err;
    // The text has three characters; position 4 is the place just behind it, where the operand was
    // expected.
    r = evalHere({"1 +"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Fehler 10: Syntaxfehler an Position 4: Ausdruck unvollst\xC3\xA4ndig\n");
    r = eval({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Aufruf: portiva-eval"), std::string::npos);
    // From here on exit code 2 marks a faulty call, as against 1 for an expression that fails.
    EXPECT_EQ(eval({}).exitCode, 2);
    EXPECT_EQ(eval({"--base"}).exitCode, 2);
    EXPECT_EQ(eval({"--frob", "1"}).exitCode, 2);
    r = eval({"--base", QString::fromStdString(base_ + "missing"), "1"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Basisverzeichnis nicht gefunden"), std::string::npos);
    r = evalHere({"--set", "cashpointnr=1", "--set", "noequals", "1"});
    EXPECT_EQ(r.exitCode, 2);
}

TEST_F(EvalToolTest, ReadingChangesNothingInTheInstallation) {
    const std::string before = readWholeFile(base_ + "TILVERO.INI").value();
    // The zero character follows every key, the last one too. Comparing inside the expression
    // keeps zero bytes out of the output.
    EXPECT_EQ(evalHere({"Get_Ini_Keys(\"GENERAL\") == \"STATION\" + CHR(0) + \"CASHPOINT\" + "
                        "CHR(0)"})
                  .out,
              ".T.\n");
    EXPECT_EQ(readWholeFile(base_ + "TILVERO.INI").value(), before);
    // The INI file alone may remain; a lock, temporary or table file left by the run would raise
    // the count.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(base_))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(EvalToolTest, SystemServicesAreReachable) {
    fs::create_directories(base_ + "work");
    // Replaces the INI file from SetUp. The temporary stream closes at the end of the statement,
    // so the file is complete before the program starts.
    std::ofstream(base_ + "TILVERO.INI", std::ios::binary)
        << "[DRIVES]\r\nW=" << base_ << "work\r\n";
    // The order matters: the first call writes ort.txt, which ChkFile then finds under its
    // upper-case name. The shell's exit code 3 is the call's result, while -1 stands for a program
    // that does not exist and for a drive without an entry. An unset variable stays as written.
    const ToolRun r = evalHere({
        "LaunchApp('sh -c \"pwd > ort.txt; exit 3\"', 'W:\\')",
        "LaunchApp('portiva-gibt-es-nicht')",
        "CheckDrive('W') > 0",  // the type of whatever holds the temporary folder
        "CheckDrive('Q')",
        "ChkFile('W:\\ORT.TXT')",
        "ExpEnvString('%PORTIVA_PROBE%')",
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "3\n-1\n.T.\n-1\n.T.\n%PORTIVA_PROBE%\n");
    EXPECT_EQ(readWholeFile(base_ + "work/ort.txt"), base_ + "work\n");
}

}  // namespace
}  // namespace portiva
