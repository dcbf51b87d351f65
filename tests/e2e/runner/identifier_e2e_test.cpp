// Identifier allocation across processes: several forked processes, each with its own runner
// context, hand out identifiers from one HIGHMARK.DBF and one stock table.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <thread>

#include "runner/core/runner_context.h"
#include "runner/merch/identifiers.h"
#include "tests/e2e/xbase/child_process.h"
#include "tests/support/installation_tables.h"
#include "tests/support/test_installation.h"
#include "xbase/session/session.h"

namespace portiva {
namespace {

using samples::TestInstallation;
using xbase::testing::spawn;
using xbase::testing::waitFor;

// Several processes draw identifiers from the same folder, each through a context of its own, so
// what they share lies on disk. Children write the numbers they got to a file named after their
// process number, and the parent reads these files once the children have ended. Collecting the
// numbers in a set shows whether one was handed out twice. The last test instead has one process
// hold the lock and be killed, to see how the others fare before and after.
class IdentifierProcessesTest : public ::testing::Test {
  protected:
    IdentifierProcessesTest() {
        inst_.makeDir("daten");
        // The one stock record sets the starting point: new identifiers have to lie above
        // 10000011.
        samples::writeTable(inst_.path("daten/prolag.dbf"), "identnr C(8), menge N(5,0)",
                            {{{"identnr", xbase::Value::character("10000011")}}},
                            {{"identnr", "identnr"}});
    }

    // The process number gives each context its own workplace name, while the data folder and the
    // session sequence file are common to them all.
    std::unique_ptr<RunnerContext> context(int process) {
        RunnerOptions o;
        o.baseDirectory = inst_.base();
        o.regional = RegionalSettings{",", ".", "dd.MM.yyyy"};
        o.sessionSequenceFile = inst_.path("seq");
        auto ctx = std::make_unique<RunnerContext>(std::move(o));
        ctx->globals().datdir = inst_.path("daten/");
        ctx->globals().gcwrkplace = "KASSE" + std::to_string(process);
        ctx->globals().idziffern = kTails;
        return ctx;
    }

    // The numbers a child wrote, one per line.
    std::vector<Number> numbersOf(int process) {
        // A file that is absent gives an empty list, which the callers notice by the count they
        // expect.
        std::ifstream in(inst_.path("ids" + std::to_string(process)));
        std::vector<Number> out;
        for (Number n; in >> n;)
            out.push_back(n);
        return out;
    }

    std::optional<Number> highMark() {
        // A new context reads the mark as the other processes left it; 99 lies outside the numbers
        // used for the children.
        auto ctx = context(99);
        return GetHighNum(*ctx, "IDENTNR");
    }

    // The final digits an identifier may have.
    static constexpr const char* kTails = "13579";
    TestInstallation inst_;
};

TEST_F(IdentifierProcessesTest, EightProcessesHandOutDistinctIdentifiers) {
    constexpr int kProcesses = 8, kEach = 2000;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        children.push_back(spawn([this, p] {
            // The context is made after the fork, so no child works with file handles or locks
            // taken over from the parent.
            auto ctx = context(p);
            std::ofstream out(inst_.path("ids" + std::to_string(p)));
            for (int i = 0; i < kEach; ++i) {
                const auto id = newid(*ctx, 0);
                if (!id) throw std::runtime_error("no identifier");
                out << *id << "\n";
            }
        }));
    }
    // All children have to end before their files are read, as the streams are flushed completely
    // only when they close.
    for (pid_t c : children)
        ASSERT_EQ(waitFor(c), 0);
    std::set<Number> all;
    for (int p = 0; p < kProcesses; ++p) {
        const auto ids = numbersOf(p);
        ASSERT_EQ(ids.size(), static_cast<std::size_t>(kEach));
        // Numbers rise within a process even while others draw in between. Equal neighbours would
        // pass here, but not the set's size of 8 × 2000 = 16000.
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        all.insert(ids.begin(), ids.end());
    }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kProcesses * kEach));
    for (Number id : all)
        ASSERT_NE(std::string(kTails).find(char('0' + id % 10)), std::string::npos) << id;
    // 10000011 is taken and 10000012 ends in a digit that is not allowed, which leaves 10000013 as
    // the first.
    EXPECT_EQ(*all.begin(), 10000013);  // after the stock table's highest
    EXPECT_EQ(highMark(), *all.rbegin());
}

TEST_F(IdentifierProcessesTest, BlocksAndSingleIdentifiersNeverOverlap) {
    constexpr int kProcesses = 4, kRounds = 40, kBlock = 50;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        children.push_back(spawn([this, p] {
            auto ctx = context(p);
            std::ofstream out(inst_.path("ids" + std::to_string(p)));
            for (int round = 0; round < kRounds; ++round) {
                // The returned base is only the starting point and is not written itself; the 50
                // identifiers of the block come from stepping on with nextid.
                const auto base = claimident(*ctx, kBlock);
                if (!base) throw std::runtime_error("no block");
                Number id = *base;
                for (int i = 0; i < kBlock; ++i)
                    out << (id = nextid(*ctx, id)) << "\n";
                const auto single = newid(*ctx, 0);
                if (!single) throw std::runtime_error("no identifier");
                out << *single << "\n";
            }
        }));
    }
    for (pid_t c : children)
        ASSERT_EQ(waitFor(c), 0);
    std::set<Number> all;
    std::size_t count = 0;
    for (int p = 0; p < kProcesses; ++p) {
        const auto ids = numbersOf(p);
        count += ids.size();
        all.insert(ids.begin(), ids.end());
    }
    // Each round gives 50 block numbers and one single number, so 4 × 40 × 51 = 8160 lines are
    // due. Checking the lines first keeps a missing number from passing as a lack of duplicates.
    EXPECT_EQ(count, static_cast<std::size_t>(kProcesses * kRounds * (kBlock + 1)));
    EXPECT_EQ(all.size(), count);
}

TEST_F(IdentifierProcessesTest, AKilledHolderDoesNotBlockTheOthers) {
    {
        // This context is gone before the fork, so the holder inherits nothing from it.
        auto ctx = context(0);
        ASSERT_TRUE(newid(*ctx, 0));
    }
    // The pipe carries the signal that the holder has its lock; without it the parent could ask
    // too early and get an identifier.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = spawn([this, &ready] {
        auto ctx = context(1);
        if (!OpenHighmark(*ctx, "IDENTNR")) throw std::runtime_error("no group");
        const char c = 'x';
        if (::write(ready[1], &c, 1) != 1) throw std::runtime_error("pipe");
        // pause returns after a handled signal, so the loop keeps the process, and with it the
        // lock, alive until it is killed.
        for (;;)
            ::pause();
    });
    char c = 0;
    // Blocks until the holder has written its byte, which it does only after opening the group.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    auto ctx = context(2);
    // Shortens the waiting for the lock, so the refused call below comes back soon.
    ctx->session().settings().retry = std::chrono::milliseconds(200);
    std::vector<int> reported;
    ctx->setErrorReporter([&](const xbase::Error& e) { reported.push_back(e.number()); });
    EXPECT_EQ(newid(*ctx, 0), std::nullopt);  // the holder has the lock
    ::kill(holder, SIGKILL);
    // 128 plus the signal number 9 gives 137. Waiting here also makes sure that the process has
    // ended and its locks are released before the next attempt.
    EXPECT_EQ(waitFor(holder), 128 + SIGKILL);
    const auto id = newid(*ctx, 0);  // the lock died with the holder
    ASSERT_TRUE(id);
    EXPECT_EQ(highMark(), *id);
    // Error 109 was reported once, by the refused call; the later successful one added nothing.
    EXPECT_EQ(reported, std::vector<int>{109});
}

}  // namespace
}  // namespace portiva
