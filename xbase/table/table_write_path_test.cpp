// What the write path asks of the file: an append asks for the file's size only when another
// writer appended (or the file was shortened), and a record read under its lock is not read
// again when it is written; both with and without the mapping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "xbase/base/error.h"
#include "xbase/session/test_support.h"
#include "xbase/table/field_list.h"
#include "xbase/table/table.h"

namespace xbase {
namespace {

using namespace std::chrono_literals;

// The before images the table hands its observers.
struct BeforeImages : TableObserver {
    std::vector<std::string> changed;
    void recordAppended(std::uint32_t, std::string_view) override {}
    void recordChanged(std::uint32_t, std::string_view before, std::string_view) override {
        changed.emplace_back(before);
    }
    void deletionChanged(std::uint32_t, bool, std::string_view) override {}
    void tableRewritten() override {}
};

class TableWritePathTest : public testing::TempDir, public ::testing::WithParamInterface<Mapping> {
  protected:
    void SetUp() override {
        TempDir::SetUp();
        CreateOptions o;
        o.layout = Layout::Plain;
        Table::create(fs_, path("t.dbf"), parseFieldList("name C(10)"), o);
        mine_ = Table::open(fs_, path("t.dbf"), Access::Shared, 0ms);
        other_ = Table::open(otherFs_, path("t.dbf"), Access::Shared, 0ms);
    }
    std::uint32_t add(Table& t, const std::string& name) {
        std::string rec = t.blankRecord();
        t.setValue(rec, *t.structure().find("NAME"), Value::character(name));
        return t.append(rec);
    }
    std::string nameOf(Table& t, std::uint32_t recno) {
        t.recordCount(true);
        std::string rec;
        EXPECT_TRUE(t.readRecord(recno, rec));
        Value v;
        t.getValue(rec, *t.structure().find("NAME"), v);
        return v.text().substr(0, v.text().find(' '));
    }
    void rename(Table& t, std::uint32_t recno, const std::string& name) {
        t.recordCount(true);
        std::string rec;
        ASSERT_TRUE(t.lockRecord(recno));
        ASSERT_TRUE(t.readRecord(recno, rec));
        t.setValue(rec, *t.structure().find("NAME"), Value::character(name));
        t.writeRecord(recno, rec);
        t.unlockRecord(recno);
    }
    const FileCounters& counted() { return fs_.counters(); }

    PosixFileSystem fs_{GetParam()};
    PosixFileSystem otherFs_{GetParam()};
    std::unique_ptr<Table> mine_, other_;
};

TEST_P(TableWritePathTest, AnAppendMeasuresTheFileOnlyWhenAnotherWriterWasThere) {
    struct Step {
        const char* name;  // also the record's name
        bool otherAppendsFirst;
        std::uint64_t sizes;  // fstat calls of our append
    } steps[] = {
        {"first", false, 0},  // the first append after the open
        {"again", false, 0},  // our own append again
        {"after", true, 1},   // after another writer's append
        {"alone", false, 0},  // after that, alone again
    };
    std::uint32_t expected = 0;
    for (const Step& s : steps) {
        if (s.otherAppendsFirst) expected = add(*other_, "other");
        fs_.resetCounters();
        EXPECT_EQ(add(*mine_, s.name), ++expected) << s.name;
        EXPECT_EQ(counted().sizes, s.sizes) << s.name;
        if (GetParam() == Mapping::Auto) {
            EXPECT_EQ(counted().writes, 1u) << s.name;
        }
    }
    EXPECT_EQ(other_->recordCount(true), expected);
    EXPECT_EQ(nameOf(*other_, 3), "other");
    EXPECT_EQ(nameOf(*other_, 4), "after");
}

// Another program cuts the last record off without touching the header: the next append sees
// it and refuses with the engine's error instead of writing behind a hole.
TEST_P(TableWritePathTest, AnAppendAfterTheFileWasShortenedBehindItsBackRefuses) {
    add(*mine_, "one");
    add(*mine_, "two");
    const auto size = std::filesystem::file_size(path("t.dbf"));
    ASSERT_EQ(::truncate(path("t.dbf").c_str(), static_cast<off_t>(size - 11)), 0);
    try {
        add(*mine_, "three");
        ADD_FAILURE() << "append went through";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::kTableCorrupted);
    }
    EXPECT_EQ(std::filesystem::file_size(path("t.dbf")), size - 11);
}

// A change reads the record once, under its lock; the before image the observers get is that
// record. Read before the lock, it is read again at the write (another handle changed it
// meanwhile), and so is a record whose lock was let go in between.
TEST_P(TableWritePathTest, AWriteUnderTheLockTakesTheRecordReadUnderIt) {
    add(*mine_, "alpha");
    BeforeImages seen;
    mine_->addObserver(&seen);
    std::string rec;
    const Field& name = *mine_->structure().find("NAME");

    fs_.resetCounters();
    ASSERT_TRUE(mine_->lockRecord(1));
    ASSERT_TRUE(mine_->readRecord(1, rec));
    mine_->setValue(rec, name, Value::character("beta"));
    mine_->writeRecord(1, rec);
    mine_->unlockRecord(1);
    EXPECT_EQ(counted().reads + counted().mappedReads, 1u);

    ASSERT_TRUE(mine_->readRecord(1, rec));  // not under the lock
    rename(*other_, 1, "gamma");
    ASSERT_TRUE(mine_->lockRecord(1));
    mine_->setValue(rec, name, Value::character("delta"));
    mine_->writeRecord(1, rec);
    mine_->unlockRecord(1);

    ASSERT_TRUE(mine_->lockRecord(1));
    ASSERT_TRUE(mine_->readRecord(1, rec));
    mine_->unlockRecord(1);
    rename(*other_, 1, "epsilon");
    ASSERT_TRUE(mine_->lockRecord(1));
    mine_->setValue(rec, name, Value::character("zeta"));
    mine_->writeRecord(1, rec);
    mine_->unlockRecord(1);

    ASSERT_EQ(seen.changed.size(), 3u);
    Value v;
    const std::string expected[] = {"alpha", "gamma", "epsilon"};
    for (std::size_t i = 0; i < 3; ++i) {
        mine_->getValue(std::string(seen.changed[i]), name, v);
        EXPECT_EQ(v.text().substr(0, v.text().find(' ')), expected[i]) << i;
    }
    EXPECT_EQ(nameOf(*other_, 1), "zeta");
    mine_->removeObserver(&seen);
}

INSTANTIATE_TEST_SUITE_P(Mapping, TableWritePathTest,
                         ::testing::Values(Mapping::Auto, Mapping::Off), [](const auto& info) {
                             return info.param == Mapping::Auto ? "Mapped" : "Unmapped";
                         });

}  // namespace
}  // namespace xbase
