#include "xbase/session/scoped_locks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "xbase/base/error.h"
#include "xbase/session/session.h"
#include "xbase/session/test_support.h"
#include "xbase/table/field_list.h"

namespace xbase {
namespace {

using namespace std::chrono_literals;

using testing::errorOf;

class ScopedLocksTest : public testing::TempDir {
  protected:
    void SetUp() override {
        TempDir::SetUp();
        PosixFileSystem fs;
        CreateOptions o;
        o.layout = Layout::Plain;
        Table::create(fs, path("t.dbf"), parseFieldList("n N(4,0)"), o);
        Session s;
        WorkArea& a = s.use(path("t.dbf"));
        for (int i = 1; i <= 3; ++i)
            a.append({{"n", Value::numeric(i)}});
        mine_.settings().retry = 100ms;
        theirs_.settings().retry = 0ms;
    }
    Session mine_, theirs_;
};

// Each lock keeps another process's conflicting lock out for exactly its scope, however the
// scope ends; it fails with the platform's number after the retry time; a lock held already
// when the scope began stays held after it.
TEST_F(ScopedLocksTest, HoldForTheirScopeAndFailWithTheirNumber) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>(WorkArea&)> take;
        std::function<bool(WorkArea&)> conflicting;  // the other side's attempt, kept on success
        int error;
    } cases[] = {
        {"record", [](WorkArea& a) { return std::make_shared<RecordLock>(a, 2); },
         [](WorkArea& b) { return b.lockRecord(2); }, err::kRecordInUse},
        {"current record",
         [](WorkArea& a) {
             a.goTo(3);
             return std::make_shared<RecordLock>(a);
         },
         [](WorkArea& b) { return b.lockRecord(3); }, err::kRecordInUse},
        {"header", [](WorkArea& a) { return std::make_shared<HeaderLock>(a); },
         [](WorkArea& b) { return b.lockHeader(); }, err::kRecordInUse},
        {"file", [](WorkArea& a) { return std::make_shared<FileLock>(a); },
         [](WorkArea& b) { return b.lockRecord(1); }, err::kFileInUseByOther},
    };
    WorkArea& a = mine_.use(path("t.dbf"));
    WorkArea& b = theirs_.use(path("t.dbf"));
    auto othersGetIt = [&](const Case& c) {
        const bool got = c.conflicting(b);
        b.unlockAll();
        return got;
    };
    for (const Case& c : cases) {
        {
            auto lock = c.take(a);
            EXPECT_FALSE(othersGetIt(c)) << c.name;
        }
        EXPECT_TRUE(othersGetIt(c)) << c.name;
        EXPECT_EQ(errorOf([&] {
                      auto lock = c.take(a);
                      throw Error(err::kWriteError, "Schreibfehler");
                  }),
                  err::kWriteError)
            << c.name;
        EXPECT_TRUE(othersGetIt(c)) << c.name << ": released on the error";
        {
            auto outer = c.take(a);
            c.take(a).reset();  // an inner scope of the same lock
            EXPECT_FALSE(othersGetIt(c)) << c.name << ": the outer scope still holds it";
        }
        ASSERT_TRUE(c.conflicting(b)) << c.name;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(errorOf([&] { c.take(a); }), c.error) << c.name;
        EXPECT_GE(std::chrono::steady_clock::now() - start, 95ms) << c.name;
        b.unlockAll();
        EXPECT_TRUE(a.table().lockedRecords().empty()) << c.name;
    }
}

TEST_F(ScopedLocksTest, FileLockEndsWithoutDroppingEarlierRecordAndHeaderLocks) {
    WorkArea& a = mine_.use(path("t.dbf"));
    WorkArea& b = theirs_.use(path("t.dbf"));
    const RecordLock two(a, 2);
    const HeaderLock header(a);
    { const FileLock file(a); }
    EXPECT_TRUE(b.lockRecord(1));
    EXPECT_TRUE(b.lockRecord(3));
    EXPECT_FALSE(b.lockRecord(2));
    EXPECT_FALSE(b.lockHeader());
}

// A change through a work area in shared use locks the record for the change only, also when
// the change fails.
TEST_F(ScopedLocksTest, AChangeReleasesItsOwnRecordLockOnAnError) {
    WorkArea& a = mine_.use(path("t.dbf"));
    WorkArea& b = theirs_.use(path("t.dbf"));
    a.goTo(1);
    EXPECT_EQ(errorOf([&] { a.replace("n", Value::character("kein Wert")); }), err::kTypeMismatch);
    EXPECT_TRUE(b.lockRecord(1));
}

}  // namespace
}  // namespace xbase
