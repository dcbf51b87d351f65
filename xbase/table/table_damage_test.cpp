// Damaged tables and memo files: what the engine refuses, what it reads on, and what it
// never writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"
#include "xbase/session/test_support.h"
#include "xbase/table/field_list.h"
#include "xbase/table/table.h"

namespace xbase {
namespace {

using namespace std::chrono_literals;

class TableDamageTest : public testing::TempDir {
  protected:
    std::string make(const std::string& name, const std::string& fields, Layout layout) {
        CreateOptions o;
        o.layout = layout;
        Table::create(fs_, path(name), parseFieldList(fields), o);
        return path(name);
    }
    std::unique_ptr<Table> open(const std::string& p, Access a = Access::Shared) {
        return Table::open(fs_, p, a, 0ms);
    }
    // The error a call throws: its number and message; number 0 when it succeeds.
    static std::pair<int, std::string> errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const Error& e) {
            return {e.number(), e.what()};
        }
        return {0, {}};
    }

    PosixFileSystem fs_;
};

// A fixed-width field whose descriptor states fewer bytes than its type needs would make
// every decode read past the record: the table is refused and the message names the field.
TEST_F(TableDamageTest, FixedWidthFieldShorterThanItsTypeIsRefused) {
    struct Case {
        const char* fields;
        Layout layout;
        std::uint8_t storedLength;
    };
    const Case cases[] = {
        {"a C(2), zeit T", Layout::Vfp, 4},      {"a C(2), zeit D", Layout::Plain, 7},
        {"a C(2), zeit Y", Layout::Vfp, 1},      {"a C(2), zeit B", Layout::Vfp, 7},
        {"a C(2), zeit I", Layout::Vfp, 3},      {"a C(2), zeit M", Layout::Vfp, 2},
        {"a C(2), zeit I null", Layout::Vfp, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string p = make("w.dbf", c.fields, c.layout);
        std::string bytes = slurp(p);
        const std::size_t descriptor = 32 + 32;  // the second field
        const std::uint8_t width = static_cast<std::uint8_t>(bytes[descriptor + 16]);
        bytes[descriptor + 16] = static_cast<char>(c.storedLength);
        // The record length agrees with the fields, so only the width is wrong.
        bytes::putLe16(
            bytes.data() + 10,
            static_cast<std::uint16_t>(bytes::le16(bytes.data() + 10) - width + c.storedLength));
        spit(p, bytes);
        const auto [number, message] = errorOf([&] { open(p, Access::ReadOnly); });
        EXPECT_EQ(number, err::kTableCorrupted);
        EXPECT_NE(message.find("Tabelle beschädigt"), std::string::npos) << message;
        EXPECT_NE(message.find("ZEIT"), std::string::npos) << message;
        std::filesystem::remove(p);
        std::filesystem::remove(path("w.fpt"));
    }
    // Longer than needed stays readable (other writers pad), as does the ASCII memo pointer.
    const std::string p = make("ok.dbf", "a C(2), m M", Layout::Memo);
    EXPECT_EQ(errorOf([&] { open(p, Access::ReadOnly); }).first, 0);
}

// A next-free block number far past the end of the memo file is put back to the end of the
// file when the next value is stored (one such append once made a sparse file of 273 GB);
// a stated memo length the file cannot hold is an error, not an allocation of that size.
TEST_F(TableDamageTest, MemoNumbersPastTheEndOfTheFileAreNotTrusted) {
    for (const Access access : {Access::Shared, Access::Exclusive}) {
        SCOPED_TRACE(access == Access::Shared ? "shared" : "exclusive");
        const std::string p = make("m.dbf", "a C(2), m M", Layout::Vfp);
        {
            auto t = open(p, access);
            std::string rec = t->blankRecord();
            t->setValue(rec, *t->structure().find("m"), Value::character(std::string(100, 'x')));
            t->append(rec);
        }
        std::string fpt = slurp(path("m.fpt"));
        const std::size_t before = fpt.size();
        bytes::putBe32(fpt.data(), 0xFFFFFF00u);
        spit(path("m.fpt"), fpt);
        {
            auto t = open(p, access);
            std::string rec;
            ASSERT_TRUE(t->readRecord(1, rec));
            t->setValue(rec, *t->structure().find("m"), Value::character(std::string(300, 'y')));
            t->writeRecord(1, rec);
            Value v;
            t->getValue(rec, *t->structure().find("m"), v);
            EXPECT_EQ(v.text(), std::string(300, 'y'));
        }
        fpt = slurp(path("m.fpt"));
        EXPECT_LE(fpt.size(), before + 512);
        EXPECT_EQ(bytes::be32(fpt.data()) * 64, fpt.size());

        // The first memo's length word says 4 GB.
        bytes::putBe32(fpt.data() + 8 * 64 + 4, 0xFFFFFFF0u);
        spit(path("m.fpt"), fpt);
        auto t = open(p, Access::ReadOnly);
        EXPECT_EQ(errorOf([&] { t->memo()->read(8); }).first, err::kMemoMissing);
        t.reset();
        std::filesystem::remove(p);
        std::filesystem::remove(path("m.fpt"));
    }
}

}  // namespace
}  // namespace xbase
