// Locks and appends across processes, and appends killed at random moments.
// Children are forked; each opens the table on its own, as another program would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "xbase/base/error.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"
#include "xbase/session/test_support.h"
#include "xbase/table/field_list.h"

namespace xbase {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using testing::errorOf;
using testing::spawn;
using testing::waitFor;

struct Pipe {
    int fd[2];
    Pipe() { EXPECT_EQ(::pipe(fd), 0); }
    ~Pipe() {
        ::close(fd[0]);
        ::close(fd[1]);
    }
    void put(char c) { EXPECT_EQ(::write(fd[1], &c, 1), 1); }
    char get() {
        char c = 0;
        return ::read(fd[0], &c, 1) == 1 ? c : '\0';
    }
};

class LockE2E : public testing::TempDir {
  protected:
    std::string table(const std::string& fields, Layout layout = Layout::Memo,
                      int blankRecords = 0) {
        PosixFileSystem fs;
        CreateOptions o;
        o.layout = layout;
        Table::create(fs, path("t.dbf"), parseFieldList(fields), o);
        Session s;
        WorkArea& a = s.use(path("t.dbf"));
        for (int i = 0; i < blankRecords; ++i)
            a.appendBlank();
        return path("t.dbf");
    }
};

TEST_F(LockE2E, EightProcessesIncrementOneCounterExactly) {
    const std::string p = table("n N(10,0)", Layout::Plain, 1);
    constexpr int kProcs = 8, kRounds = 500;
    std::vector<pid_t> children;
    for (int c = 0; c < kProcs; ++c) {
        children.push_back(spawn([&] {
            Session s;
            s.settings().retry = 60s;
            WorkArea& a = s.use(p);
            for (int i = 0; i < kRounds; ++i) {
                if (!a.lockRecord(1)) throw Error(err::kRecordInUse, "no lock");
                a.replace("n", Value::numeric(a.value("n").asDouble() + 1));
                a.unlockRecord(1);
            }
        }));
    }
    for (pid_t pid : children)
        EXPECT_EQ(waitFor(pid), 0);
    Session s;
    WorkArea& a = s.use(p);
    EXPECT_EQ(a.value("n").asDouble(), kProcs * kRounds);
}

TEST_F(LockE2E, ConcurrentAppendsLoseAndDoubleNothing) {
    const std::string p = table("proc N(3,0), seq N(8,0), notiz M");
    constexpr int kProcs = 4, kEach = 1000;
    std::vector<pid_t> children;
    for (int c = 0; c < kProcs; ++c) {
        children.push_back(spawn([&, c] {
            Session s;
            s.settings().retry = 60s;
            WorkArea& a = s.use(p);
            for (int i = 1; i <= kEach; ++i)
                a.append({{"proc", Value::numeric(c)},
                          {"seq", Value::numeric(i)},
                          {"notiz", Value::character("memo " + std::to_string(c * kEach + i))}});
        }));
    }
    for (pid_t pid : children)
        EXPECT_EQ(waitFor(pid), 0);
    Session s;
    WorkArea& a = s.use(p);
    ASSERT_EQ(a.recCount(), std::uint32_t(kProcs * kEach));
    const TableStructure& st = a.structure();
    EXPECT_EQ(std::filesystem::file_size(p),
              st.headerLength + std::uint64_t(kProcs * kEach) * st.recordLength + 1);
    std::set<std::pair<int, int>> seen;
    for (a.goTop(); !a.eof(); a.skip()) {
        const int c = static_cast<int>(a.value("proc").asDouble());
        const int i = static_cast<int>(a.value("seq").asDouble());
        EXPECT_TRUE(seen.insert({c, i}).second) << c << "/" << i;
        EXPECT_EQ(a.value("notiz").text(), "memo " + std::to_string(c * kEach + i));
    }
    EXPECT_EQ(seen.size(), std::size_t(kProcs * kEach));
}

TEST_F(LockE2E, ALockOfAnotherProcessFailsAfterTheRetryTimeAndSucceedsOnceReleased) {
    const std::string p = table("n N(5,0)", Layout::Plain, 2);
    Pipe toParent, toChild;
    const pid_t child = spawn([&] {
        Session s;
        WorkArea& a = s.use(p);
        if (!a.lockRecord(1)) throw Error(err::kRecordInUse, "no lock");
        toParent.put('L');
        toChild.get();  // 'U': release a little later
        std::this_thread::sleep_for(500ms);
        a.unlockAll();
        toChild.get();  // end
    });
    ASSERT_EQ(toParent.get(), 'L');
    Session s;
    ASSERT_EQ(s.settings().retry, 2000ms);
    WorkArea& a = s.use(p);
    a.goTo(1);
    auto t0 = Clock::now();
    int number = 0;
    try {
        a.replace("n", Value::numeric(1));
    } catch (const Error& e) {
        number = e.number();
    }
    const auto waited = Clock::now() - t0;
    EXPECT_EQ(number, err::kRecordInUse);
    EXPECT_GE(waited, 1900ms);
    EXPECT_LT(waited, 4000ms);
    a.goTo(2);
    EXPECT_TRUE(a.lockRecord());  // other records stay free
    toChild.put('U');
    t0 = Clock::now();
    EXPECT_TRUE(a.lockRecord(1));  // released during the retry
    EXPECT_LT(Clock::now() - t0, 1900ms);
    toChild.put('E');
    EXPECT_EQ(waitFor(child), 0);
}

TEST_F(LockE2E, ClosingASecondViewInTheLockingProcessKeepsTheLock) {
    const std::string p = table("n N(5,0)", Layout::Plain, 1);
    Session s;
    WorkArea& first = s.use(p, "first");
    ASSERT_TRUE(first.lockRecord(1));
    s.use(p, "second");
    s.close("second");
    Session other;  // a second session in this process: another view too
    other.use(p);
    other.closeAll();
    const pid_t child = spawn([&] {
        Session c;
        c.settings().retry = 300ms;
        if (c.use(p).lockRecord(1)) throw Error(0, "the lock was lost");
    });
    EXPECT_EQ(waitFor(child), 0);
}

// An append to a table with an index takes the index lock first and only tries the header lock;
// while another process holds the header lock (a header lock of its own, then its own append,
// which takes the index lock under it), the appender must wait for the header without holding
// the index lock. Past its retry time it fails with the header's error and writes nothing;
// when the header is released in time, both appends are stored and the index holds both.
TEST_F(LockE2E, AnAppendWaitsForAHeaderLockHeldElsewhereWithoutHoldingTheIndex) {
    const std::string p = table("ident C(8), n N(5,0)", Layout::Plain, 0);
    {
        Session s;
        WorkArea& a = s.use(p, "", Access::Exclusive);
        a.append({{"ident", Value::character("START")}});
        a.indexes().createTag({"IDENT", "ident", "", false, false, false});
    }
    Pipe toParent, toChild;
    const pid_t child = spawn([&] {
        Session s;  // 2 s: an index lock kept by the waiting appender would make this fail
        WorkArea& a = s.use(p);
        if (!a.lockHeader()) throw Error(err::kRecordInUse, "no header lock");
        toParent.put('L');
        toChild.get();  // 'A': the parent is about to wait for the header
        std::this_thread::sleep_for(300ms);
        const auto t0 = Clock::now();
        a.append({{"ident", Value::character("HOLDER")}});
        if (Clock::now() - t0 > 1s) throw Error(0, "the index lock was not free");
        std::this_thread::sleep_for(200ms);
        a.unlockAll();
        toChild.get();  // end
    });
    ASSERT_EQ(toParent.get(), 'L');
    Session s;
    WorkArea& a = s.use(p);
    const std::string before = slurp(p);
    const std::string beforeIndex = slurp(path("t.cdx"));
    struct Case {
        const char* name;
        std::chrono::milliseconds retry;
        int error;
    } cases[] = {
        {"header held past the retry time", 400ms, err::kRecordInUse},
        {"header released during the wait", 10s, 0},
    };
    for (const Case& c : cases) {
        s.settings().retry = c.retry;
        if (c.error == 0) toChild.put('A');
        const auto t0 = Clock::now();
        EXPECT_EQ(errorOf([&] {
                      a.append({{"ident", Value::character("WAITER")}});
                  }),
                  c.error)
            << c.name;
        const auto waited = Clock::now() - t0;
        EXPECT_GE(waited, c.error ? c.retry : 450ms) << c.name;
        EXPECT_LT(waited, 5s) << c.name;
        if (c.error) {
            EXPECT_EQ(slurp(p), before) << c.name << ": a refused append writes nothing";
            EXPECT_EQ(slurp(path("t.cdx")), beforeIndex) << c.name;
        }
    }
    toChild.put('E');
    EXPECT_EQ(waitFor(child), 0) << "the holder's append did not get the index lock";
    s.closeAll();
    WorkArea& check = s.use(p, "", Access::Exclusive);
    ASSERT_EQ(check.recCount(), 3u);
    EXPECT_EQ(check.indexes().index()->check(), std::vector<std::string>{});
    for (const char* ident : {"START", "HOLDER", "WAITER"})
        EXPECT_TRUE(check.indexes().seek(Value::character(ident), false, false, "IDENT")) << ident;
}

// Kills an appending process at random moments; after each kill the table opens in this
// engine, in the xbase tool and in the Python dbf module, holding every record whose append
// had returned.
TEST_F(LockE2E, AppendsKilledAtRandomMomentsLoseNoCommittedRecord) {
    const std::string p = table("proc N(3,0), seq N(8,0), notiz M");
    std::mt19937 random(12345);
    for (int round = 1; round <= 6; ++round) {
        Pipe committed;
        const pid_t child = spawn([&] {
            Session s;
            WorkArea& a = s.use(p);
            for (std::int32_t i = 1;; ++i) {
                a.append({{"proc", Value::numeric(round)},
                          {"seq", Value::numeric(i)},
                          {"notiz",
                           Value::character(std::string(static_cast<std::size_t>(i % 200), 'm'))}});
                if (::write(committed.fd[1], &i, sizeof i) != sizeof i) return;
            }
        });
        // The kill comes at a random moment after the first committed append, so that every
        // round has something to lose, however slow the machine is at starting the child.
        std::int32_t last = 0, i = 0;
        ASSERT_EQ(::read(committed.fd[0], &last, sizeof last), static_cast<ssize_t>(sizeof last));
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 40));
        ::kill(child, SIGKILL);
        waitFor(child);
        ::close(committed.fd[1]);
        committed.fd[1] = ::open("/dev/null", O_WRONLY);
        while (::read(committed.fd[0], &i, sizeof i) == sizeof i)
            last = i;
        ASSERT_GT(last, 0);

        Session s;
        WorkArea& a = s.use(p, "", Access::ReadOnly);
        std::set<int> seqs;
        for (a.goTop(); !a.eof(); a.skip()) {
            if (static_cast<int>(a.value("proc").asDouble()) != round) continue;
            const int seq = static_cast<int>(a.value("seq").asDouble());
            seqs.insert(seq);
            EXPECT_EQ(a.value("notiz").text().size(), std::size_t(seq % 200));
        }
        for (int k = 1; k <= last; ++k)
            ASSERT_TRUE(seqs.count(k)) << "round " << round << " seq " << k;
        const std::uint32_t count = a.recCount();
        s.closeAll();

        const std::string tool = std::string(BUILD_BIN_DIR) + "/xbase list " + p + " > /dev/null";
        EXPECT_EQ(std::system(tool.c_str()), 0);
        const std::string py =
            std::string(PYTHON3) +
            " -c \"import dbf,sys; t=dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY); "
            "n=len([r for r in t]); sys.exit(0 if n == int(sys.argv[2]) else 1)\" " +
            p + " " + std::to_string(count);
        EXPECT_EQ(std::system(py.c_str()), 0) << "python dbf disagrees on " << count << " records";
    }
}

}  // namespace
}  // namespace xbase
