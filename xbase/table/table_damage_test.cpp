// Damaged tables and memo files: what the engine refuses, what it reads on, and what it
// never writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"
#include "xbase/session/test_support.h"
#include "xbase/table/field_list.h"
#include "xbase/table/table.h"
#include "xbase/table/table_repair.h"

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

// A header that counts more records than the file holds reads as the records there are, but
// nothing is written until the count is repaired: the next header would lose the rest.
TEST_F(TableDamageTest, TruncatedTableReadsOnRefusesWritesUntilRepaired) {
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        std::uint32_t held;
    };
    const Case cases[] = {
        {"count too large", [](std::string& d) { bytes::putLe32(d.data() + 4, 1000); }, 3},
        {"count 0xFFFFFFFF", [](std::string& d) { bytes::putLe32(d.data() + 4, 0xFFFFFFFFu); }, 3},
        {"file cut inside record 3", [](std::string& d) { d.resize(d.size() - 8); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = make("Lager.dbf", "a C(4), m M", Layout::Vfp);
        {
            auto t = open(p);
            for (int i = 0; i < 3; ++i) {
                std::string rec = t->blankRecord();
                t->setValue(rec, *t->structure().find("a"),
                            Value::character(std::string_view("abcd")));
                t->append(rec);
            }
        }
        std::string bytes = slurp(p);
        c.damage(bytes);
        spit(p, bytes);
        for (const Access access : {Access::Shared, Access::Exclusive}) {
            auto t = open(p, access);
            ASSERT_TRUE(t->countDamage());
            EXPECT_EQ(t->recordCount(), c.held);
            std::string rec;
            ASSERT_TRUE(t->readRecord(c.held, rec));
            const std::string blank = t->blankRecord();
            const Field& memo = *t->structure().find("m");
            const std::function<void()> writes[] = {
                [&] { t->append(blank); },
                [&] { t->writeRecord(1, rec); },
                [&] {
                    std::string r = rec;
                    t->setValue(r, memo, Value::character(std::string_view("x")));
                },
                [&] { t->pack(); },
                [&] { t->zap(); },
            };
            for (const auto& write : writes) {
                const auto [number, message] = errorOf(write);
                if (access == Access::Shared && number == err::kExclusiveRequired) continue;
                EXPECT_EQ(number, err::kTableCorrupted) << message;
            }
        }
        EXPECT_EQ(slurp(p), bytes);

        const CountRepair r = repairRecordCount(fs_, p);
        EXPECT_TRUE(r.repaired);
        EXPECT_EQ(r.held, c.held);
        EXPECT_EQ(r.backup, path("Lager.bak"));
        EXPECT_EQ(slurp(path("Lager.bak")), bytes);
        EXPECT_EQ(bytes::le32(slurp(p).data() + 4), c.held);
        EXPECT_FALSE(repairRecordCount(fs_, p).repaired);
        auto t = open(p);
        EXPECT_FALSE(t->countDamage());
        EXPECT_EQ(t->append(t->blankRecord()), c.held + 1);
        t.reset();
        std::filesystem::remove(p);
        std::filesystem::remove(path("Lager.fpt"));
        std::filesystem::remove(path("Lager.bak"));
    }
}

// Damage that appears while the table is open (another program wrote the count) is found
// under the header lock of the next append, before anything is written.
TEST_F(TableDamageTest, AppendRefusesACountDamagedWhileOpen) {
    const std::string p = make("s.dbf", "a C(4)", Layout::Plain);
    auto t = open(p);
    t->append(t->blankRecord());
    std::string bytes = slurp(p);
    bytes::putLe32(bytes.data() + 4, 7);
    spit(p, bytes);
    EXPECT_EQ(errorOf([&] { t->append(t->blankRecord()); }).first, err::kTableCorrupted);
    EXPECT_EQ(slurp(p), bytes);
}

}  // namespace
}  // namespace xbase
