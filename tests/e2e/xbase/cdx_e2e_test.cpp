// A structural index shared by processes: eight forked children append and change keys at
// once, each with its own table handle and index, as other programs of the installation
// would. Afterwards the index passes its check and seeks find every record, also after
// writers were killed at random moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>

#include "child_process.h"
#include "xbase/base/error.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/cdx/cdx_order.h"
#include "xbase/session/test_support.h"
#include "xbase/table/field_list.h"

namespace xbase {
namespace {

using namespace std::chrono_literals;

using testing::spawn;
using testing::waitFor;

class CdxE2eTest : public testing::TempDir {
  protected:
    // The shared table with three tags: NAME, ID (candidate) and GRP (with a FOR clause).
    std::string makeTable() {
        const std::string table = path("shared.dbf");
        Table::create(fs_, table, parseFieldList("name C(24), id N(8,0), grp C(2)"));
        auto t = Table::open(fs_, table, Access::Exclusive, 2000ms);
        auto index = CdxIndex::openOrCreate(fs_, *t, *functions_);
        index->createTag({"NAME", "name", "", false, false, false});
        index->createTag({"ID", "id", "", false, false, true});
        index->createTag({"GRP", "grp + name", "id > 0", false, false, false});
        return table;
    }
    // Every record of the table is found through NAME and ID, and the index checks whole.
    void expectIndexWhole(const std::string& table, Access access) {
        auto t = Table::open(fs_, table, access, 2000ms);
        auto index = CdxIndex::openStructural(fs_, *t, *functions_);
        ASSERT_TRUE(index);
        EXPECT_EQ(index->check(), std::vector<std::string>{});
        CdxOrder byName(*index, index->requireTag("NAME"));
        CdxOrder byId(*index, index->requireTag("ID"));
        std::string rec;
        Value v;
        for (std::uint32_t r = 1; r <= t->recordCount(); ++r) {
            ASSERT_TRUE(t->readRecord(r, rec));
            t->getValue(rec, *t->structure().find("NAME"), v);
            const auto byNameHit = byName.seek(v, false);
            EXPECT_TRUE(byNameHit.found && byNameHit.recno == r) << v.text();
            t->getValue(rec, *t->structure().find("ID"), v);
            const auto byIdHit = byId.seek(v, false);
            EXPECT_TRUE(byIdHit.found && byIdHit.recno == r) << r;
        }
    }

    PosixFileSystem fs_;
    std::unique_ptr<FunctionRegistry> functions_ = makeBuiltinRegistry();
};

std::string nameOf(int child, int n, bool changed) {
    return "P" + std::to_string(child) + "-" + std::to_string(n) + (changed ? "-X" : "");
}

// Child c appends `each` records (ids c * 100000 + n) and changes the name of every other one,
// seeking its own record through the index after each step.
void appendAndChange(const std::string& table, int c, int each) {
    PosixFileSystem cfs;
    auto reg = makeBuiltinRegistry();
    auto t = Table::open(cfs, table, Access::Shared, 10000ms);
    auto index = CdxIndex::openStructural(cfs, *t, *reg);
    if (!index) throw std::runtime_error("no index");
    const Field& name = *t->structure().find("NAME");
    const Field& id = *t->structure().find("ID");
    const Field& grp = *t->structure().find("GRP");
    std::vector<std::uint32_t> mine;
    std::string rec;
    for (int n = 0; n < each; ++n) {
        rec = t->blankRecord();
        t->setValue(rec, name, Value::character(nameOf(c, n, false)));
        t->setValue(rec, id, Value::numeric(c * 100000 + n));
        t->setValue(rec, grp, Value::character(std::string(1, char('A' + n % 3))));
        mine.push_back(t->append(rec));
        if (n % 2 == 1) {
            const std::uint32_t r = mine[std::size_t(n - 1)];
            if (!t->lockRecord(r)) throw std::runtime_error("record lock");
            t->readRecord(r, rec);
            t->setValue(rec, name, Value::character(nameOf(c, n - 1, true)));
            t->writeRecord(r, rec);
            t->unlockRecord(r);
        }
        // Read through the index while the others write.
        CdxOrder order(*index, index->requireTag("NAME"));
        if (!order.seek(Value::character(nameOf(c, n, false)), true).found)
            throw std::runtime_error("own record not found");
    }
}

TEST_F(CdxE2eTest, EightProcessesAppendAndChangeKeys) {
    constexpr int kChildren = 8;
    constexpr int kEach = 400;
    const std::string table = makeTable();
    std::vector<pid_t> pids;
    for (int c = 0; c < kChildren; ++c)
        pids.push_back(spawn([&, c] { appendAndChange(table, c, kEach); }));
    for (pid_t p : pids)
        EXPECT_EQ(waitFor(p), 0);
    {
        auto t = Table::open(fs_, table, Access::ReadOnly, 2000ms);
        EXPECT_EQ(t->recordCount(), std::uint32_t(kChildren * kEach));
    }
    expectIndexWhole(table, Access::Exclusive);
}

// Writers killed at random moments, often between a record and its keys: the next writer to
// open the table completes what the killed one left, and every record is found by its keys.
TEST_F(CdxE2eTest, WritersKilledAtRandomMomentsLeaveAWholeIndex) {
    const std::string table = makeTable();
    std::mt19937 random(4711);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<pid_t> pids;
        for (int c = 0; c < 3; ++c)
            pids.push_back(spawn([&, c] { appendAndChange(table, round * 3 + c, 1'000'000); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 60));
        for (pid_t p : pids)
            ::kill(p, SIGKILL);
        for (pid_t p : pids)
            EXPECT_EQ(waitFor(p), 128 + SIGKILL);
        expectIndexWhole(table, Access::Shared);
    }
}

}  // namespace
}  // namespace xbase
