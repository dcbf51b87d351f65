/*
 * Runs IniAccess against real files in a temporary folder and compares both the values returned
 * and the exact bytes left behind. The tests write a small settings file, or start without one,
 * call the operations and read the file back raw, so that a change to a neighbouring line, a line
 * end or a blank shows up. Reading, cutting and splitting come first, then writing and its
 * refusals, and finally the relocation of a line in place.
 */
#include "runner/util/ini_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "runner/util/atomic_file.h"

namespace portiva {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so each one gets its own folder and no
// settings file exists until the test writes one.
class IniTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/portiva-ini-XXXXXX";
        dir_ = mkdtemp(pattern);
        path_ = dir_ + "/TILVERO.INI";
    }
    // Runs after a failed ASSERT too, so the folder does not stay behind.
    void TearDown() override { fs::remove_all(dir_); }

    // The temporary stream closes at the end of the statement, so the bytes have reached the file
    // before the next call reads it.
    void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    // The marker keeps a missing file distinct from an empty one in comparisons.
    std::string read() const { return readWholeFile(path_).value_or("<missing>"); }

    std::string dir_;
    std::string path_;
};

// The table sets the two readers side by side: both lose a matching pair of outer quotes, but only
// Get_IniVal drops the leading blanks inside them. A quote without its partner stays.
TEST_F(IniTest, ReadsValuesByTheProfileRules) {
    write(
        "[General]\r\n"
        "Station =   KASSE 1  \r\n"
        "quoted=\"  in quotes  \"\r\n"
        "single='x'\r\n"
        "half=\"open\r\n"
        "Bracket=  <  blanks kept  >  \r\n"
        "TwoClose=<a>b>\r\n"
        "Empty=\r\n"
        "[Other]\r\n"
        "Station=OTHER\r\n");
    IniAccess ini(path_);
    struct Case {
        const char* key;
        const char* val;   // Get_IniVal with default "DEF"
        const char* text;  // Get_Ini_Text with default "DEF"
    } cases[] = {
        {"STATION", "KASSE 1", "KASSE 1"},
        {"quoted", "in quotes", "  in quotes"},
        {"single", "x", "x"},
        {"half", "\"open", "\"open"},
        {"bracket", "<  blanks kept  >", "  blanks kept  "},
        {"twoclose", "<a>b>", "<a>b>"},
        {"empty", "DEF", "DEF"},
        {"missing", "DEF", "DEF"},
    };
    for (const Case& c : cases) {
        // The blanks around this default show that it is trimmed as a stored value is.
        EXPECT_EQ(ini.Get_IniVal("general", c.key, " DEF "), c.val) << c.key;
        EXPECT_EQ(ini.Get_Ini_Text("GENERAL", c.key, "DEF"), c.text) << c.key;
    }
    EXPECT_EQ(ini.Get_IniVal("OTHER", "station"), "OTHER");
    // A default for a missing key is unwrapped from its angle brackets like a stored text.
    EXPECT_EQ(ini.Get_Ini_Text("General", "missing", "< kept >"), " kept ");
    EXPECT_EQ(ini.Get_IniVal("Nowhere", "Station", "D"), "D");
    EXPECT_EQ(IniAccess(dir_ + "/none.ini").Get_IniVal("General", "Station", "D"), "D");
}

TEST_F(IniTest, CutsLongValuesToTheBufferSizes) {
    const std::string longValue(400, 'x');
    write("[A]\r\nK=" + longValue + "\r\n");
    IniAccess ini(path_);
    EXPECT_EQ(ini.Get_IniVal("A", "K").size(), IniAccess::kValueLimit);
    EXPECT_EQ(ini.Get_Ini_Text("A", "K").size(), IniAccess::kTextLimit);
}

// The same file is read under both settings. "12.5" works with either, because the point is
// converted first; "12,5" under "." ends at the comma and gives 12.
TEST_F(IniTest, ReadsNumbersWithTheCurrentDecimalPoint) {
    write("[N]\r\nPoint=12.5\r\nComma=12,5\r\nEmpty=\r\nText=abc\r\n");
    const IniAccess dot(path_, '.');
    const IniAccess comma(path_, ',');
    EXPECT_DOUBLE_EQ(comma.Get_Ini_Number("N", "Point", 0), 12.5);
    EXPECT_DOUBLE_EQ(dot.Get_Ini_Number("N", "Point", 0), 12.5);
    EXPECT_DOUBLE_EQ(comma.Get_Ini_Number("N", "Comma", 0), 12.5);
    EXPECT_DOUBLE_EQ(dot.Get_Ini_Number("N", "Comma", 0), 12);
    // A missing key gives the default rounded to the decimals; an empty value the default itself.
    EXPECT_DOUBLE_EQ(comma.Get_Ini_Number("N", "Missing", 2.5), 3);
    EXPECT_DOUBLE_EQ(comma.Get_Ini_Number("N", "Missing", 2.345, 2), 2.35);
    EXPECT_DOUBLE_EQ(dot.Get_Ini_Number("N", "Empty", 2.5), 2.5);
    // Text without a number gives 0, not the default, since the value is present and not empty.
    EXPECT_DOUBLE_EQ(dot.Get_Ini_Number("N", "Text", 9), 0);
}

TEST_F(IniTest, ListsTheKeysOfASection) {
    write("[S]\r\nOne=1\r\n; note\r\nTwo = 2\r\n\r\n[Empty]\r\n[T]\r\nx=1\r\n");
    IniAccess ini(path_);
    // The explicit length is needed: without it the string would end at the first NUL. The 8 bytes
    // are two names of three letters with one NUL each; the note line is not listed.
    EXPECT_EQ(ini.Get_Ini_Keys("s"), std::string("One\0Two\0", 8));
    EXPECT_EQ(ini.Get_Ini_Keys("Empty"), "#empty#");
    EXPECT_EQ(ini.Get_Ini_Keys("None", "-"), "-");
}

// The variables start with values that differ from the expected ones wherever a field is to be
// assigned, so a skipped assignment would be noticed.
TEST_F(IniTest, SplitsMultiValueLinesByTheTypeOfEachVariable) {
    write(
        "[Net]\r\n"
        "Share=\"\\\\srv\\a,b\", 7 ,J\r\n"
        "Lead=,second\r\n"
        "Single='x, y',N,2.5\r\n"
        "Flags=T,y,0,1\r\n"
        "Empty=\r\n");
    IniAccess ini(path_);
    std::vector<IniField> v{std::string("old"), 0.0, false};
    ASSERT_TRUE(ini.Get_Multi_Ini("NET", "Share", v));
    // The comma inside the quotes belongs to the field; the split happens at the one after the
    // closing quote.
    EXPECT_EQ(std::get<std::string>(v[0]), "\\\\srv\\a,b");
    EXPECT_EQ(std::get<double>(v[1]), 7);
    EXPECT_TRUE(std::get<bool>(v[2]));

    // The line begins with a comma, so its first field is empty and "keep" must survive, while the
    // second variable is filled.
    std::vector<IniField> lead{std::string("keep"), std::string("")};
    ASSERT_TRUE(ini.Get_Multi_Ini("Net", "Lead", lead));
    EXPECT_EQ(std::get<std::string>(lead[0]), "keep");
    EXPECT_EQ(std::get<std::string>(lead[1]), "second");

    std::vector<IniField> single{std::string(), true, 0.0};
    ASSERT_TRUE(ini.Get_Multi_Ini("Net", "Single", single));
    EXPECT_EQ(std::get<std::string>(single[0]), "x, y");
    EXPECT_FALSE(std::get<bool>(single[1]));
    EXPECT_EQ(std::get<double>(single[2]), 2.5);

    // Logical fields: only upper-case 1 T Y J mean true.
    std::vector<IniField> flags{false, false, true, false};
    ASSERT_TRUE(ini.Get_Multi_Ini("Net", "Flags", flags));
    EXPECT_EQ(flags, (std::vector<IniField>{true, false, false, true}));

    // Each refused call must leave the variable as it was: empty value, missing key, empty section
    // name and no variables at all.
    std::vector<IniField> untouched{std::string("u")};
    EXPECT_FALSE(ini.Get_Multi_Ini("Net", "Empty", untouched));
    EXPECT_FALSE(ini.Get_Multi_Ini("Net", "Missing", untouched));
    EXPECT_FALSE(ini.Get_Multi_Ini("", "Share", untouched));
    EXPECT_FALSE(ini.Get_Multi_Ini("Net", "Share", {}));
    EXPECT_EQ(std::get<std::string>(untouched[0]), "u");
}

TEST_F(IniTest, WritesValuesAndKeepsEveryOtherByte) {
    // A file from Windows: CR LF, umlauts in Windows-1252, a comment, no line end at the end.
    const std::string before =
        "; Kasse M\xFC"
        "nchen\r\n[General]\r\nStation = ALT\r\n";
    // The literals are split after the escapes because a following "f" or "e" is a hexadecimal
    // digit and would be read as part of the escape.
    const std::string after =
        "\r\n[Pr\xE4"
        "fix]\r\nName=Gr\xF6\xDF"
        "e";
    write(before + after);
    IniAccess ini(path_);
    // The names match in either case, and the line keeps its own spelling and the blanks around
    // "=".
    ASSERT_TRUE(ini.Set_IniVal("GENERAL", "station", "NEU"));
    EXPECT_EQ(read(),
              "; Kasse M\xFC"
              "nchen\r\n[General]\r\nStation = NEU\r\n" +
                  after);

    // The capital \xC4 must find the section written with \xE4, so letters beyond ASCII are
    // compared without case too. The last line had no line end; one has to be added before the new
    // key.
    ASSERT_TRUE(
        ini.Set_IniVal("Pr\xC4"
                       "fix",
                       "Neu", "1"));
    EXPECT_EQ(read(),
              "; Kasse M\xFC"
              "nchen\r\n[General]\r\nStation = NEU\r\n\r\n[Pr\xE4"
              "fix]\r\n"
              "Name=Gr\xF6\xDF"
              "e\r\nNeu=1\r\n");
    // A new section goes to the end after a blank line. The blanks around the value are stored and
    // disappear only when Get_IniVal trims it.
    ASSERT_TRUE(ini.Set_IniVal("Added", "Key", " v "));
    EXPECT_EQ(ini.Get_IniVal("added", "KEY"), "v");
    EXPECT_TRUE(read().ends_with("Neu=1\r\n\r\n[Added]\r\nKey= v \r\n")) << read();
}

// The blank line separates the sections, so the new key belongs directly below x=1.
TEST_F(IniTest, AddsKeysBeforeTheBlankLinesOfTheirSection) {
    write("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    ASSERT_TRUE(IniAccess(path_).Set_IniVal("A", "z", "3"));
    EXPECT_EQ(read(), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");
}

// The first call creates the file, the others add to it. Halves round away from zero: -2.5 becomes
// -3 and 2.5 becomes 3.
TEST_F(IniTest, CreatesAMissingFile) {
    IniAccess ini(path_);
    ASSERT_TRUE(ini.Set_Ini_Number("Prices", "Round", 3.14159, 2));
    ASSERT_TRUE(ini.Set_Ini_Number("Prices", "Whole", 3.14159));
    ASSERT_TRUE(ini.Set_Ini_Number("Prices", "Neg", -2.5));
    ASSERT_TRUE(ini.Set_Ini_Number("Prices", "Odd", 2.5, -1));  // no decimals below none
    EXPECT_EQ(read(), "[Prices]\r\nRound=3.14\r\nWhole=3\r\nNeg=-3\r\nOdd=3\r\n");
}

TEST_F(IniTest, RefusesWritesThatWouldBreakOtherLines) {
    write("[A]\r\nx=1\r\n");
    IniAccess ini(path_);
    // Written as it stands, this value would end its line and open a section [B] with a key of its
    // own.
    EXPECT_FALSE(ini.Set_IniVal("A", "x", "1\r\n[B]\r\ny=2"));
    EXPECT_FALSE(ini.Set_IniVal("A", "k=v", "1"));
    EXPECT_FALSE(ini.Set_IniVal("A]", "k", "1"));
    EXPECT_FALSE(ini.Set_IniVal("", "k", "1"));
    EXPECT_EQ(read(), "[A]\r\nx=1\r\n");
}

// The settings path is a link here. The new content must arrive in the file behind it, with the
// link still in place and the mode still 0640.
TEST_F(IniTest, ReplacesTheFileKeepingItsModeAndLinks) {
    const std::string real = dir_ + "/real.ini";
    std::ofstream(real, std::ios::binary) << "[A]\r\nx=1\r\n";
    chmod(real.c_str(), 0640);
    fs::create_symlink(real, path_);
    ASSERT_TRUE(IniAccess(path_).Set_IniVal("A", "x", "2"));
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(readWholeFile(real).value(), "[A]\r\nx=2\r\n");
    struct stat st {};
    stat(real.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// Numbers from 10000 keep each name at 8 letters, 9 bytes with its NUL. 2000 names make 18000
// bytes, so the limit of 16383 falls after 1820 whole names and 3 letters of the next.
TEST_F(IniTest, CutsTheKeyListToItsBuffer) {
    std::string file = "[Many]\r\n";
    for (int i = 0; i < 2000; ++i)
        file += "Key" + std::to_string(10000 + i) + "=1\r\n";
    write(file);
    const std::string keys = IniAccess(path_).Get_Ini_Keys("Many");
    EXPECT_EQ(keys.size(), IniAccess::kKeyListLimit);
    EXPECT_TRUE(keys.starts_with(std::string("Key10000\0Key10001\0", 18)));
}

TEST_F(IniTest, LeavesAReadOnlyFileAlone) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes every file";
    write("[A]\r\nx=1\r\n");
    // The folder remains writable, so a plain rename over the file would succeed; the refusal has
    // to respect the mode of the file itself. Relocate_Ini_Line already fails when it opens the
    // file for writing.
    chmod(path_.c_str(), 0444);
    IniAccess ini(path_);
    EXPECT_FALSE(ini.Set_IniVal("A", "x", "2"));
    EXPECT_FALSE(ini.Relocate_Ini_Line("A", "x"));
    EXPECT_EQ(read(), "[A]\r\nx=1\r\n");
}

TEST_F(IniTest, NeverReplacesAFileItCannotRead) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    write("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    // Write permission without read permission: the file exists but its content is unknown, and a
    // write based on an empty document would lose y=2.
    chmod(path_.c_str(), 0200);
    EXPECT_FALSE(IniAccess(path_).Set_IniVal("A", "x", "2"));
    // Reading is allowed again so that the comparison below can see the content.
    chmod(path_.c_str(), 0600);
    EXPECT_EQ(read(), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
}

TEST_F(IniTest, WritesMultiValueLines) {
    IniAccess ini(path_);
    const std::vector<IniField> values{std::string("\\\\srv\\share"), true, 2.5, std::monostate{}};
    ASSERT_TRUE(ini.Set_Multi_Ini("Net", "Map", values));
    // The std::monostate at the end leaves an empty field, hence the closing comma.
    EXPECT_EQ(ini.Get_IniVal("Net", "Map"), "\\\\srv\\share,1,2.5,");
    EXPECT_FALSE(ini.Set_Multi_Ini("", "Map", values));
    EXPECT_FALSE(ini.Set_Multi_Ini("Net", " ", values));
}

TEST_F(IniTest, RelocatesALineInPlace) {
    const std::string file =
        "[General]\r\nStation=K1\r\n[Old]\r\nOther=1\r\n Spaced=2\r\nMove = some value \r\n"
        "Last=3\r\n";
    write(file);
    IniAccess ini(path_);
    EXPECT_FALSE(ini.Relocate_Ini_Line("Old", "Station"));  // only in another section
    EXPECT_FALSE(ini.Relocate_Ini_Line("Old", "Spaced"));   // blank before the key name
    EXPECT_FALSE(ini.Relocate_Ini_Line("Old", "Mov"));      // a prefix of a key is not the key
    EXPECT_EQ(read(), file);

    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    ASSERT_TRUE(ini.Relocate_Ini_Line("old", "MOVE"));
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // overwritten in place, not replaced
    std::string blanked = file;
    // The 18 bytes are the whole line "Move = some value " with its last blank; the CR LF after it
    // stays, so the size does not change.
    blanked.replace(blanked.find("Move"), 18, 18, ' ');
    EXPECT_EQ(read(), blanked);
    EXPECT_EQ(read().size(), file.size());

    // With new names the value is stored again after the blanking. The old key then reads as
    // missing, which shows that the line of blanks is not taken for an entry.
    ASSERT_TRUE(ini.Relocate_Ini_Line("Old", "Last", "New", "Moved"));
    EXPECT_EQ(ini.Get_IniVal("New", "Moved"), "3");
    EXPECT_EQ(ini.Get_IniVal("Old", "Last", "gone"), "gone");
    // The file is opened without being created, so a missing one gives false.
    EXPECT_FALSE(IniAccess(dir_ + "/none.ini").Relocate_Ini_Line("Old", "Other"));
}

}  // namespace
}  // namespace portiva
