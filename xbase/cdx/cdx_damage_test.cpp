// Damaged sibling chains: a leaf that names itself as its right sibling, with its keys out of
// order so that the order check between leaves passes. Walks end with Error 114 instead of
// running for ever; a damaged tag directory refuses the index, the table still opens, and
// reindex mends it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/cdx/cdx_order.h"
#include "xbase/cdx/cdx_test_support.h"

namespace xbase {
namespace {

// A loop would otherwise hang the test program: the alarm ends it with a failure.
class CdxChainLoopTest : public testing::CdxFixture {
  protected:
    void SetUp() override {
        CdxFixture::SetUp();
        ::alarm(60);
    }
    void TearDown() override {
        ::alarm(0);
        CdxFixture::TearDown();
    }

    std::string cdxPath() const { return path("items.cdx"); }

    // Rewrites the leaf at offset with its entries in reverse order and itself as its left and
    // right sibling.
    void loopLeaf(std::uint32_t offset, std::size_t keyLength, char trail) {
        std::string bytes = slurp(cdxPath());
        ASSERT_LE(std::uint64_t(offset) + kCdxPageSize, bytes.size());
        auto* page = reinterpret_cast<unsigned char*>(bytes.data() + offset);
        const CdxNode n = decodeCdxNode(page, offset, keyLength, trail);
        ASSERT_TRUE(n.leaf());
        ASSERT_GE(n.size(), 2u);
        CdxNode looped = n;
        looped.keys.clear();
        looped.recnos.clear();
        for (std::size_t i = n.size(); i-- > 0;)
            looped.insert(looped.size(), n.key(i), n.recnos[i]);
        looped.left = offset;
        looped.right = offset;
        ASSERT_TRUE(encodeCdxNode(looped, trail, page));
        spit(cdxPath(), bytes);
    }

    static std::pair<int, std::string> errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const Error& e) {
            return {e.number(), e.what()};
        }
        return {0, {}};
    }

    void makeTwoTags() {
        makeTable("a C(4), b C(4)");
        for (const char* v : {"x", "y", "z"})
            add({{"a", Value::character(std::string_view(v))},
                 {"b", Value::character(std::string_view(v))}});
        index_->createTag({"A", "a", "", false, false, false});
        index_->createTag({"B", "b", "", false, false, false});
    }
    // Two tags, the root leaf of B looped onto itself with the files closed; returns B's walk
    // from before.
    std::vector<std::pair<std::string, std::uint32_t>> makeTwoTagsLoopB() {
        makeTwoTags();
        const auto before = walk("B");
        std::uint32_t root = 0;
        {
            CdxFile::ReadScope scope(index_->file());
            root = index_->file().readRoot(index_->requireTag("B").tree().headerOffset());
        }
        index_.reset();
        table_.reset();
        loopLeaf(root, 4, ' ');
        return before;
    }
};

TEST_F(CdxChainLoopTest, DirectoryLoopRefusesTheIndexTheTableOpensReindexMendsIt) {
    makeTwoTags();
    const std::vector<std::pair<std::string, std::uint32_t>> before = walk("A");
    index_.reset();
    table_.reset();
    loopLeaf(bytes::le32(slurp(cdxPath()).data()), 10, ' ');

    for (const Access access : {Access::ReadOnly, Access::Shared}) {
        SCOPED_TRACE(access == Access::ReadOnly ? "read-only" : "shared");
        ASSERT_EQ(errorOf([&] { reopen(access); }).first, 0);
        const auto [number, message] = errorOf([&] { CdxOrder(*index_, index_->requireTag("A")); });
        EXPECT_EQ(number, err::kIndexCorrupt);
        EXPECT_NE(message.find(cdxPath()), std::string::npos) << message;
        EXPECT_FALSE(index_->check().empty());
    }
    // Nothing is written while the index cannot follow.
    const std::string table = slurp(tablePath_);
    EXPECT_EQ(errorOf([&] {
                  add({{"a", Value::character(std::string_view("w"))}});
              }).first,
              err::kIndexCorrupt);
    EXPECT_EQ(slurp(tablePath_), table);

    reopen(Access::Exclusive);
    index_->reindex();
    EXPECT_EQ(walk("A"), before);
    EXPECT_EQ(walk("B").size(), 3u);
    EXPECT_TRUE(index_->check().empty());
    reopen(Access::Shared);
    EXPECT_EQ(walk("A"), before);
}

TEST_F(CdxChainLoopTest, TagLeafLoopEndsTheWalkWithAnErrorReindexMendsIt) {
    const std::vector<std::pair<std::string, std::uint32_t>> before = makeTwoTagsLoopB();

    reopen(Access::Shared);
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "backward");
        const auto [number, message] = errorOf([&] {
            CdxOrder order(*index_, index_->requireTag("B"));
            for (std::uint32_t r = forward ? order.first() : order.last(); r != 0;
                 r = forward ? order.next(r) : order.previous(r)) {
            }
        });
        EXPECT_EQ(number, err::kIndexCorrupt);
        EXPECT_NE(message.find("Tag B"), std::string::npos) << message;
    }
    EXPECT_EQ(walk("A").size(), 3u);  // the other tag is sound

    reopen(Access::Exclusive);
    index_->reindex();
    EXPECT_EQ(walk("B"), before);
    EXPECT_TRUE(index_->check().empty());
}

// A writer that died inside a split leaves a tag whose structure is broken, with the mark of
// its record: the next writer builds that tag anew from the table.
TEST_F(CdxChainLoopTest, AnInterruptedUpdateOverABrokenTagRebuildsTheTag) {
    const std::vector<std::pair<std::string, std::uint32_t>> before = makeTwoTagsLoopB();
    std::string bytes = slurp(cdxPath());
    auto* mark = reinterpret_cast<unsigned char*>(bytes.data() + 24);
    bytes::putBe32(mark, 2);
    bytes::putBe32(mark + 4, ~std::uint32_t(2));
    spit(cdxPath(), bytes);

    reopen(Access::Shared);
    EXPECT_EQ(walk("B"), before);
    EXPECT_EQ(index_->check(), std::vector<std::string>{});
}

}  // namespace
}  // namespace xbase
