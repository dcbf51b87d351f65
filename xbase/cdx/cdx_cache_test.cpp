#include <algorithm>
#include "xbase/cdx/cdx_node_cache.h"

#include <gtest/gtest.h>

#include <climits>

#include "xbase/base/error.h"
#include "xbase/cdx/cdx_file.h"
#include "xbase/cdx/cdx_tree.h"
#include "xbase/session/test_support.h"

namespace xbase {
namespace {

CdxNodeRef nodeAt(std::uint32_t offset, bool leaf, int keys) {
    auto n = CdxNodeRef::make(CdxNode());
    n->offset = offset;
    n->keyLength = 10;
    n->attributes = leaf ? cdxattr::kLeaf : 0;
    for (int i = 0; i < keys; ++i)
        n->insert(n->size(), std::string(10, char('A' + i % 26)), std::uint32_t(i + 1),
                  leaf ? kCdxNone : 512 * std::uint32_t(i + 4));
    return n;
}

// Over its budget the cache lets some leaves go, not all of them, and keeps interior nodes.
TEST(CdxNodeCacheTest, StaysWithinItsBudgetLettingSomeLeavesGo) {
    const std::size_t budget = 200'000;
    CdxNodeCache cache(budget);
    cache.put(nodeAt(1024, false, 20));
    for (std::uint32_t i = 0; i < 1000; ++i) {
        cache.put(nodeAt(1536 + 512 * i, true, 40));
        ASSERT_LE(cache.bytes(), budget) << i;
    }
    EXPECT_NE(cache.find(1024), nullptr) << "an interior node was let go";
    const std::size_t perLeaf = cache.bytes() / cache.size();
    EXPECT_GT(cache.size() * perLeaf, budget / 2) << "more than the partial eviction let go";
    EXPECT_NE(cache.find(1536 + 512 * 999), nullptr) << "the newest leaf was let go";
    cache.erase(1024);
    EXPECT_EQ(cache.find(1024), nullptr);
    cache.put(nodeAt(0xFFFFFE00, true, 1));  // a slot table that far would overrun the budget
    EXPECT_EQ(cache.find(0xFFFFFE00), nullptr);
    EXPECT_LE(cache.bytes(), budget);
    cache.clear();
    EXPECT_EQ(cache.bytes(), 0u);
}

// A node is edited in place only when nobody but the cache and the editor holds it.
TEST(CdxNodeCacheTest, ExclusiveGivesTheCachedNodeOnlyWhenNobodyElseHoldsIt) {
    CdxNodeCache cache;
    cache.put(nodeAt(1024, true, 3));
    CdxConstNodeRef held = *cache.find(1024);
    EXPECT_EQ(cache.exclusive(held).get(), held.get());
    const CdxConstNodeRef reader = held;  // a position of an order, say
    const CdxNodeRef copy = cache.exclusive(held);
    EXPECT_NE(copy.get(), held.get());
    EXPECT_EQ(copy->keys, held->keys);
    const CdxConstNodeRef gone = nodeAt(2048, true, 1);
    EXPECT_NE(cache.exclusive(gone).get(), gone.get());
}

// Nodes come from the cache's pool: one still held lives on after the cache (and its pool's
// owner) went, and blocks let go are used again.
TEST(CdxNodeCacheTest, AHeldNodeOutlivesTheCacheItCameFrom) {
    auto cache = std::make_unique<CdxNodeCache>();
    CdxNodeRef kept = cache->make(*nodeAt(1024, true, 5));
    cache->put(kept);
    const CdxNode* first = nullptr;
    for (std::uint32_t i = 0; i < 3; ++i) {
        CdxNodeRef n = cache->make(*nodeAt(2048 + 512 * i, true, 2));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(n.get()) % 64, 0u) << "not on a cache line";
        if (first) {
            EXPECT_EQ(n.get(), first) << "a block let go was not used again";
        }
        first = n.get();
    }
    cache.reset();
    ASSERT_EQ(kept.useCount(), 1u);
    EXPECT_EQ(kept->size(), 5u);
    EXPECT_EQ(kept->key(4), std::string(10, 'E'));
}

class CdxInPlaceTest : public testing::TempDir {
  protected:
    std::vector<std::string> keys(CdxTree& tree) {
        CdxFile::ReadScope scope(*file_);
        std::vector<std::string> out;
        CdxTree::Position p;
        for (bool more = tree.first(p); more; more = tree.next(p))
            out.emplace_back(tree.key(p));
        return out;
    }
    void insert(CdxTree& tree, const std::string& key, std::uint32_t recno) {
        CdxFile::UpdateScope scope(*file_);
        tree.insert(key, recno);
        scope.commit();
    }

    testing::FailingFileSystem fs_;
    LockSettings locks_;
    std::unique_ptr<CdxFile> file_ = nullptr;
};

// Edits in place leave alone a leaf that a position still holds, and an update that fails
// after editing a cached node leaves the cache as the file is.
TEST_F(CdxInPlaceTest, HeldLeavesAndFailedUpdatesKeepWhatTheFileHolds) {
    file_ = CdxFile::create(fs_, path("t.cdx"), false, locks_);
    file_->setEncodingCheck(true);
    CdxTree tree(*file_, 0, 10, ' ', "T");  // the tag directory's tree, as any tree
    for (int i = 0; i < 20; i += 2)
        insert(tree, "K" + std::to_string(10 + i) + "       ", std::uint32_t(i + 1));
    const std::vector<std::string> before = keys(tree);
    ASSERT_EQ(before.size(), 10u);

    CdxTree::Position held;
    {
        CdxFile::ReadScope scope(*file_);
        ASSERT_TRUE(tree.first(held));
    }
    insert(tree, "K11       ", 100);
    EXPECT_EQ(held.leaf->size(), 10u) << "the held leaf was changed under its holder";
    EXPECT_EQ(keys(tree).size(), 11u);

    held = {};
    fs_.setBudget(0);
    EXPECT_THROW(insert(tree, "K13       ", 101), Error);
    fs_.setBudget(LONG_MAX);
    EXPECT_EQ(keys(tree).size(), 11u) << "the cache kept an edit the file never got";
    insert(tree, "K13       ", 101);
    EXPECT_EQ(keys(tree).size(), 12u);
    CdxFile::ReadScope scope(*file_);
    EXPECT_EQ(tree.verify().size(), 12u);
}

// A change starts from the path its read-ahead kept only while that path is what the file
// holds: another handle's change between them (another process, to the counter) makes it
// descend again, so that its edit is not made to the leaf as it was before.
TEST_F(CdxInPlaceTest, AKeptPathIsNotUsedAfterAnotherWriterChangedTheFile) {
    file_ = CdxFile::create(fs_, path("t.cdx"), true, locks_);
    CdxTree tree(*file_, 0, 10, ' ', "T");
    for (int i = 0; i < 10; ++i)
        insert(tree, "K" + std::to_string(10 + 2 * i) + "       ", std::uint32_t(i + 1));
    ASSERT_EQ(keys(tree).size(), 10u);  // the path is cached now

    const std::string mine = "K13       ";
    const CdxTree::Ahead ahead{&tree, mine, 50};
    CdxTree::prefetchPaths(&ahead, 1);
    {
        auto other = CdxFile::open(fs_, path("t.cdx"), true, true, locks_);
        CdxTree theirs(*other, 0, 10, ' ', "T");
        CdxFile::UpdateScope scope(*other);
        theirs.insert("K15       ", 60);
        scope.commit();
    }
    insert(tree, mine, 50);
    tree.dropPath();
    const std::vector<std::string> now = keys(tree);
    EXPECT_EQ(now.size(), 12u) << "the other handle's key was lost";
    EXPECT_NE(std::find(now.begin(), now.end(), "K15       "), now.end());
    CdxFile::ReadScope scope(*file_);
    EXPECT_EQ(tree.verify().size(), 12u);
}

}  // namespace
}  // namespace xbase
