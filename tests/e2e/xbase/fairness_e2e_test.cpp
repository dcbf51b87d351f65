// No writer starved: processes appending and changing keys as fast as they can on one table
// with a structural index all get their turn. Every lock wait is a blocking wait with the
// session's retry time (2 s), so no operation may fail with 108 or 109, and the busiest of all
// eight processes, of either kind, may do fewer than four times the operations of the least
// busy one: an appender waits for the index lock like a key changer does (and only tries the
// table's header lock under it), so the appenders do not queue behind one another for the
// header first. That comparison across kinds needs a processor for each process: with fewer
// (a small build machine), the eight share the processors evenly and their counts follow what
// an operation of each kind costs in processor time, so then only processes of the same kind
// are compared. The figures are printed. The run lasts XBASE_FAIRNESS_SECONDS (default 20).
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "xbase/base/error.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"
#include "xbase/session/test_support.h"
#include "xbase/table/field_list.h"

namespace xbase {
namespace {

using Clock = std::chrono::steady_clock;
using testing::spawn;
using testing::waitFor;

std::chrono::seconds runTime() {
    const char* s = std::getenv("XBASE_FAIRNESS_SECONDS");
    return std::chrono::seconds(s && std::atoi(s) > 0 ? std::atoi(s) : 20);
}

// The processors this process may run on.
int processorsAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

class FairnessE2E : public testing::TempDir {
  protected:
    // A stock-like table of 200 records with tags on the identifier and the branch.
    std::string table() {
        PosixFileSystem fs;
        CreateOptions o;
        o.layout = Layout::Plain;
        Table::create(fs, path("t.dbf"), parseFieldList("ident C(8), fil C(3), menge N(5,0)"), o);
        Session s;
        WorkArea& a = s.use(path("t.dbf"), "", Access::Exclusive);
        for (int i = 1; i <= 200; ++i)
            a.append({{"ident", Value::character(std::to_string(100000 + i))},
                      {"fil", Value::character(std::to_string(i % 7))}});
        a.indexes().createTag({"IDENT", "ident", "", false, false, false});
        a.indexes().createTag({"FIL", "fil + ident", "", false, false, false});
        return path("t.dbf");
    }
};

TEST_F(FairnessE2E, FourAppendersAndFourKeyChangersAllGetTheirTurn) {
    const std::string p = table();
    const auto until = Clock::now() + runTime();
    constexpr int kAppenders = 4, kChangers = 4;
    std::vector<pid_t> children;
    for (int c = 0; c < kAppenders + kChangers; ++c) {
        children.push_back(spawn([&, c] {
            Session s;  // the platform's retry time of 2 s
            WorkArea& a = s.use(p);
            std::minstd_rand random(static_cast<unsigned>(c + 1));
            long ops = 0;
            while (Clock::now() < until) {
                if (c < kAppenders) {
                    a.append({{"ident", Value::character(std::to_string(c * 10'000'000 + ops))},
                              {"fil", Value::character(std::to_string(c))}});
                } else {
                    a.goTo(1 + random() % 200);
                    a.replace("fil", Value::character(std::to_string(random() % 1000)));
                }
                ++ops;
            }
            std::ofstream(path("count" + std::to_string(c))) << ops;
        }));
    }
    for (pid_t pid : children)
        EXPECT_EQ(waitFor(pid), 0) << "a process gave up (see its message above)";
    std::vector<long> counts;
    for (int c = 0; c < kAppenders + kChangers; ++c) {
        long n = 0;
        std::ifstream(path("count" + std::to_string(c))) >> n;
        counts.push_back(n);
    }
    std::string all;
    for (long n : counts)
        all += std::to_string(n) + " ";
    std::printf("operations per process (appenders, then key changers): %s\n", all.c_str());
    std::vector<std::pair<int, int>> groups = {{0, kAppenders + kChangers}};
    if (processorsAvailable() < kAppenders + kChangers) {
        std::printf("fewer processors than processes: each kind compared on its own\n");
        groups = {{0, kAppenders}, {kAppenders, kAppenders + kChangers}};
    }
    for (const auto& [from, to] : groups) {
        const auto [least, most] = std::minmax_element(counts.begin() + from, counts.begin() + to);
        ASSERT_GT(*least, 0) << all;
        EXPECT_LT(*most, 4 * *least) << "operations per process: " << all;
    }
}

}  // namespace
}  // namespace xbase
