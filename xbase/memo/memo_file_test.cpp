// What memo reads and writes ask of the file: its size only for a value that seems to lie past
// what is known; another writer's new values are found all the same and never overwritten;
// a file shortened behind our back gives the memo error. With and without the mapping.
#include "xbase/memo/memo_file.h"

#include <gtest/gtest.h>

#include <chrono>

#include "xbase/base/error.h"
#include "xbase/session/test_support.h"

namespace xbase {
namespace {

using namespace std::chrono_literals;

class MemoFileTest : public testing::TempDir, public ::testing::WithParamInterface<Mapping> {
  protected:
    void SetUp() override {
        TempDir::SetUp();
        MemoFile::create(fs_, path("m.fpt"));
        mine_ = MemoFile::open(fs_, path("m.fpt"), MemoFile::Kind::Fpt, OpenMode::ReadWrite);
        other_ = MemoFile::open(otherFs_, path("m.fpt"), MemoFile::Kind::Fpt, OpenMode::ReadWrite);
    }
    std::uint32_t write(MemoFile& m, const std::string& value) {
        return m.write(0, value, false, true, 0ms);
    }

    PosixFileSystem fs_{GetParam()};
    PosixFileSystem otherFs_{GetParam()};
    std::unique_ptr<MemoFile> mine_, other_;
};

// Without a mapping a value within the size last seen is read without asking for the size; a
// mapped file is measured once per value read (see memo_file.h).
TEST_P(MemoFileTest, TheSizeIsAskedOnlyForValuesPastWhatIsKnown) {
    const std::uint64_t perRead = mine_->file().mapped() ? 1 : 0;
    const std::string first(100, 'a'), second(300, 'b'), third(50, 'c');
    const std::uint32_t b1 = write(*mine_, first);
    fs_.resetCounters();
    EXPECT_EQ(mine_->read(b1), first);
    EXPECT_EQ(mine_->fault(b1), "");
    EXPECT_EQ(fs_.counters().sizes, 2 * perRead) << "our own value";

    // Another writer's value lies past what we knew: our next one goes behind it all the same.
    const std::uint32_t b2 = write(*other_, second);
    ASSERT_GT(b2, b1);
    const std::uint32_t b3 = write(*mine_, third);
    EXPECT_GT(b3, b2) << "our value was put over the other writer's";
    EXPECT_EQ(other_->read(b2), second);
    EXPECT_EQ(other_->read(b3), third);

    fs_.resetCounters();
    EXPECT_EQ(mine_->read(b2), second);
    EXPECT_EQ(mine_->read(b3), third);
    EXPECT_EQ(mine_->read(b1), first);
    EXPECT_EQ(fs_.counters().sizes, 3 * perRead)
        << "all three lie within the size measured for ours";

    const std::uint32_t b4 = write(*other_, first);
    fs_.resetCounters();
    EXPECT_EQ(mine_->read(b4), first) << "a value past what we knew, measured again";
    EXPECT_EQ(fs_.counters().sizes, 1u);
    EXPECT_NE(mine_->fault(b4 + 1000), "") << "a block past the end";
}

TEST_P(MemoFileTest, AValueCutOffBehindOurBackIsTheMemoError) {
    const std::string value(2000, 'x');
    const std::uint32_t block = write(*mine_, value);
    ASSERT_EQ(mine_->read(block), value);
    other_->file().truncate(std::uint64_t(block) * mine_->blockSize() + 100);
    try {
        mine_->read(block);
        FAIL() << "read a value the file no longer holds";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::kMemoMissing) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Mapping, MemoFileTest, ::testing::Values(Mapping::Auto, Mapping::Off),
                         [](const auto& info) {
                             return info.param == Mapping::Auto ? "Mapped" : "Unmapped";
                         });

}  // namespace
}  // namespace xbase
