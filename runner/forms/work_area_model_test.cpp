/*
 * Checks how `WorkAreaModel` maps rows to records, walks the area only as far as needed and
 * re-reads after a change, and how a grid reports a failing model. Each test builds a
 * `FormsWorld`, puts a model or grid over one of its tables and compares rows with the record
 * numbers the area gives. Changes from outside come from a forked child with its own session, or
 * from direct writes to the table file.
 */
#include "runner/forms/work_area_model.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "runner/forms/basegrid.h"
#include "runner/forms/forms_test_support.h"

namespace portiva {
namespace {

using testing::FormsWorld;

// Runs `work` in a child process with its own engine session and waits for it.
void inOtherProcess(const std::function<void()>& work) {
    // `ASSERT_` only returns from this helper, so after a failure here the calling test still goes
    // on. The child leaves through `_exit`, which skips exit handlers and stream flushing;
    // otherwise it would run the test program's own ending a second time. An exception in `work`
    // becomes exit code 1.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        try {
            work();
            ::_exit(0);
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // `WIFEXITED` is asked first because the exit code means something only after a normal exit; a
    // child ended by a signal fails here too.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// What a program that packs in place leaves (one that takes none of our open locks): the
// header counts `keep` records and the file ends after them.
void packInPlace(const std::string& path, std::uint32_t keep) {
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0) throw std::runtime_error("open");
    // Twelve bytes reach as far as needed: the record count in bytes 4 to 7, the header length in
    // 8 and 9, the record length in 10 and 11, each with the lowest byte first.
    unsigned char header[12];
    if (::pread(fd, header, sizeof header, 0) != sizeof header) throw std::runtime_error("read");
    const std::uint32_t headerLength = header[8] | header[9] << 8;
    const std::uint32_t recordLength = header[10] | header[11] << 8;
    // The count goes back lowest byte first: 1200 is 0x4B0 and is written as B0 04 00 00.
    const unsigned char count[4] = {
        static_cast<unsigned char>(keep), static_cast<unsigned char>(keep >> 8),
        static_cast<unsigned char>(keep >> 16), static_cast<unsigned char>(keep >> 24)};
    // Records follow the header without a gap, so with `keep` 0 the file ends right behind the
    // header. The cast comes before the product, so that it is computed as `off_t`.
    const off_t end = headerLength + static_cast<off_t>(keep) * recordLength;
    const char eofMark = 0x1A;
    // The cut comes before the end mark: the mark sits at `end` itself, one byte past the last
    // record, and a later cut to `end` would remove it.
    if (::pwrite(fd, count, 4, 4) != 4 || ::ftruncate(fd, end) != 0 ||
        ::pwrite(fd, &eofMark, 1, end) != 1)
        throw std::runtime_error("write");
    ::close(fd);
}

// A pack that writes a new file and puts it in the table's place.
void replaceFile(const std::string& path) {
    // The rename puts a different file under the same name. A process that already has the table
    // open keeps the old file, although both hold the same bytes.
    std::filesystem::copy_file(path, path + ".neu");
    std::filesystem::rename(path + ".neu", path);
}

QString cell(const WorkAreaModel& m, int row, int column) {
    return m.data(m.index(row, column)).toString();
}

// The third column is an expression over two fields, so the tests cover computed cells as well as
// plain ones.
std::unique_ptr<WorkAreaModel> stockModel(FormsWorld& w) {
    return std::make_unique<WorkAreaModel>(
        w.runner->session(), "prolag",
        std::vector<GridColumn>{{" IdentNr", "identnr"},
                                {" ArtikelNr", "artikelnr"},
                                {" Text", "ALLTRIM(artikelnr) + '/' + filiale"}});
}

TEST(WorkAreaModel, RowsFollowTheAreasOrderAndFilterAndAreReadOnlyWhenShown) {
    FormsWorld w(FormsWorld::kRecords, {2, 10});
    w.stock().indexes().setOrder("ARTIKELNR");
    // The pointer is put on record 7 before the model exists, so the check further down can tell
    // whether reading cells moved it.
    w.stock().goTo(7);
    auto model = stockModel(w);
    WorkAreaModel& m = *model;
    // The first batch of rows is offered without a single record being read; reading starts with
    // the first cell asked for.
    EXPECT_EQ(m.rowCount(), WorkAreaModel::kBatch);
    EXPECT_TRUE(m.canFetchMore());
    EXPECT_EQ(m.recordsRead(), 0u);
    // A-1, A-10 (deleted), A-100, A-1000, A-1001 ...
    const std::vector<std::pair<const char*, const char*>> expected = {{"A-1", "A-1/001"},
                                                                       {"A-100", "A-100/002"},
                                                                       {"A-1000", "A-1000/002"},
                                                                       {"A-1001", "A-1001/001"}};
    // Two cells are asked for in each of four rows, yet four records are read: the cells of a row
    // share one read.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int row = static_cast<int>(i);
        EXPECT_EQ(cell(m, row, 1).trimmed(), expected[i].first) << row;
        EXPECT_EQ(cell(m, row, 2), expected[i].second) << row;
    }
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), " ArtikelNr");
    EXPECT_EQ(m.recordsRead(), expected.size());
    EXPECT_EQ(w.stock().recno(), 7u);  // the form's record pointer stays where it was

    w.stock().setFilter("filiale = '002'");
    w.stock().indexes().setOrder("");
    // Order and filter were changed on the area itself, so the model has to start its rows over.
    // In record order, filtered to '002', the first rows left are records 4 and 6.
    m.reload();
    EXPECT_EQ(cell(m, 0, 0).toStdString(), samples::stockIdent(4));  // 2 is deleted
    EXPECT_EQ(cell(m, 1, 0).toStdString(), samples::stockIdent(6));
    EXPECT_EQ(m.recordAt(1), 6u);
    EXPECT_EQ(m.rowOf(10), -1);  // deleted
    EXPECT_EQ(m.rowOf(3), -1);   // filtered out
    // `fetchMore` was never called in this test, yet the rows are complete after the searches
    // above. Half of the records belong to '002', and the deleted 2 and 10 are both among them,
    // hence the 2 subtracted.
    EXPECT_FALSE(m.canFetchMore());
    EXPECT_EQ(m.rowCount(), FormsWorld::kRecords / 2 - 2);
}

TEST(WorkAreaModel, FindingARowWalksOnlyAsFarAsTheRecord) {
    FormsWorld w;
    auto model = stockModel(w);
    WorkAreaModel& m = *model;
    // Without order, filter or deleted records, record n is row n - 1. The upper bound on the row
    // count shows that the walk stops soon after record 500 instead of going to the end.
    EXPECT_EQ(m.rowOf(500), 499);
    EXPECT_GE(m.rowCount(), 500);
    EXPECT_LT(m.rowCount(), 1100);
    w.stock().goTo(2999);
    EXPECT_EQ(m.currentRow(), 2998);
    // Finding rows needs record numbers only, so no record counts as read even after the walk to
    // 2999.
    EXPECT_EQ(m.recordsRead(), 0u);
}

// More rows than the model keeps record numbers of: rows far from the ones in use are walked
// again from their anchors, in the order and under the filter of the area.
TEST(WorkAreaModel, RowsOutsideTheKeptWindowAreWalkedAgainInTheirOrder) {
    FormsWorld w(20000, {2, 1030, 5000, 19999});
    xbase::WorkArea& area = w.stock();
    area.indexes().setOrder("ARTIKELNR");
    area.setFilter("filiale = '002'");
    std::vector<std::uint32_t> expected;
    // The area's own walk supplies the expected list, so the test doesn't have to restate the
    // rules of order, filter and deleted records.
    for (area.goTop(); !area.eof(); area.skip())
        expected.push_back(area.recno());
    // Guards the test itself: with too few rows nothing would have to be walked again, and row 5 *
    // block + 17 below might not exist.
    ASSERT_GT(expected.size(), 8u * WorkAreaModel::kBlock);
    area.goTo(7);
    auto model = stockModel(w);
    WorkAreaModel& m = *model;
    while (m.canFetchMore())
        m.fetchMore();
    ASSERT_EQ(m.rowCount(), static_cast<int>(expected.size()));
    const int last = m.rowCount() - 1;
    const int block = WorkAreaModel::kBlock;
    // The rows jump between block edges, the middle and both ends, then back to 2 and to the last
    // again, so blocks used earlier are needed once more after distant ones.
    for (const int row : {0, 1, block - 1, block, 5 * block + 17, last - block, last, 2, last}) {
        EXPECT_EQ(m.recordAt(row), expected[static_cast<std::size_t>(row)]) << row;
        EXPECT_EQ(cell(m, row, 0).toStdString(),
                  samples::stockIdent(static_cast<int>(expected[static_cast<std::size_t>(row)])))
            << row;
    }
    for (const int row : {3, 4 * block + 1, last - 1, 0})
        EXPECT_EQ(m.rowOf(expected[static_cast<std::size_t>(row)]), row);
    EXPECT_EQ(m.rowOf(1030), -1);  // deleted
    // One row past the end answers 0, which is no record number, as records count from 1.
    EXPECT_EQ(m.recordAt(last + 1), 0u);
    EXPECT_EQ(area.recno(), 7u);
    EXPECT_EQ(w.lastError(), 0);
}

TEST(WorkAreaModel, RefreshShowsWhatAnotherProcessAppendedAndChanged) {
    FormsWorld w;
    auto model = stockModel(w);
    WorkAreaModel& m = *model;
    while (m.canFetchMore())
        m.fetchMore();
    ASSERT_EQ(m.rowCount(), FormsWorld::kRecords);
    EXPECT_EQ(cell(m, 1, 1).trimmed(), "A-2");
    const std::string path = w.stockPath();
    // The child opens the table by its path in a session of its own, so the parent's area learns
    // of the changes only through the file.
    inOtherProcess([&] {
        xbase::Session other;
        xbase::WorkArea& a = other.use(path, "prolag");
        a.append({{"identnr", xbase::Value::character("    3001")},
                  {"artikelnr", xbase::Value::character("NEU")}});
        // Record 2 is row 1 here, the row whose cell the parent has already read.
        a.goTo(2);
        a.replace("artikelnr", xbase::Value::character("GEAENDERT"));
    });
    EXPECT_EQ(cell(m, 1, 1).trimmed(), "A-2");  // nothing moves until asked
    EXPECT_TRUE(m.refresh());
    // The appended record lies behind the rows known so far, so the rest is fetched again before
    // counting. In record order it becomes the last row, at index `kRecords`.
    while (m.canFetchMore())
        m.fetchMore();
    ASSERT_EQ(m.rowCount(), FormsWorld::kRecords + 1);
    EXPECT_EQ(cell(m, 1, 1).trimmed(), "GEAENDERT");
    EXPECT_EQ(cell(m, FormsWorld::kRecords, 0), "    3001");
    EXPECT_EQ(w.lastError(), 0);
}

TEST(WorkAreaModel, AGridOverATablePackedByAnotherProgramFailsItsRefreshThroughTheHandler) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        int error;
    };
    // Both shortened files end before record 2000, which the grid will have reached by then. The
    // replaced file has the same contents and must still be reported, with a different error.
    const Case cases[] = {
        {"packed in place", [](const std::string& p) { packInPlace(p, 1200); },
         xbase::err::kRecordOutOfRange},
        {"zapped", [](const std::string& p) { packInPlace(p, 0); }, xbase::err::kRecordOutOfRange},
        {"rewritten as a new file", replaceFile, xbase::err::kTableCorrupted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormsWorld w;
        grid05 grid(w.context);
        grid.setObjectName("grdLager");
        ASSERT_TRUE(grid.setRecordSource("prolag"));
        grid.resize(500, 300);
        grid.show();
        // Makes the model walk to record 2000, beyond the 1200 records that the first case leaves.
        ASSERT_TRUE(grid.tableModel()->rowOf(2000) >= 0);
        const std::string path = w.stockPath();
        inOtherProcess([&] { c.change(path); });
        // The failure must not escape as an exception: the refresh answers false, the number
        // reaches the handler, and the model is left without rows to paint or fetch.
        EXPECT_FALSE(grid.refreshRows());
        EXPECT_EQ(w.lastError(), c.error);
        EXPECT_EQ(grid.tableModel()->rowCount(), 0);
        EXPECT_FALSE(grid.tableModel()->canFetchMore());
        grid.repaint();  // nothing left to read, nothing thrown
    }
}

}  // namespace
}  // namespace portiva

namespace portiva {
namespace {

// The three cases are a field the table lacks, an expression that breaks off after its operator,
// and an alias that isn't open. Each must fail while the source is being set, before the grid is
// shown.
TEST(WorkAreaModel, AGridOverAnUnknownAliasOrFieldReportsItWhenItIsMade) {
    struct Case {
        const char* alias;
        const char* column;
        int error;
    };
    const Case cases[] = {
        {"prolag", "keinfeld", xbase::err::kVariableNotFound},
        {"prolag", "identnr +", xbase::err::kSyntax},
        {"artikel", "identnr", xbase::err::kAliasNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        testing::FormsWorld w(10);
        grid02 grid(w.context);
        // The first column is a valid field, so in the first two cases one bad column is enough to
        // refuse the whole source, and the grid gets no model at all.
        EXPECT_FALSE(grid.setRecordSource(c.alias, {{" A", "identnr"}, {" B", c.column}}));
        EXPECT_EQ(w.lastError(), c.error);
        EXPECT_EQ(grid.tableModel(), nullptr);
    }
}

}  // namespace
}  // namespace portiva
