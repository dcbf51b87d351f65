// No writer starved: processes appending and changing keys as fast as they can on one table
// with a structural index all get their turn. Every lock wait is a blocking wait with the
// session's retry time (2 s), so no operation may fail with 108 or 109, and the busiest of all
// eight processes, of either kind, may do fewer than four times the operations of the least
// busy one: an appender waits for the index lock like a key changer does (and only tries the
// table's header lock under it), so the appenders do not queue behind one another for the
// header first. The figures are printed. The run lasts XBASE_FAIRNESS_SECONDS (default 20).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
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
    const auto [least, most] = std::minmax_element(counts.begin(), counts.end());
    ASSERT_GT(*least, 0) << all;
    EXPECT_LT(*most, 4 * *least) << "operations per process: " << all;
}

}  // namespace
}  // namespace xbase
