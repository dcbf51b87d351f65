// What index updates ask of the file: its size only after another process changed the index
// (the change counter moved), never for the new pages of our own splits; and a page the other
// process added is not handed out again. With and without the mapping.
#include "xbase/cdx/cdx_file.h"

#include <gtest/gtest.h>

#include <string>

#include "xbase/cdx/cdx_tree.h"
#include "xbase/session/test_support.h"

namespace xbase {
namespace {

class CdxFileSizeTest : public testing::TempDir, public ::testing::WithParamInterface<Mapping> {
  protected:
    void SetUp() override {
        TempDir::SetUp();
        mine_ = CdxFile::create(fs_, path("t.cdx"), true, locks_);
        other_ = CdxFile::open(otherFs_, path("t.cdx"), true, true, locks_);
        mine_->setEncodingCheck(true);
        other_->setEncodingCheck(true);
    }
    // Keys that spread over many leaves, so that inserts split and take new pages.
    static void insert(CdxFile& f, int from, int count) {
        CdxTree tree(f, 0, 10, ' ', "T");  // the tag directory's tree, as any tree
        for (int i = from; i < from + count; ++i) {
            CdxFile::UpdateScope scope(f);
            char key[16];
            std::snprintf(key, sizeof key, "K%09d", (i * 7919) % 100000);
            tree.insert(key, std::uint32_t(i + 1));
            scope.commit();
        }
    }
    static std::size_t entries(CdxFile& f) {
        CdxTree tree(f, 0, 10, ' ', "T");
        CdxFile::ReadScope scope(f);
        return tree.verify().size();
    }

    PosixFileSystem fs_{GetParam()};
    PosixFileSystem otherFs_{GetParam()};
    LockSettings locks_;
    std::unique_ptr<CdxFile> mine_, other_;
};

TEST_P(CdxFileSizeTest, TheSizeIsMeasuredOnlyAfterAnotherProcesssChange) {
    insert(*mine_, 0, 10);
    struct Step {
        const char* what;
        bool otherFirst;      // the other handle inserts before our inserts
        std::uint64_t sizes;  // fstat calls of our inserts
    } steps[] = {
        {"alone", false, 0},
        {"after another process's inserts", true, 1},
        {"alone again", false, 0},
    };
    int next = 10;
    for (const Step& s : steps) {
        if (s.otherFirst) {
            insert(*other_, next, 300);
            next += 300;
        }
        const std::uint64_t pagesBefore = mine_->pageCount();
        fs_.resetCounters();
        insert(*mine_, next, 300);
        next += 300;
        EXPECT_EQ(fs_.counters().sizes, s.sizes) << s.what;
        EXPECT_GT(mine_->pageCount(), pagesBefore) << s.what << ": no split took a new page";
    }
    // Both handles see every entry in a sound tree: no page was handed out twice.
    EXPECT_EQ(entries(*mine_), std::size_t(next));
    EXPECT_EQ(entries(*other_), std::size_t(next));
}

INSTANTIATE_TEST_SUITE_P(Mapping, CdxFileSizeTest, ::testing::Values(Mapping::Auto, Mapping::Off),
                         [](const auto& info) {
                             return info.param == Mapping::Auto ? "Mapped" : "Unmapped";
                         });

}  // namespace
}  // namespace xbase
