// A writer that dies after its record reached the table and before its keys reached the index:
// a forked child whose change is cut off right there (an observer registered before the index
// ends the process, as a kill would, locks and all). What it leaves is reported by a reader,
// and repaired by the next writer, whatever that writer does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "tests/e2e/xbase/child_process.h"
#include "xbase/cdx/cdx_test_support.h"

namespace xbase {
namespace {

using testing::spawn;
using testing::waitFor;

// Ends the process once the table has stored a change, before any later observer hears of it.
class DieAfterTableWrite : public TableObserver {
  public:
    void recordAppended(std::uint32_t, std::string_view) override { ::_exit(0); }
    void recordChanged(std::uint32_t, std::string_view, std::string_view) override { ::_exit(0); }
    void deletionChanged(std::uint32_t, bool, std::string_view) override {}
    void tableRewritten() override {}
};

class CdxRepairTest : public testing::CdxFixture {
  protected:
    // Names a..e in records 1..5, tags NAME (name) and UNAME (unique, upper(name)).
    void makeNames(const std::string& name = "items.dbf") {
        makeTable("name C(8), n N(4,0)", name);
        for (const char* v : {"a", "b", "c", "d", "e"})
            add({{"name", Value::character(std::string_view(v))}});
        index_->createTag({"NAME", "name", "", false, false, false});
        index_->createTag({"UNAME", "upper(name)", "", true, false, false});
        index_.reset();
        table_.reset();
    }

    // The change made by a child that dies between the table and the index.
    void interrupted(const std::function<void(Table&)>& change) {
        const pid_t child = spawn([&] {
            DieAfterTableWrite dying;
            auto table = Table::open(fs_, tablePath_, Access::Shared, std::chrono::seconds(2));
            table->addObserver(&dying);
            auto index = CdxIndex::openStructural(fs_, *table, *functions_);
            change(*table);
        });
        ASSERT_EQ(waitFor(child), 0);
    }

    std::vector<std::string> names(const std::string& tag) {
        std::vector<std::string> out;
        for (const auto& [key, recno] : walk(tag))
            out.push_back(key.substr(0, key.find(' ')) + std::to_string(recno));
        return out;
    }
};

TEST_F(CdxRepairTest, TheNextWriterCompletesAnInterruptedUpdate) {
    struct Case {
        const char* what;
        std::function<void(Table&)> change;
        std::uint32_t recno;
        std::vector<std::string> name;  // tag NAME afterwards, as key + record number
        std::size_t unique;             // entries of the unique tag UNAME afterwards
    };
    auto setName = [](std::uint32_t r, const char* v) {
        return [r, v](Table& t) {
            std::string rec;
            ASSERT_TRUE(t.readRecord(r, rec));
            t.setValue(rec, *t.structure().find("name"), Value::character(std::string_view(v)));
            t.writeRecord(r, rec);
        };
    };
    const std::vector<Case> cases = {
        {"append",
         [](Table& t) {
             std::string rec = t.blankRecord();
             t.setValue(rec, *t.structure().find("name"), Value::character(std::string_view("f")));
             t.append(rec);
         },
         6,
         {"a1", "b2", "c3", "d4", "e5", "f6"},
         6},
        {"key change", setName(2, "z"), 2, {"a1", "c3", "d4", "e5", "z2"}, 5},
        // The last entry in order is the one the collation check looks at on opening.
        {"key change of the last entry", setName(5, "f"), 5, {"a1", "b2", "c3", "d4", "f5"}, 5},
        {"key change to a key another record has",
         setName(4, "a"),
         4,
         {"a1", "a4", "b2", "c3", "e5"},
         4},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeNames("t" + std::to_string(++n) + ".dbf");
        interrupted(c.change);

        reopen(Access::ReadOnly);  // a reader sees it, and leaves it
        const std::vector<std::string> seen = index_->check();
        ASSERT_FALSE(seen.empty());
        EXPECT_NE(seen.front().find("Satz " + std::to_string(c.recno) + " wurde unterbrochen"),
                  std::string::npos)
            << seen.front();

        reopen(Access::Shared);  // the next writer completes it before anything else
        EXPECT_EQ(index_->check(), std::vector<std::string>{});
        EXPECT_EQ(names("NAME"), c.name);
        EXPECT_EQ(names("UNAME").size(), c.unique);
        add({{"name", Value::character(std::string_view("g"))}});
        EXPECT_EQ(index_->check(), std::vector<std::string>{});
    }
}

// The mark is found by whoever takes the index lock next: here a change of another record in
// a handle that was open before the writer died.
TEST_F(CdxRepairTest, AWriterOpenBeforeTheDeathRepairsWithItsNextUpdate) {
    makeNames();
    reopen(Access::Shared);
    EXPECT_EQ(names("NAME").size(), 5u);
    interrupted([](Table& t) {
        std::string rec;
        t.readRecord(3, rec);
        t.setValue(rec, *t.structure().find("name"), Value::character(std::string_view("y")));
        t.writeRecord(3, rec);
    });
    change(5, {{"name", Value::character(std::string_view("x"))}});
    EXPECT_EQ(names("NAME"), (std::vector<std::string>{"a1", "b2", "d4", "x5", "y3"}));
    EXPECT_EQ(index_->check(), std::vector<std::string>{});
}

}  // namespace
}  // namespace xbase
