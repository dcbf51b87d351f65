// Reading and writing layout tables: designer-saved layouts come back record for record, what
// the model holds survives a round trip through our writer, records and columns the model does
// not know are kept, and tables that are no layouts are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runner/report/layout_columns.h"
#include "runner/report/layout_geometry.h"
#include "runner/report/layout_reader.h"
#include "runner/report/layout_writer.h"
#include "tests/support/test_installation.h"
#include "xbase/base/error.h"

namespace portiva::report {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so tests share neither dir_ nor files_.
// Files go through path(), which places them in the test's own directory.
class LayoutIo : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return dir_.path(name); }
    // copy_file throws when the target exists, so a test can copy a given fixture just once.
    void copyFixture(const std::string& name) const {
        fs::copy_file(std::string(FIXTURE_LAYOUTS) + "/" + name, path(name));
    }
    // The independent reader's verdict on two layout tables.
    int pythonCompare(const std::string& a, const std::string& b) const {
        // The verdict is the exit status of the command: 0 means the script found the tables
        // equal. If the interpreter or the script cannot be started the status is not 0, so the
        // test fails instead of passing unnoticed.
        const std::string cmd = "/usr/bin/python3 " + std::string(TOOLS_DIR) +
                                "/layout_tables.py compare " + a + " " + b;
        return std::system(cmd.c_str());
    }
    static std::string bytes(const std::string& file, std::size_t from, std::size_t n) {
        std::ifstream in(file, std::ios::binary);
        std::string s(n, '\0');
        in.seekg(static_cast<std::streamoff>(from));
        in.read(s.data(), static_cast<std::streamsize>(n));
        // A file that ends early gives a shorter string, which then differs from the full-length
        // one in a comparison.
        s.resize(static_cast<std::size_t>(in.gcount()));
        return s;
    }

    samples::TestInstallation dir_;
    xbase::PosixFileSystem files_;
};

struct FixtureCase {
    const char* table;
    const char* memo;
    LayoutKind kind;
    // Expected sizes of the four lists a layout is read into. Records that the model does not
    // interpret are counted under kept, so a record type that becomes known moves from there to
    // another count.
    std::size_t bands, objects, variables, kept;
};

TEST_F(LayoutIo, DesignerSavedLayoutsComeBackRecordForRecord) {
    // The fixture layouts may be absent from a checkout; the tests that build their own tables
    // still run then.
    if (!fs::is_directory(FIXTURE_LAYOUTS)) GTEST_SKIP() << "no fixture layouts";
    const FixtureCase cases[] = {
        {"summary.frx", "summary.frt", LayoutKind::Report, 5, 25, 1, 9},
        {"stylelbl.lbx", "stylelbl.lbt", LayoutKind::Label, 5, 1, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        copyFixture(c.table);
        copyFixture(c.memo);
        const Layout l = readLayout(files_, path(c.table));
        EXPECT_EQ(l.kind, c.kind);
        EXPECT_EQ(l.bands.size(), c.bands);
        EXPECT_EQ(l.objects.size(), c.objects);
        EXPECT_EQ(l.variables.size(), c.variables);
        EXPECT_EQ(l.kept.size(), c.kept);
        const std::string out = path(std::string("out_") + c.table);
        // The layout is written just as it was read, so any difference found below comes from the
        // reader or the writer and not from an edit.
        writeLayout(files_, out, l);
        // Version, flags, code page, lengths and every column descriptor as they were.
        const std::string original = path(c.table);
        // Bytes 1 to 3 of the table header hold the date of the last update, which depends on the
        // day of the run, so the comparison leaves them out and goes on at byte 4.
        EXPECT_EQ(bytes(out, 0, 1), bytes(original, 0, 1));
        EXPECT_EQ(bytes(out, 4, 28), bytes(original, 4, 28));
        // From the end of the 32-byte prologue to the header length of 2696: 75 column descriptors
        // of 32 bytes are 2400 bytes, and the 264 bytes behind them are compared too.
        EXPECT_EQ(bytes(out, 32, 2664), bytes(original, 32, 2664));
        EXPECT_EQ(pythonCompare(original, out), 0);
        // And our own reader sees the same memo contents again.
        const Layout again = readLayout(files_, out);
        // Asserted, not just expected, because the loop uses one index for both lists.
        ASSERT_EQ(again.objects.size(), l.objects.size());
        for (std::size_t i = 0; i < l.objects.size(); ++i)
            EXPECT_EQ(again.objects[i].stored.memos, l.objects[i].stored.memos);
    }
}

TEST_F(LayoutIo, DesignerSavedReportReadsAsItsDesignerShowsIt) {
    if (!fs::is_directory(FIXTURE_LAYOUTS)) GTEST_SKIP() << "no fixture layouts";
    copyFixture("summary.frx");
    copyFixture("summary.frt");
    const Layout l = readLayout(files_, path("summary.frx"));
    // Paper number 1 is letter size in paperMm(), so this value differs from the A4 that is
    // assumed when the setting is missing.
    EXPECT_EQ(l.page.setting("PAPERSIZE"), "1");
    EXPECT_FALSE(l.page.landscape());
    EXPECT_EQ(l.groupCount(), 1);
    ASSERT_NE(l.groupHeader(1), nullptr);
    EXPECT_EQ(l.groupHeader(1)->expression, "campaign.campaignid");
    ASSERT_NE(l.groupFooter(1), nullptr);
    EXPECT_DOUBLE_EQ(l.groupFooter(1)->height, 43438);
    EXPECT_EQ(l.objects[1].kind, ObjectKind::Label);
    // The table stores captions and field formats in quotes; the model holds them without, as this
    // text and the picture of object 9 show.
    EXPECT_EQ(l.objects[1].text, "Campaign Summary");
    EXPECT_EQ(l.objects[1].font.face, "Tahoma");
    EXPECT_EQ(l.objects[1].font.size, 18);
    // Objects are picked by their position in this fixture, here and below. Saving the fixture
    // again with objects in another order would break these indexes without any fault in the
    // reader.
    const LayoutObject& goal = l.objects[9];
    EXPECT_EQ(goal.expression, "campaign.goal");
    EXPECT_EQ(goal.picture, "@ $ 9,999,999.99");
    const LayoutObject& pledged = l.objects[21];
    EXPECT_EQ(pledged.calculation, Calculation::Sum);
    EXPECT_EQ(pledged.resetAt, reset::resetGroup(1));
    EXPECT_EQ(l.variables[0].name, "totpaid");
    EXPECT_EQ(l.variables[0].calculation, Calculation::Sum);
    // The fields of the group footer belong to it, the title to the page header.
    const auto placed = placeObjects(l);
    EXPECT_EQ(l.bands[placed[1].band].type, BandType::PageHeader);
    EXPECT_EQ(l.bands[placed[9].band].type, BandType::GroupFooter);
}

// Builds a layout in memory, writes it, reads it back and compares the fields one by one. Values
// that differ from object to object let a mixed-up column show, and a second write at the end
// shows that reading and writing settle on the same table.
TEST_F(LayoutIo, ModelSurvivesOurWriterAndIsReadByAnIndependentReader) {
    Layout l = emptyReport();
    l.page.setSetting("ORIENTATION", "1");
    l.page.columns = 2;
    l.page.leftMargin = 1500;
    l.page.columnWidth = 50000;
    // The group has to be added before placeOn(3, ...) below: it turns the three bands into page
    // header, group header, detail, group footer and page footer, and just then is index 3 the
    // group footer.
    l.addGroup("filiale", 2500, 3000);
    LayoutObject field;
    field.kind = ObjectKind::Field;
    // The bands above take 96, 44 and 39 pixels, so band 3 starts at pixel 179, which is 18645.833
    // FRU, and the field's top is 18745.833.
    field.top = l.placeOn(3, 100);
    field.left = 2000;
    field.height = 1800;
    field.width = 12000;
    field.expression = "artikel.preis * 1.19";
    field.picture = "@Z 99,999.99";
    field.align = Align::Right;
    field.dataType = 'N';
    field.calculation = Calculation::Average;
    field.resetAt = reset::resetGroup(1);
    field.font = {"Liberation Sans", 9, fontstyle::kBold | fontstyle::kItalic, 0};
    field.stretch = true;
    field.floating = true;
    field.printWhen.expression = "preis > 0";
    field.printWhen.removeLineIfBlank = true;
    field.printWhen.repeatedValues = false;
    LayoutObject label;
    label.kind = ObjectKind::Label;
    // The caption contains the same quote character that encloses captions in the table, so inner
    // quotes have to survive both writing and reading.
    label.text = "Preis \"brutto\"";
    label.top = l.placeOn(0, 0);
    LayoutObject box;
    box.kind = ObjectKind::Box;
    box.curvature = 25;
    // Red, green and blue differ, so swapped pen colour columns would fail the comparison below.
    box.pen = {2, 1, {10, 20, 30}};
    box.fill = {1, {200, 210, 220}};
    LayoutObject picture;
    picture.kind = ObjectKind::Picture;
    picture.pictureSource = PictureSource::Expression;
    picture.pictureScale = PictureScale::KeepShape;
    picture.expression = "bild";
    LayoutObject line;
    line.kind = ObjectKind::Line;
    line.horizontal = false;
    // Field alignment, box curvature, picture source and line direction share the column OFFSET.
    // Having all four object kinds in one table shows that the value is interpreted by record
    // type.
    l.objects = {field, label, box, picture, line};
    ReportVariable v{"summe", "preis", "0", true, Calculation::Sum, reset::kPage, {}};
    l.variables = {v};
    writeLayout(files_, path("neu.frx"), l);

    // Read from the file into a new layout, so r holds what the table carries and nothing left
    // over from l.
    const Layout r = readLayout(files_, path("neu.frx"));
    EXPECT_TRUE(r.page.landscape());
    EXPECT_EQ(r.page.columns, 2);
    EXPECT_DOUBLE_EQ(r.page.leftMargin, 1500);
    ASSERT_EQ(r.bands.size(), 5u);
    EXPECT_EQ(r.bands[1].type, BandType::GroupHeader);
    EXPECT_EQ(r.bands[1].expression, "filiale");
    EXPECT_EQ(r.bands[3].type, BandType::GroupFooter);
    ASSERT_EQ(r.objects.size(), 5u);
    const LayoutObject& f = r.objects[0];
    EXPECT_EQ(f.expression, field.expression);
    EXPECT_EQ(f.picture, field.picture);
    EXPECT_EQ(f.align, Align::Right);
    EXPECT_EQ(f.dataType, 'N');
    EXPECT_EQ(f.calculation, Calculation::Average);
    // Group n is stored as 5 + n, so group 1 is 6. The plain number also pins the value itself,
    // where resetGroup(1) on both sides would hide a change of the formula.
    EXPECT_EQ(f.resetAt, 6);
    EXPECT_EQ(f.font, field.font);
    EXPECT_TRUE(f.stretch && f.floating);
    EXPECT_EQ(f.printWhen.expression, "preis > 0");
    EXPECT_TRUE(f.printWhen.removeLineIfBlank);
    EXPECT_FALSE(f.printWhen.repeatedValues);
    // The column keeps three decimals, so 18745.8333 comes back as 18745.833; the tolerance covers
    // that loss.
    EXPECT_NEAR(f.top, field.top, 0.001);
    EXPECT_EQ(placeTop(r, f.top).band, 3u);
    EXPECT_NEAR(placeTop(r, f.top).offset, 100, 0.001);
    EXPECT_EQ(r.objects[1].text, label.text);
    EXPECT_EQ(r.objects[2].curvature, 25);
    EXPECT_EQ(r.objects[2].pen.colour, (Colour{10, 20, 30}));
    EXPECT_EQ(r.objects[2].fill.pattern, 1);
    EXPECT_EQ(r.objects[3].pictureSource, PictureSource::Expression);
    EXPECT_EQ(r.objects[3].pictureScale, PictureScale::KeepShape);
    EXPECT_EQ(r.objects[3].expression, "bild");
    EXPECT_FALSE(r.objects[4].horizontal);
    ASSERT_EQ(r.variables.size(), 1u);
    EXPECT_EQ(r.variables[0].name, "summe");
    EXPECT_EQ(r.variables[0].initial, "0");
    EXPECT_TRUE(r.variables[0].releaseAfter);
    EXPECT_EQ(r.variables[0].resetAt, reset::kPage);
    // Written back unchanged, our own layout stays the same too.
    writeLayout(files_, path("zwei.frx"), r);
    EXPECT_EQ(pythonCompare(path("neu.frx"), path("zwei.frx")), 0);
}

// Six records are written by hand into a table with one extra column. A single caption is then
// changed through the model, and the table is read directly to see that the rest kept its content
// and its place.
TEST_F(LayoutIo, UnknownColumnsAndRecordsAreKeptInPlace) {
    auto columns = standardColumns();
    // standardColumns() returns a constant reference; columns is a copy, so the extra column does
    // not reach the other tests.
    columns.push_back({"HAUSNOTIZ", 'C', 12, 0, false, false});
    xbase::CreateOptions o;
    o.memoBlockSize = 64;
    xbase::Table::create(files_, path("alt.frx"), columns, o);
    {
        // The block ends the exclusive use of the table before readLayout opens the same file.
        auto t = xbase::Table::open(files_, path("alt.frx"), xbase::Access::Exclusive,
                                    std::chrono::seconds(1));
        const auto& s = t->structure();
        auto add = [&](const char* platform, int type, int code, const char* expr,
                       const char* note) {
            std::string rec = t->blankRecord();
            t->setValue(rec, *s.find("PLATFORM"), xbase::Value::character(platform));
            t->setValue(rec, *s.find("OBJTYPE"), xbase::Value::numeric(type));
            t->setValue(rec, *s.find("OBJCODE"), xbase::Value::numeric(code));
            t->setValue(rec, *s.find("EXPR"), xbase::Value::character(expr));
            t->setValue(rec, *s.find("HAUSNOTIZ"), xbase::Value::character(note));
            t->append(rec);
        };
        // The records the model knows (header, band, label) are mixed with others, so a writer
        // that put the kept records at the end would break the order checked below.
        add("WINDOWS", 1, 53, "ORIENTATION=0\r\nPAPERSIZE=9\r\n", "kopf");
        add("DOS", 1, 53, "", "alter kopf");
        add("WINDOWS", 9, 4, "", "detail");
        add("WINDOWS", 5, 0, "\"Alt\"", "text");
        add("WINDOWS", 42, 0, "unbekannt", "neuer typ");
        add("WINDOWS", 23, 0, "", "schrift");
    }
    Layout l = readLayout(files_, path("alt.frx"));
    // Kept are the header of the other platform, the unknown type 42 and type 23. The WINDOWS
    // header, the band and the label make up the other three of the six records.
    ASSERT_EQ(l.kept.size(), 3u);
    ASSERT_EQ(l.objects.size(), 1u);
    l.objects[0].text = "Neu";
    // The table is written over the one it was read from, so the notes and kept records found
    // afterwards must have gone through the layout.
    writeLayout(files_, path("alt.frx"), l);

    auto t = xbase::Table::open(files_, path("alt.frx"), xbase::Access::ReadOnly,
                                std::chrono::seconds(1));
    ASSERT_EQ(t->recordCount(), 6u);
    const char* wanted[][3] = {{"WINDOWS", "1", "kopf"},       {"DOS", "1", "alter kopf"},
                               {"WINDOWS", "9", "detail"},     {"WINDOWS", "5", "text"},
                               {"WINDOWS", "42", "neuer typ"}, {"WINDOWS", "23", "schrift"}};
    std::string rec;
    xbase::Value v;
    for (std::uint32_t i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(t->readRecord(i, rec));
        t->getValue(rec, *t->structure().find("PLATFORM"), v);
        // Character fields are padded with blanks to their width, so "DOS" comes back as eight
        // characters. Cutting at the first blank works here because platform names contain none.
        EXPECT_EQ(v.text().substr(0, v.text().find(' ')), wanted[i - 1][0]);
        t->getValue(rec, *t->structure().find("OBJTYPE"), v);
        EXPECT_EQ(v.asDouble(), std::atof(wanted[i - 1][1]));
        t->getValue(rec, *t->structure().find("HAUSNOTIZ"), v);
        // Notes may contain a blank, as "alter kopf" does, so just the padding at the end is cut
        // off.
        EXPECT_EQ(v.text().substr(0, v.text().find_last_not_of(' ') + 1), wanted[i - 1][2]);
    }
    ASSERT_TRUE(t->readRecord(4, rec));
    t->getValue(rec, *t->structure().find("EXPR"), v);
    // The caption was set without quotes and the writer adds them. Record 5 is of an unknown type,
    // so its text must come back exactly as it was, with no quotes added.
    EXPECT_EQ(v.text(), "\"Neu\"");
    ASSERT_TRUE(t->readRecord(5, rec));
    t->getValue(rec, *t->structure().find("EXPR"), v);
    EXPECT_EQ(v.text(), "unbekannt");
}

TEST_F(LayoutIo, TablesThatAreNoLayoutsAreRefused) {
    dir_.writeFile("text.frx", "Dies ist keine Tabelle, nur ein Text mit etwas Länge dazu.\n");
    // This is a valid table with a memo, and it even has EXPR; it is refused because PLATFORM is
    // missing, and the message must name that column.
    xbase::Table::create(files_, path("kunden.frx"), {{"NAME", 'C', 20}, {"EXPR", 'M', 4}});
    auto cols = standardColumns();
    // All the columns are there but no record is, so the check for the header record is the one
    // that has to refuse it.
    xbase::Table::create(files_, path("leer.frx"), cols);
    struct Case {
        const char* file;
        int number;
        const char* says;
    } cases[] = {
        {"text.frx", xbase::err::kNotATable, ""},
        {"kunden.frx", xbase::err::kNotATable, "Feld PLATFORM fehlt"},
        {"leer.frx", xbase::err::kNotATable, "kein Kopfsatz"},
        {"fehlt.frx", xbase::err::kFileNotFound, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            readLayout(files_, path(c.file));
            // Reached when readLayout accepts the file. An exception of another type is not caught
            // here and GoogleTest reports it as a failure of the test.
            ADD_FAILURE() << "read";
        } catch (const xbase::Error& e) {
            EXPECT_EQ(e.number(), c.number) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(LayoutGeometry, ObjectsFallIntoTheBandTheDesignerShows) {
    // Designer-saved positions: an object on a band's first pixel row lies a little above the
    // plain FRU sum of the heights above, one dragged to the top a pixel higher still.
    struct Case {
        // A height counts as its whole pixels plus 20. In the first case 30834 FRU are 296 pixels,
        // so band 1 starts at pixel 316, or 32916.667 FRU, which is the object's top. In the
        // fourth case the band starts at pixel 20 and the object lies on 19, yet it belongs to
        // band 1 with offset 0.
        std::vector<double> heights;
        double top;
        std::size_t band;
        double offset;
    } cases[] = {
        {{30834, 10000}, 32916.667, 1, 0},
        {{0, 5629, 10000}, 9791.667, 2, 0},
        {{8542, 5000}, 10625.0, 1, 0},
        {{0, 5000}, 1979.167, 1, 0},
        {{0, 5000}, 2083.333 + 1041.667, 1, 1041.667},
        {{30834, 10000}, 1000, 0, 1000},
    };
    for (const auto& c : cases) {
        Layout l;
        for (double h : c.heights) {
            Band b;
            b.height = h;
            l.bands.push_back(b);
        }
        const Placement p = placeTop(l, c.top);
        EXPECT_EQ(p.band, c.band) << c.top;
        // The tops in the cases are rounded to three decimals, so the offsets can be off by a
        // fraction of that.
        EXPECT_NEAR(p.offset, c.offset, 0.01) << c.top;
    }
}

TEST(LayoutModel, FreshLayoutsHaveTheirBandsAndPaper) {
    const Layout report = emptyReport();
    ASSERT_EQ(report.bands.size(), 3u);
    EXPECT_EQ(report.bands[0].type, BandType::PageHeader);
    EXPECT_EQ(report.bands[1].type, BandType::Detail);
    EXPECT_EQ(report.bands[2].type, BandType::PageFooter);
    // The paper size of the report also serves for the label checks below; both layouts start out
    // on A4, upright.
    const auto [w, h] = report.page.paperSize();
    EXPECT_NEAR(w, 210 * kFruPerMm, 1);
    EXPECT_NEAR(h, 297 * kFruPerMm, 1);

    const Layout label = emptyLabel();
    EXPECT_EQ(label.kind, LayoutKind::Label);
    EXPECT_EQ(label.page.columns, 3);
    EXPECT_TRUE(label.page.acrossFirst);
    const Band* detail = label.band(BandType::Detail);
    ASSERT_NE(detail, nullptr);
    // Three columns of 70 mm fill the width of 210 mm, and eight labels of 37.125 mm the height of
    // 297 mm.
    EXPECT_NEAR(label.page.columns * label.page.columnWidth, w, 1);
    EXPECT_NEAR(8 * detail->height, h, 1);
}

TEST(LayoutModel, AddedGroupKeepsEveryObjectInItsBand) {
    Layout l = emptyReport();
    for (std::size_t b = 0; b < 3; ++b) {
        LayoutObject o;
        o.top = l.placeOn(b, 500);
        l.objects.push_back(o);
    }
    // The new bands push the others down: the page footer starts at pixel 135 before and at 241
    // after. Its object has to move by the same amount, or it would end up in another band.
    l.addGroup("filiale", 3000, 4000);
    const BandType wanted[] = {BandType::PageHeader, BandType::Detail, BandType::PageFooter};
    const auto placed = placeObjects(l);
    for (std::size_t i = 0; i < 3; ++i) {
        // Types are compared because the indexes shift: the page footer goes from 2 to 4.
        EXPECT_EQ(l.bands[placed[i].band].type, wanted[i]);
        EXPECT_NEAR(placed[i].offset, 500, 0.01);
    }
}

}  // namespace
}  // namespace portiva::report
