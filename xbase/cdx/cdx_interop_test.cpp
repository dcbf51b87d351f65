// Tags written by this engine, read by an independent reader (Perl's XBase::Index through
// its index_dump program): same keys, same record numbers, same order as our walk.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "xbase/cdx/cdx_test_support.h"

namespace xbase {
namespace {

// Collects what the command writes to standard output. The exit status is dropped and a failed
// popen gives an empty string, so callers see a failure only in the text: as an empty answer or as
// a mismatch.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    ::pclose(p);
    return out;
}

class CdxInteropTest : public testing::CdxFixture {};

TEST_F(CdxInteropTest, PerlReadsOurTagsAfterManyChanges) {
    // The shell's command -v prints something only when it finds the program, so empty output
    // means there is no reader to compare with.
    if (run("command -v index_dump").empty()) GTEST_SKIP() << "index_dump not installed";
    makeTable("name C(20), qty N(10,2), day D");
    index_->createTag({"NAME", "name", "", false, false, false});
    index_->createTag({"QTY", "qty", "", false, false, false});
    index_->createTag({"DAY", "day", "", false, false, false});
    index_->createTag({"BIGQ", "qty", "qty > 0", false, false, false});
    index_->createTag({"NAMED", "name", "", false, false, true});
    // A fixed seed gives the same sequence of random numbers on each run.
    std::mt19937 rng(99);
    auto rec = [&]() -> Values {
        std::string name;
        for (int i = 0, n = 1 + int(rng() % 20); i < n; ++i)
            name += char('A' + rng() % 26);
        // Amounts run from -10000.00 to 10000.00 in steps of 0.01, so both signs of the double
        // encoding are covered and about half the records meet BIGQ's condition.
        return {{"NAME", Value::character(name)},
                {"QTY", Value::numeric(double(int(rng() % 2000001) - 1000000) / 100.0, 2)},
                {"DAY", Value::date(2440000 + std::int32_t(rng() % 20000))}};
    };
    for (int i = 0; i < 3000; ++i)
        add(rec());
    for (int i = 0; i < 2000; ++i)
        change(1 + rng() % 3000, rec());
    // Both are dropped before reopen, so the walk below starts from the files and not from nodes
    // still held after the edits.
    index_.reset();
    table_.reset();

    const std::string cdx = CdxIndex::structuralPath(fs_, tablePath_);
    reopen(Access::Exclusive);
    struct Case {
        const char* tag;
        const char* type;
        bool reversed;
    };
    for (const Case& c :
         {Case{"NAME", "char", false}, Case{"QTY", "num", false}, Case{"DAY", "num", false},
          Case{"BIGQ", "num", false}, Case{"NAMED", "char", true}}) {
        const CdxKeyFormat format = index_->requireTag(c.tag).format();
        auto ours = walk(c.tag);
        // NAMED is walked here in the opposite direction to index_dump. Reversing the whole list
        // also turns round the record numbers within equal keys, which sorting by key alone would
        // not do.
        if (c.reversed) std::reverse(ours.begin(), ours.end());
        std::string want;
        char num[64];
        for (const auto& [key, recno] : ours) {
            if (format.type == CdxKeyType::Character) {
                want += cdxKeyText(format, key);
            } else {
                // Perl prints numbers with 15 significant digits by default, so 12.50 must read
                // 12.5 on both sides. Dates take this path too, as plain day numbers.
                std::snprintf(num, sizeof num, "%.15g", cdxDecodeDouble(key.data()));
                want += num;
            }
            want += " " + std::to_string(recno) + "\n";
        }
        // Error output is merged in, so a message from the reader shows up in the failed
        // comparison.
        const std::string got =
            run("index_dump --type=" + std::string(c.type) + " '" + cdx + "' " + c.tag + " 2>&1");
        // Two empty lists would compare equal; this makes sure that each tag really held entries.
        EXPECT_GT(ours.size(), 1000u) << c.tag;
        EXPECT_EQ(got, want) << c.tag;
    }
    EXPECT_EQ(index_->check(), std::vector<std::string>{});
}

// Integer keys (4 bytes) and the keys of a nullable tag (marker byte first) in the order
// Perl walks them. Perl decodes a 4-byte key as a number of its own (negative values come out
// as 2^31 + |v|): the record order is what both must agree on, and the bytes of the
// character keys.
TEST_F(CdxInteropTest, PerlWalksIntegerAndNullableTagsInOurOrder) {
    if (run("command -v index_dump").empty()) GTEST_SKIP() << "index_dump not installed";
    makeTable("id I, name C(6) NULL");
    index_->createTag({"ID", "id", "", false, false, false});
    index_->createTag({"NAME", "name", "", false, false, false});
    std::mt19937 rng(7);
    for (int i = 0; i < 600; ++i) {
        // One to six letters drawn from only three: short names repeat often, which puts the order
        // of equal keys to the test.
        std::string name(1 + rng() % 6, 'a');
        for (char& c : name)
            c = char('a' + rng() % 3);
        add({{"id", Value::integer(std::int64_t(rng() % 200001) - 100000)},
             {"name", rng() % 7 == 0 ? Value::null() : Value::character(name)}});
    }
    index_.reset();
    table_.reset();
    const std::string cdx = CdxIndex::structuralPath(fs_, tablePath_);
    reopen(Access::Exclusive);
    for (const char* tag : {"ID", "NAME"}) {
        SCOPED_TRACE(tag);
        std::string wantRecnos, gotRecnos, wantKeys, gotKeys;
        for (const auto& [key, recno] : walk(tag)) {
            wantRecnos += std::to_string(recno) + " ";
            // Only blanks are stripped: the marker byte stays in front, and a NULL key keeps its
            // zero bytes.
            std::string k = key;
            while (!k.empty() && k.back() == ' ')
                k.pop_back();
            wantKeys += k + "\n";
        }
        const std::string type = std::string(tag) == "ID" ? "num" : "char";
        const std::string got =
            run("index_dump --type=" + type + " '" + cdx + "' " + tag + " 2>&1");
        std::size_t at = 0;
        while (at < got.size()) {
            const std::size_t end = got.find('\n', at);
            const std::string line = got.substr(at, end - at);
            // The record number follows the last blank. Without a blank, space + 1 wraps to 0 and
            // the whole line lands in both lists, so an error message breaks the comparison
            // visibly.
            const std::size_t space = line.rfind(' ');
            gotRecnos += line.substr(space + 1) + " ";
            gotKeys += line.substr(0, space) + "\n";
            // A last line without a newline ends the loop here; substr has already taken the rest
            // of the text.
            at = end == std::string::npos ? got.size() : end + 1;
        }
        EXPECT_EQ(gotRecnos, wantRecnos);
        if (type == "char") {
            EXPECT_EQ(gotKeys, wantKeys);
        }
    }
    EXPECT_EQ(index_->check(), std::vector<std::string>{});
}

}  // namespace
}  // namespace xbase
