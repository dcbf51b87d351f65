// Settings files written by the runner, read by an independent reader (Python's configparser),
// and a settings file from Windows changed in one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runner/util/atomic_file.h"
#include "runner/util/ini_access.h"
#include "runner/util/program_run.h"

namespace portiva {
namespace {

namespace fs = std::filesystem;

// Writes settings through IniAccess and checks the resulting file from outside, so a mistake
// shared by its writing and its reading side would still show. One test compares the whole file as
// configparser sees it; the other compares raw bytes before and after a single change. Each test
// works in a fresh temporary folder, which TearDown removes with everything in it. `dir_` ends in
// a slash, so file names are appended to it directly.
class IniPeerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/portiva-inipeer-XXXXXX";
        dir_ = std::string(mkdtemp(pattern)) + "/";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Every section and key of the file as configparser reads it: "section|key=value" lines,
    // values in Windows-1252 as bytes.
    std::string configparserDump(const std::string& path) {
        // Without python3 the dump is a text that matches no expectation, so the tests fail
        // instead of passing unchecked.
        const auto python = findProgram("python3");
        if (!python) return "<no python3>";
        // `strict=False` accepts repeated sections and keys, `optionxform = str` keeps the case of
        // the keys, which configparser would otherwise lower, and writing to `stdout.buffer` keeps
        // the locale from re-encoding the Windows-1252 bytes.
        const std::string script =
            "import configparser, sys\n"
            "c = configparser.RawConfigParser(strict=False)\n"
            "c.optionxform = str\n"
            "c.read(sys.argv[1], encoding='cp1252')\n"
            "out = sys.stdout.buffer\n"
            "for s in c.sections():\n"
            "    for k, v in c.items(s):\n"
            "        out.write(('%s|%s=%s\\n' % (s, k, v)).encode('cp1252'))\n";
        return runProgram({*python, "-c", script, path}, {}, 30000).value_or("<failed>");
    }

    std::string dir_;
};

TEST_F(IniPeerTest, WrittenFilesReadBackWithTheSameValues) {
    const std::string path = dir_ + "TILVERO.INI";
    IniAccess ini(path);
    ASSERT_TRUE(ini.Set_IniVal("GENERAL", "STATION", "KASSE 7"));
    ASSERT_TRUE(ini.Set_Ini_Number("GENERAL", "CASHPOINT", 7));
    // Rounded on writing: 1.95583 with 3 decimals is stored as 1.956, and reading it back gives
    // 1.956, not the original number.
    ASSERT_TRUE(ini.Set_Ini_Number("Prices", "Rate", 1.95583, 3));
    // The literal is split because a hex escape takes every hex digit that follows: `\xDF`
    // directly before `e` would be read as `\xDFe`.
    ASSERT_TRUE(ini.Set_IniVal("Filiale", "Name",
                               "Gr\xF6\xDF"
                               "e & S\xF6hne"));
    ASSERT_TRUE(ini.Set_IniVal("GENERAL", "Currency", "EUR"));
    // The items are joined by commas, each by its type: `true` becomes 1 and 2.5 stays 2.5.
    const std::vector<IniField> net{std::string("\\\\srv\\daten"), std::string("kasse"), true, 2.5};
    ASSERT_TRUE(ini.Set_Multi_Ini("Net", "Map", net));
    ASSERT_TRUE(ini.Set_IniVal("GENERAL", "STATION", "KASSE 8"));
    EXPECT_EQ(configparserDump(path),
              "GENERAL|STATION=KASSE 8\n"
              "GENERAL|CASHPOINT=7\n"
              "GENERAL|Currency=EUR\n"
              "Prices|Rate=1.956\n"
              "Filiale|Name=Gr\xF6\xDF"
              "e & S\xF6hne\n"
              "Net|Map=\\\\srv\\daten,kasse,1,2.5\n");
    // And our own reader agrees.
    EXPECT_EQ(ini.Get_IniVal("general", "station"), "KASSE 8");
    EXPECT_EQ(ini.Get_Ini_Number("Prices", "Rate", 0, 3), 1.956);
}

TEST_F(IniPeerTest, AFileFromWindowsKeepsItsBytesOutsideTheChangedLine) {
    const std::string path = dir_ + "TILVERO.INI";
    fs::copy_file(TESTDATA_DIR "/TILVERO.INI", path);
    const std::string before = readWholeFile(path).value();
    IniAccess ini(path);
    EXPECT_EQ(ini.Get_IniVal("Filiale",
                             "Stra\xDF"
                             "e"),
              "Hauptstra\xDF"
              "e 5");
    EXPECT_EQ(ini.Get_IniVal("FILIALE", "Preis"), "12.50 \x80");

    // Section and key are given in another case than the file has. The line must be found all the
    // same and keep its own spelling, STATION.
    ASSERT_TRUE(ini.Set_IniVal("General", "Station", "KASSE02"));
    const std::string after = readWholeFile(path).value();
    const std::string oldLine = "STATION=KASSE01\r\n";
    const std::string newLine = "STATION=KASSE02\r\n";
    // The searched line includes its CR LF, so the comparison below also proves that the changed
    // line keeps its Windows line end.
    const auto at = before.find(oldLine);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(after, before.substr(0, at) + newLine + before.substr(at + oldLine.size()));

    // The key can no longer be read under its section, so the default "-" comes back, yet the file
    // keeps its size: the line is moved, not deleted.
    ASSERT_TRUE(ini.Relocate_Ini_Line("DIRECTORIES", "DATA"));
    const std::string relocated = readWholeFile(path).value();
    EXPECT_EQ(relocated.size(), after.size());
    EXPECT_EQ(ini.Get_IniVal("DIRECTORIES", "DATA", "-"), "-");
    EXPECT_NE(configparserDump(path).find("Filiale|Stra\xDF"
                                          "e=Hauptstra\xDF"
                                          "e 5\n"),
              std::string::npos);
}

}  // namespace
}  // namespace portiva
