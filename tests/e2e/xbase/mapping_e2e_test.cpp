// Files shared by processes that map them and processes that read and write them with
// pread/pwrite: both kinds together append and change keys on one table with three tags,
// and the xbase tool's check finds table and index sound afterwards. And a second process that
// shortens the table or its index under our mappings (as another program's pack, reindex or
// truncate would) gets us the engine's errors, the same with and without the mapping, never a
// SIGBUS.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "child_process.h"
#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/cdx/cdx_order.h"
#include "xbase/functions/functions.h"
#include "xbase/session/test_support.h"
#include "xbase/table/field_list.h"

namespace xbase {
namespace {

using namespace std::chrono_literals;

using testing::spawn;
using testing::waitFor;

class MappingE2E : public testing::TempDir {
  protected:
    // A table with three tags in its structural index and count records.
    void build(int count) {
        PosixFileSystem fs;
        Table::create(fs, table(), parseFieldList("name C(24), id N(8,0), grp C(2)"));
        auto t = Table::open(fs, table(), Access::Exclusive, 2000ms);
        for (int i = 0; i < count; ++i)
            t->append(record(*t, "R" + std::to_string(i), i));
        auto index = CdxIndex::openOrCreate(fs, *t, *functions_);
        index->createTag({"NAME", "name", "", false, false, false});
        index->createTag({"ID", "id", "", false, false, true});
        index->createTag({"GRP", "grp + name", "id >= 0", false, false, false});
    }
    static std::string record(Table& t, const std::string& name, int id) {
        std::string rec = t.blankRecord();
        t.setValue(rec, *t.structure().find("NAME"), Value::character(name));
        t.setValue(rec, *t.structure().find("ID"), Value::numeric(id));
        t.setValue(rec, *t.structure().find("GRP"), Value::character(std::string(1, 'A' + id % 3)));
        return rec;
    }
    std::string table() { return path("shared.dbf"); }
    std::string index() { return path("shared.cdx"); }
    std::unique_ptr<FunctionRegistry> functions_ = makeBuiltinRegistry();
};

TEST_F(MappingE2E, MappedAndUnmappedProcessesShareOneTableAndIndex) {
    constexpr int kChildren = 6;
    constexpr int kEach = 300;
    build(0);
    std::vector<pid_t> pids;
    for (int c = 0; c < kChildren; ++c) {
        pids.push_back(spawn([&, c] {
            PosixFileSystem fs(c % 2 == 0 ? Mapping::Auto : Mapping::Off);
            auto reg = makeBuiltinRegistry();
            auto t = Table::open(fs, table(), Access::Shared, 10000ms);
            auto idx = CdxIndex::openStructural(fs, *t, *reg);
            if (!idx) throw std::runtime_error("no index");
            if (t->file().mapped() != (c % 2 == 0)) throw std::runtime_error("mapping");
            const Field& name = *t->structure().find("NAME");
            std::string rec;
            for (int n = 0; n < kEach; ++n) {
                const int id = c * 1000 + n;
                const std::uint32_t r = t->append(record(*t, "P" + std::to_string(id), id));
                if (n % 2 == 1) {
                    if (!t->lockRecord(r)) throw std::runtime_error("lock");
                    if (!t->readRecord(r, rec)) throw std::runtime_error("read");
                    t->setValue(rec, name, Value::character("X" + std::to_string(id)));
                    t->writeRecord(r, rec);
                    t->unlockRecord(r);
                }
                CdxOrder order(*idx, idx->requireTag("ID"));
                const auto hit = order.seek(Value::numeric(id), true);
                if (!hit.found || hit.recno != r) throw std::runtime_error("own record not found");
            }
        }));
    }
    for (pid_t p : pids)
        EXPECT_EQ(waitFor(p), 0);
    const std::string check = std::string(BUILD_BIN_DIR) + "/xbase check " + table();
    EXPECT_EQ(std::system(check.c_str()), 0);
    PosixFileSystem fs;
    auto t = Table::open(fs, table(), Access::ReadOnly, 0ms);
    EXPECT_EQ(t->recordCount(), std::uint32_t(kChildren * kEach));
}

// Another process cuts a file down under our open, warmed-up handles. Every case is run with
// the mapping and without it and must end in the same engine error.
TEST_F(MappingE2E, AFileShortenedByAnotherProcessGivesTheEnginesErrorNeverABusError) {
    enum class Op { Seek, Walk, Append, ReadLate };
    struct Case {
        const char* name;
        bool cutIndex;       // else the table
        std::uint64_t keep;  // bytes kept (of the table: beyond its header)
        bool stepCounter;    // the cutter also steps the index's change counter (a reindex)
        Op op;
        int error;  // expected Error number; 0: no error but false (ReadLate)
    } cases[] = {
        {"index emptied, seek", true, 0, false, Op::Seek, err::kIndexCorrupt},
        {"index cut to its header in a reindex, seek", true, 1024, true, Op::Seek,
         err::kIndexCorrupt},
        {"index cut in half in a reindex, walk", true, 0, true, Op::Walk, err::kIndexCorrupt},
        {"table cut to its header, append", false, 0, false, Op::Append, err::kTableCorrupted},
        {"table cut to its header, read of a late record", false, 0, false, Op::ReadLate, 0},
    };
    constexpr int kRecords = 3000;
    for (const Mapping m : {Mapping::Auto, Mapping::Off}) {
        for (const Case& c : cases) {
            const std::string label =
                std::string(c.name) + (m == Mapping::Auto ? " (mapped)" : " (unmapped)");
            build(kRecords);
            PosixFileSystem fs(m);
            auto t = Table::open(fs, table(), Access::Shared, 0ms);
            auto idx = CdxIndex::openStructural(fs, *t, *functions_);
            ASSERT_TRUE(idx);
            ASSERT_EQ(t->file().mapped(), m == Mapping::Auto) << label;
            CdxOrder order(*idx, idx->requireTag("NAME"));
            std::uint32_t walked = 0;
            for (std::uint32_t r = order.first(); r != 0; r = order.next(r))
                ++walked;
            ASSERT_EQ(walked, std::uint32_t(kRecords));
            std::string rec;
            for (std::uint32_t r = 1; r <= kRecords; ++r)
                ASSERT_TRUE(t->readRecord(r, rec));

            const std::uint64_t headerLength = t->structure().headerLength;
            const std::uint64_t indexSize = std::filesystem::file_size(index());
            const std::string cut = c.cutIndex ? index() : table();
            const std::uint64_t keep = c.cutIndex
                                           ? (c.keep ? c.keep : (c.stepCounter ? indexSize / 2 : 0))
                                           : headerLength + c.keep;
            const pid_t cutter = spawn([&] {
                if (::truncate(cut.c_str(), static_cast<off_t>(keep)) != 0)
                    throw std::runtime_error("truncate");
                if (!c.stepCounter) return;
                FILE* f = std::fopen(index().c_str(), "r+b");
                unsigned char b[4];
                if (!f || std::fseek(f, 8, SEEK_SET) != 0 || std::fread(b, 1, 4, f) != 4)
                    throw std::runtime_error("counter");
                bytes::putBe32(b, bytes::be32(b) + 1);
                std::fseek(f, 8, SEEK_SET);
                std::fwrite(b, 1, 4, f);
                std::fclose(f);
            });
            ASSERT_EQ(waitFor(cutter), 0) << label;

            int got = 0;
            bool result = true;
            try {
                switch (c.op) {
                    case Op::Seek:
                        result = order.seek(Value::character("R2999"), false).found;
                        break;
                    case Op::Walk: {  // the tag built last, whose pages lie in the cut half
                        CdxOrder last(*idx, idx->requireTag("GRP"));
                        for (std::uint32_t r = last.first(); r != 0; r = last.next(r)) {
                        }
                        break;
                    }
                    case Op::Append:
                        t->append(record(*t, "late", kRecords));
                        break;
                    case Op::ReadLate:
                        result = t->readRecord(kRecords - 10, rec);
                        break;
                }
            } catch (const Error& e) {
                got = e.number();
            }
            EXPECT_EQ(got, c.error) << label;
            if (c.error == 0) {
                EXPECT_FALSE(result) << label;
            }
            idx.reset();
            t.reset();
            std::filesystem::remove(table());
            std::filesystem::remove(index());
        }
    }
}

}  // namespace
}  // namespace xbase
