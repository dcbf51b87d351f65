#include "xbase/cdx/cdx_node_cache.h"

#include <gtest/gtest.h>

#include "xbase/base/error.h"
#include "xbase/cdx/cdx_file.h"
#include "xbase/cdx/cdx_tree.h"
#include "xbase/session/test_support.h"

namespace xbase {
namespace {

std::shared_ptr<CdxNode> nodeAt(std::uint32_t offset, bool leaf, int keys) {
    auto n = std::make_shared<CdxNode>();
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
    cache.clear();
    EXPECT_EQ(cache.bytes(), 0u);
}

// A node is edited in place only when nobody but the cache and the editor holds it.
TEST(CdxNodeCacheTest, ExclusiveGivesTheCachedNodeOnlyWhenNobodyElseHoldsIt) {
    CdxNodeCache cache;
    cache.put(nodeAt(1024, true, 3));
    std::shared_ptr<const CdxNode> held = *cache.find(1024);
    EXPECT_EQ(cache.exclusive(held).get(), held.get());
    const std::shared_ptr<const CdxNode> reader = held;  // a position of an order, say
    const std::shared_ptr<CdxNode> copy = cache.exclusive(held);
    EXPECT_NE(copy.get(), held.get());
    EXPECT_EQ(copy->keys, held->keys);
    const std::shared_ptr<const CdxNode> gone = nodeAt(2048, true, 1);
    EXPECT_NE(cache.exclusive(gone).get(), gone.get());
}

// A file whose writes fail while `failing` is set.
class FlakyFileSystem : public PosixFileSystem {
  public:
    bool failing = false;
    std::unique_ptr<File> create(const std::string& path) override {
        return std::make_unique<Flaky>(PosixFileSystem::create(path), failing);
    }

  private:
    class Flaky : public File {
      public:
        Flaky(std::unique_ptr<File> inner, bool& failing)
            : inner_(std::move(inner)), failing_(failing) {}
        std::size_t readAt(std::uint64_t o, void* b, std::size_t n) override {
            return inner_->readAt(o, b, n);
        }
        void writeAt(std::uint64_t o, const void* d, std::size_t n) override {
            if (failing_) throw Error(err::kWriteError, "Platte voll");
            inner_->writeAt(o, d, n);
        }
        std::uint64_t size() override { return inner_->size(); }
        void truncate(std::uint64_t l) override { inner_->truncate(l); }
        void sync() override { inner_->sync(); }
        bool tryLock(std::int64_t s, std::int64_t l, LockKind k) override {
            return inner_->tryLock(s, l, k);
        }
        void unlock(std::int64_t s, std::int64_t l) override { inner_->unlock(s, l); }
        bool writable() const override { return inner_->writable(); }
        const std::string& path() const override { return inner_->path(); }

      private:
        std::unique_ptr<File> inner_;
        bool& failing_;
    };
};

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

    FlakyFileSystem fs_;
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
    fs_.failing = true;
    EXPECT_THROW(insert(tree, "K13       ", 101), Error);
    fs_.failing = false;
    EXPECT_EQ(keys(tree).size(), 11u) << "the cache kept an edit the file never got";
    insert(tree, "K13       ", 101);
    EXPECT_EQ(keys(tree).size(), 12u);
    CdxFile::ReadScope scope(*file_);
    EXPECT_EQ(tree.verify().size(), 12u);
}

}  // namespace
}  // namespace xbase
