/*
 * Checks the key files from both sides: through the public methods and through the bytes and paths
 * on disk. Each test gets a fresh fixture whose registry folder lies inside a fake system root.
 * The tests cover round trips of both value types, refused arguments, files that do not parse, and
 * a file with foreign spelling and line ends.
 */
#include "runner/util/registry_keys.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runner/util/atomic_file.h"
#include "runner/util/byte_text.h"
#include "runner/util/fake_system.h"

namespace portiva {
namespace {

using xbase::Value;

Value T(std::string_view s) {
    return Value::character(s);
}
Value N(double n) {
    return Value::numeric(n);
}

class RegistryKeysTest : public ::testing::Test {
  protected:
    // The order of the members counts: the folder is derived from sys_, and keys_ from the folder.
    testing::FakeSystem sys_;
    std::string folder_ = sys_.path("/etc/taldorsys");
    RegistryKeys keys_{folder_};
};

TEST_F(RegistryKeysTest, ValuesRoundTripWithTheirTypes) {
    // The literals with \xFC are split because the "d" after it is a hexadecimal digit and would
    // be drawn into the escape. The rows include line breaks, a section-like text and names that
    // need escaping; -1 comes back as 4294967295.
    const struct {
        const char* name;
        Value value;
        RegistryValue read;
    } cases[] = {
        {"Station",
         T("Kasse S\xFC"
           "d"),
         std::string("Kasse S\xFC"
                     "d")},
        {"Pfad", T("C:\\TALDOR\\DATEN"), std::string("C:\\TALDOR\\DATEN")},
        {"Zeilen", T("a=b\r\n[x]\x01"), std::string("a=b\r\n[x]\x01")},
        {"Leer", T(""), std::string()},
        {"Zahl", N(42), std::uint32_t{42}},
        {"Gross", N(4294967295.0), std::uint32_t{4294967295u}},
        {"Minus", N(-1), std::uint32_t{4294967295u}},
        {"Bruch", N(7.9), std::uint32_t{7}},
        {"a=b", T("Name mit ="), std::string("Name mit =")},
        {";x", T("Name wie Kommentar"), std::string("Name wie Kommentar")},
    };
    // All values go into the same file before the first is read, so a write that dropped or
    // damaged earlier entries would show in the second loop.
    for (const auto& c : cases) {
        EXPECT_TRUE(keys_.MakeRegKey("Portiva\\Kasse", c.name, c.value)) << c.name;
    }
    for (const auto& c : cases) {
        EXPECT_EQ(keys_.ReadRegKey("Portiva\\Kasse", c.name), c.read) << c.name;
        // Key and name in another letter case must reach the same value.
        EXPECT_EQ(keys_.ReadRegKey("PORTIVA\\kasse", upper(c.name)), c.read) << c.name;
    }
    // The file keeps the spelling of the first write.
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/Portiva/Kasse.key"));
    // A value changes its type when written again.
    EXPECT_TRUE(keys_.ModiRegKey("portiva\\KASSE", "zahl", T("drei")));
    // The entry is found as "zahl", and its number has given way to a text.
    EXPECT_EQ(keys_.ReadRegKey("Portiva\\Kasse", "Zahl"), RegistryValue(std::string("drei")));
}

TEST_F(RegistryKeysTest, RefusalsAndMissingKeys) {
    EXPECT_FALSE(keys_.MakeRegKey("", "Name", T("x")));
    EXPECT_FALSE(keys_.MakeRegKey("Portiva", "", T("x")));
    EXPECT_FALSE(keys_.MakeRegKey("..\\..\\tmp", "Name", T("x")));
    EXPECT_FALSE(keys_.MakeRegKey("Portiva", "Datum", Value::logical(true)));
    // One more than the largest 32-bit value, 4294967295.
    EXPECT_FALSE(keys_.MakeRegKey("Portiva", "Gross", N(4294967296.0)));
    EXPECT_FALSE(keys_.ModiRegKey("Neu", "Name", T("x")));  // only an existing key
    // A refused ModiRegKey must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/Neu.key"));
    EXPECT_EQ(keys_.ReadRegKey("Neu", "Name"), std::nullopt);
    // Writing knows no length limit, so storing 256 bytes succeeds and only the read yields
    // nothing. The 255 bytes written next are the longest text that can be read.
    EXPECT_TRUE(keys_.MakeRegKey("Portiva", "Lang", T(std::string(256, 'x'))));
    EXPECT_EQ(keys_.ReadRegKey("Portiva", "Lang"), std::nullopt);  // longer than the buffer
    EXPECT_TRUE(keys_.MakeRegKey("Portiva", "Lang", T(std::string(255, 'x'))));
    EXPECT_EQ(keys_.ReadRegKey("Portiva", "Lang"), RegistryValue(std::string(255, 'x')));
    EXPECT_EQ(keys_.ReadRegKey("Portiva", "Fehlt"), std::nullopt);
    EXPECT_EQ(keys_.ReadRegKey("Portiva", ""), std::nullopt);
}

TEST_F(RegistryKeysTest, ADamagedKeyFileReadsAsMissingAndIsNeverWrittenOver) {
    // Each sample fails at a different check: a line without "=", two digits instead of eight, an
    // unknown type, the section of another key, a value before the section, and an unknown escape.
    // In the first one "Name" itself is well formed, yet one bad line spoils the whole file.
    const std::string damaged[] = {
        "[Portiva]\nName=sz:ok\nkaputt\n",
        "[Portiva]\nZahl=dword:12\n",
        "[Portiva]\nZahl=qword:0000000000000001\n",
        "[Anders]\nName=sz:ok\n",
        "Name=sz:ok\n",
        std::string("[Portiva]\nName=sz:a\\q\n"),
    };
    for (const std::string& bytes : damaged) {
        sys_.write("/etc/taldorsys/Portiva.key", bytes);
        EXPECT_EQ(keys_.ReadRegKey("Portiva", "Name"), std::nullopt) << bytes;
        EXPECT_FALSE(keys_.MakeRegKey("Portiva", "Name", T("neu"))) << bytes;
        EXPECT_FALSE(keys_.ModiRegKey("Portiva", "Name", T("neu"))) << bytes;
        // The bytes must be unchanged after both refused writes.
        EXPECT_EQ(readWholeFile(folder_ + "/Portiva.key"), bytes);
    }
}

// Folder, file suffix and section differ in case from the key asked for, the lines end in CR LF,
// and the number uses an upper-case digit: 0000000A is 10.
TEST_F(RegistryKeysTest, AKeyFileWrittenByHandIsRead) {
    sys_.write("/etc/taldorsys/TALDOR/POS.KEY",
               "; von Hand\r\n[taldor\\pos]\r\nKasse=dword:0000000A\r\nName=sz:Filiale 3\r\n");
    EXPECT_EQ(keys_.ReadRegKey("Taldor\\Pos", "KASSE"), RegistryValue(std::uint32_t{10}));
    EXPECT_EQ(keys_.ReadRegKey("Taldor\\Pos", "name"), RegistryValue(std::string("Filiale 3")));
    EXPECT_TRUE(keys_.ModiRegKey("Taldor\\Pos", "Kasse", N(11)));
    EXPECT_EQ(keys_.ReadRegKey("TALDOR\\POS", "Kasse"), RegistryValue(std::uint32_t{11}));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/Taldor"));  // the file as it is spelt
}

}  // namespace
}  // namespace portiva
