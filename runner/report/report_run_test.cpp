// Runs of layouts over tables made here, drawn to PDF and read back with pdftotext, pdfinfo,
// pdftoppm and zbarimg: what prints where, on which page, with which totals.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "runner/report/band_render.h"
#include "runner/report/filter_clause.h"
#include "runner/report/layout_writer.h"
#include "runner/report/report_run.h"
#include "runner/report/report_test_support.h"
#include "tests/support/test_installation.h"
#include "xbase/base/error.h"

namespace portiva::report {
namespace {

using namespace testing;
using xbase::Value;

// The two-digit padding keeps every name the same length up to 99, so ART01 is not found inside
// ART10 when a test searches the text for it.
std::string art(int i) {
    char s[16];
    std::snprintf(s, sizeof s, "ART%02d", i);
    return s;
}

// 30 articles in three branches of ten; preis = 2 × number.
std::vector<std::vector<Value>> salesRows(int n = 30) {
    // The columns stand in the order the tests index them: filiale, artikel, preis, notiz (3), ean
    // (4). The last two start out empty, and a test that needs a memo or a barcode writes it into
    // its rows before makeSales builds the table.
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= n; ++i) {
        char branch[12];
        // The integer division puts ten articles in a branch: article 10 gives 9 / 10 + 1 = 001,
        // article 11 gives 10 / 10 + 1 = 002.
        std::snprintf(branch, sizeof branch, "%03d", (i - 1) / 10 + 1);
        // Prices are even whole numbers, which the expected totals rest on: 1 to 10 add up to 110,
        // 11 to 20 to 310, 21 to 30 to 510, together 930.
        rows.push_back({Value::character(branch), Value::character(art(i)),
                        Value::numeric(2.0 * i, 2), Value::character(""), Value::character("")});
    }
    return rows;
}

// Counts plain substrings, also inside longer words: "KOPF" is counted in KOPF001. The search goes
// on one character after each hit, so overlapping hits would count too. Choose words that no other
// printed text contains.
int occurrences(const std::string& text, const std::string& word) {
    int n = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// GoogleTest makes a new object of this class for each test, so tables, session variables and the
// record pointer do not carry over from one test to another. Within a test they do: loops that run
// several layouts share the same session and overwrite the same output files.
class ReportRun : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return dir_.path(name); }

    // Writes the layout with our writer and runs the file into a PDF.
    RunResult toPdf(const Layout& l, const std::string& name, RunOptions options = {}) {
        // The layout goes through a file on purpose: the run reads back what the writer wrote, so
        // a property lost on either way shows up in the PDF. It also makes the test directory the
        // place where relative picture names are looked up.
        writeLayout(session_.fileSystem(), path(name + ".frx"), l);
        PdfSink sink(path(name + ".pdf"), "Umsatzliste", "Umsätze je Filiale");
        return runLayoutFile(path(name + ".frx"), session_, sink, options);
    }

    // Members are destroyed in reverse order, so the session goes first, while the directory
    // object that its tables were made in is still there.
    samples::TestInstallation dir_;
    xbase::Session session_;
};

// The list: page header, detail with a print-when line and a stretching memo, a group by branch
// with its sums, a summary with count and average, "Seite n von m" in the page footer.
Layout salesList() {
    Layout l = emptyReport();
    // The two numbers are the heights of the group header and the group footer. Lengths count
    // 10000 to the inch, so both bands are a quarter of an inch high.
    l.addGroup("filiale", 2500, 2500);
    l.bands[bandIndex(l, BandType::Detail)].height = 8000;
    l.bands.push_back({});
    l.bands.back().type = BandType::Summary;
    l.bands.back().height = 5000;
    // The indexes are taken after the last band has been added. A band inserted later in front of
    // one of these would shift its index, and objects placed by the old number would land in the
    // wrong band.
    const std::size_t header = bandIndex(l, BandType::PageHeader);
    const std::size_t group = bandIndex(l, BandType::GroupHeader);
    const std::size_t detail = bandIndex(l, BandType::Detail);
    const std::size_t footer = bandIndex(l, BandType::GroupFooter);
    const std::size_t page = bandIndex(l, BandType::PageFooter);
    const std::size_t summary = bandIndex(l, BandType::Summary);
    l.objects.push_back(textAt(l, header, 500, 1000, "Umsatzliste"));
    l.objects.push_back(fieldAt(l, group, 300, 1000, "'Filiale ' + filiale"));
    l.objects.push_back(fieldAt(l, detail, 0, 1000, "artikel", 10000));
    LayoutObject price = fieldAt(l, detail, 0, 12000, "preis", 10000);
    price.picture = "9999.99";
    price.align = Align::Right;
    l.objects.push_back(price);
    LayoutObject dear = textAt(l, detail, 0, 25000, "teuer");
    // With preis = 2 × number this holds from article 26 (52.00) on; article 25 costs exactly 50
    // and stays without the word.
    dear.printWhen.expression = "preis > 50";
    l.objects.push_back(dear);
    // The memo field starts 2000 below the top of the band and grows with its text, pushing down
    // whatever floats below it.
    LayoutObject memo = fieldAt(l, detail, 2000, 1000, "notiz");
    memo.stretch = true;
    l.objects.push_back(memo);
    // Designed at 4200, just under the memo's own frame; because it floats, it moves down by what
    // the memo grows. The condition keeps it off the records with an empty memo, so it prints for
    // one record in the test and its position can be compared with the memo's last word.
    LayoutObject end = textAt(l, detail, 4200, 1000, "ENDE");
    end.floating = true;
    end.printWhen.expression = "!EMPTY(notiz)";
    l.objects.push_back(end);
    l.objects.push_back(textAt(l, footer, 300, 1000, "Summe"));
    // The same field as in the detail band, but as a sum that starts again after each footer of
    // group 1. Branch 001 gives 2 + 4 + … + 20 = 110.00. Without the reset, branch 002 would show
    // 420.00 instead of 310.00.
    LayoutObject sum = fieldAt(l, footer, 300, 12000, "preis", 10000);
    sum.calculation = Calculation::Sum;
    sum.resetAt = reset::resetGroup(1);
    sum.picture = "9999.99";
    l.objects.push_back(sum);
    // Naming _PAGETOTAL makes the run count the pages beforehand, so this one field also puts the
    // two-pass way of running under test.
    l.objects.push_back(fieldAt(l, page, 3000, 60000,
                                "'Seite ' + ALLTRIM(STR(_PAGENO)) + ' von ' + "
                                "ALLTRIM(STR(_PAGETOTAL))"));
    l.objects.push_back(textAt(l, summary, 300, 1000, "Anzahl"));
    // No reset is set here or for the average below, so both keep their default and run over the
    // whole report: 30 records, and 930 / 30 = 31.00.
    LayoutObject count = fieldAt(l, summary, 300, 12000, "artikel", 10000);
    count.calculation = Calculation::Count;
    l.objects.push_back(count);
    l.objects.push_back(textAt(l, summary, 2300, 1000, "Durchschnitt"));
    LayoutObject average = fieldAt(l, summary, 2300, 12000, "preis", 10000);
    average.calculation = Calculation::Average;
    average.picture = "9999.99";
    l.objects.push_back(average);
    return l;
}

TEST_F(ReportRun, ListWithGroupsSumsSummaryAndPageNumbers) {
    std::string memo;
    for (int i = 1; i <= 60; ++i)
        memo += "Wort" + std::to_string(i) + " ";
    auto rows = salesRows();
    // Row 2, column 3 is the memo of article 3. Its sixty words need far more lines than the frame
    // has, so the band has to stretch.
    rows[2][3] = Value::character(memo);
    makeSales(session_, path("umsatz.dbf"), rows);
    std::vector<int> progress;
    RunOptions options;
    options.progress = [&](int page, std::uint64_t) { progress.push_back(page); };
    const RunResult r = toPdf(salesList(), "liste", options);
    // The streamed message is evaluated only when the check fails, that is when the list has an
    // entry; on an empty list front() would be undefined.
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(r.records, 30u);
    const std::string pdf = path("liste.pdf");
    const int pages = pdfPages(pdf);
    // Thirty details of 0.8 inch take 24 inches before any header or footer, more than two pages
    // of 842 points (11.7 inches each) can hold.
    ASSERT_GE(pages, 3);
    EXPECT_EQ(r.pages, pages);
    // One call per printed page. The counting pass that _PAGETOTAL brings must not report
    // progress, or there would be twice as many entries.
    EXPECT_EQ(static_cast<int>(progress.size()), pages);

    const auto words = pdfWords(pdf);
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        const Word* seite = findWord(words, "Seite", p);
        ASSERT_NE(seite, nullptr);
        // Word positions are in points from the top of the page, so this asks for the lowest 15
        // percent, below about 716.
        EXPECT_GT(seite->y, 0.85 * 842);  // in the page footer
        const Word* n = findWord(words, std::to_string(p), p);
        EXPECT_NE(n, nullptr);
        EXPECT_NE(findWord(words, "Umsatzliste", p), nullptr);  // page header on every page
        const std::string text = pdfText(pdf);
        EXPECT_NE(text.find("Seite " + std::to_string(p) + " von " + std::to_string(pages)),
                  std::string::npos);
    }
    const std::string text = pdfText(pdf);
    // Each group's sum right after its last article, before the next group.
    const struct {
        const char* last;
        const char* sum;
        const char* next;
    } groups[] = {{"ART10", "110.00", "Filiale 002"},
                  {"ART20", "310.00", "Filiale 003"},
                  {"ART30", "510.00", "Anzahl"}};
    // Positions in the extracted text stand for the printing order. The sums can be searched for
    // as they are because no single price goes above 60.00, so 110.00 can come from nothing but a
    // footer.
    for (const auto& g : groups) {
        const auto last = text.find(g.last), sum = text.find(g.sum), next = text.find(g.next);
        ASSERT_NE(sum, std::string::npos) << g.sum;
        EXPECT_LT(last, sum) << g.sum;
        EXPECT_LT(sum, next) << g.sum;
    }
    EXPECT_EQ(occurrences(text, "Summe"), 3);
    EXPECT_NE(text.find("30"), std::string::npos);
    const Word* anzahl = findWord(words, "Anzahl");
    // No article costs 31.00, since the prices are even; the word can only be the average.
    const Word* avg = findWord(words, "31.00");
    ASSERT_TRUE(anzahl && avg);
    // The summary follows the last group footer, so it belongs on the last page.
    EXPECT_EQ(anzahl->page, pages);
    // Print When: only the five articles above 50.
    EXPECT_EQ(occurrences(text, "teuer"), 5);
    // The memo stretched: every word printed, the floating ENDE below its last line.
    for (int i = 1; i <= 60; ++i)
        EXPECT_NE(findWord(words, "Wort" + std::to_string(i)), nullptr);
    const Word* last = findWord(words, "Wort60");
    const Word* ende = findWord(words, "ENDE");
    ASSERT_TRUE(last && ende);
    // The y position starts again at the top of each page, so the page is compared first and y
    // counts only within the same page.
    EXPECT_TRUE(ende->page > last->page || ende->y > last->y);
    const Word* art4 = findWord(words, "ART04");
    ASSERT_NE(art4, nullptr);
    // The next record has to start below the stretched band, not below the height the band was
    // designed with.
    EXPECT_TRUE(art4->page > ende->page || art4->y > ende->y);
}

TEST_F(ReportRun, PdfCarriesTitleAndSubject) {
    makeSales(session_, path("umsatz.dbf"), salesRows(3));
    toPdf(emptyReport(), "leer");
    // The layout prints no text of its own here; pdfinfo shows the document's properties, so both
    // strings must have come through the sink that toPdf makes.
    const std::string info = commandOutput("pdfinfo -meta '" + path("leer.pdf") + "'");
    EXPECT_NE(info.find("Umsatzliste"), std::string::npos) << info;
    EXPECT_NE(info.find("Umsätze je Filiale"), std::string::npos) << info;
}

// A PDF that cannot be written, at its start or on a full disk, is an error, not a report
// that says it printed.
TEST_F(ReportRun, PdfThatCannotBeWrittenIsAnError) {
    makeSales(session_, path("umsatz.dbf"), salesRows(3));
    Layout l = emptyReport();
    l.objects.push_back(fieldAt(l, bandIndex(l, BandType::Detail), 0, 1000, "artikel"));
    // The two targets fail at different moments: the first lies in a directory that does not exist
    // and cannot be opened, while /dev/full on Linux opens normally and refuses the data with "no
    // space left on device".
    for (const std::string& target : {path("fehlt/liste.pdf"), std::string("/dev/full")}) {
        SCOPED_TRACE(target);
        // The run for the first target may have moved the record pointer; both runs start from the
        // same place.
        session_.current().goTop();
        // Made outside the try block, so the error has to come out of runLayout: one thrown by the
        // constructor would not be caught and would fail the test.
        PdfSink sink(target, "Liste", "");
        try {
            runLayout(l, session_, sink);
            // Reached only when the run returns as if it had printed.
            ADD_FAILURE() << "no error";
        } catch (const xbase::Error& e) {
            EXPECT_EQ(e.number(), xbase::err::kWriteError);
            // The message has to name the file, so that the user learns which output is missing.
            EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
        }
    }
}

TEST_F(ReportRun, LabelsGoAcrossThenDown) {
    makeSales(session_, path("umsatz.dbf"), salesRows());
    Layout l = emptyLabel();
    // Placed 1000 from the label's top and left edges, a tenth of an inch; this is the 7.2 points
    // that the expected positions start from.
    l.objects.push_back(fieldAt(l, bandIndex(l, BandType::Detail), 1000, 1000, "artikel", 20000));
    writeLayout(session_.fileSystem(), path("etikett.lbx"), l);
    PdfSink sink(path("etikett.pdf"), "Etiketten", "");
    const RunResult r = runLayoutFile(path("etikett.lbx"), session_, sink);
    EXPECT_EQ(r.pages, 2);
    ASSERT_EQ(pdfPages(path("etikett.pdf")), 2);
    const auto words = pdfWords(path("etikett.pdf"));
    // The label sheet has three columns 70 mm apart and eight rows of 297 / 8 mm on a page, which
    // in points is about 198.4 across and 105.2 down.
    const double columnPt = 70 / 25.4 * 72, rowPt = 297.0 / 8 / 25.4 * 72;
    for (int i = 1; i <= 30; ++i) {
        SCOPED_TRACE(i);
        const Word* w = findWord(words, art(i));
        ASSERT_NE(w, nullptr);
        // 24 labels fill a page. The remainder by 3 is the column, the quotient the row: article 5
        // has position 4, so column 1 and row 1, at about x 205.6 and y 112.4. Article 25 is back
        // at position 0, on page 2. Filled down first, article 2 would stand below article 1 and
        // fail on x.
        const int position = (i - 1) % 24;
        EXPECT_EQ(w->page, (i - 1) / 24 + 1);
        EXPECT_NEAR(w->x, 7.2 + (position % 3) * columnPt, 2);
        EXPECT_NEAR(w->y, 7.2 + (position / 3) * rowPt, 4);
    }
}

TEST_F(ReportRun, BarcodePictureFieldScansBack) {
    const std::string codes[] = {"4006381333931", "5901234123457", "9780201379624"};
    auto rows = salesRows(3);
    for (int i = 0; i < 3; ++i) {
        rows[i][4] = Value::character(codes[i]);
        // The picture file is named after the code and lies beside the layout, where the picture
        // expression of that record will look for it.
        writeBarcode(codes[i], path(codes[i] + ".png"));
    }
    makeSales(session_, path("umsatz.dbf"), rows);
    Layout l = emptyReport();
    const std::size_t detail = bandIndex(l, BandType::Detail);
    // High enough for the picture, which ends at 500 + 10000. Three such bands take 3.6 inches, so
    // all the codes are on the first page, the one page that is scanned.
    l.bands[detail].height = 12000;
    LayoutObject picture;
    picture.kind = ObjectKind::Picture;
    picture.pictureSource = PictureSource::Expression;
    picture.pictureScale = PictureScale::KeepShape;
    // The character field comes back padded with blanks to its width; without ALLTRIM they would
    // stand between the code and ".png" and no file would be found.
    picture.expression = "ALLTRIM(ean) + '.png'";  // beside the layout
    picture.top = l.placeOn(detail, 500);
    picture.left = 2000;
    picture.width = 25000;
    picture.height = 10000;
    l.objects.push_back(picture);
    const RunResult r = toPdf(l, "codes");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    const std::string png = path("seite");
    // Drawn at 200 dots per inch to keep the bars readable. pdftoppm adds the page number to the
    // given name, hence "-1.png" in the next command.
    commandOutput("pdftoppm -r 200 -png '" + path("codes.pdf") + "' '" + png + "'");
    const std::string found = commandOutput("zbarimg -q --raw '" + png + "-1.png'");
    for (const auto& c : codes)
        EXPECT_NE(found.find(c), std::string::npos) << c << ": " << found;
}

TEST_F(ReportRun, FaultyObjectsAreReportedOnceAndPrintEmpty) {
    makeSales(session_, path("umsatz.dbf"), salesRows());
    Layout l = emptyReport();
    // The faults are of two kinds. Names that exist nowhere (unbekannt, nirgends) parse and fail
    // with error 12 when evaluated; expressions that break off ("1 +", "preis +") do not parse and
    // give error 10. Group, variables and fields each have to survive theirs without losing a
    // record.
    l.addGroup("filiale + unbekannt", 0, 0);
    l.variables.push_back({"kaputt", "1 +", "", true, Calculation::None, 1, {}});
    l.variables.push_back({"fehlt", "nirgends", "", true, Calculation::Sum, 1, {}});
    const std::size_t detail = bandIndex(l, BandType::Detail);
    l.objects.push_back(fieldAt(l, detail, 0, 1000, "artikel", 10000));
    // The message gives the position in millimetres with a decimal comma: 12000 is 1.2 inches or
    // 30.48 mm, shown as 30,5; the field at 18000 comes out as 45,7.
    l.objects.push_back(fieldAt(l, detail, 0, 12000, "preis +", 5000));
    l.objects.push_back(fieldAt(l, detail, 0, 18000, "unbekannt * 2", 5000));
    LayoutObject picture;
    picture.kind = ObjectKind::Picture;
    picture.picture = "logo_fehlt.png";
    picture.top = l.placeOn(detail, 0);
    picture.left = 30000;
    picture.width = picture.height = 1000;
    l.objects.push_back(picture);
    const RunResult r = toPdf(l, "fehler");
    EXPECT_EQ(r.records, 30u);
    // Two fields, a picture, a group and two variables make six, although the run comes past them
    // on all 30 records.
    ASSERT_EQ(r.problems.size(), 6u);
    const struct {
        const char* says;
    } wanted[] = {{"Fehler 10 in Feld »preis +« im Band Detail bei 30,5 mm von links"},
                  {"Bilddatei fehlt oder ist kein Bild: logo_fehlt.png"},
                  {"Fehler 12 in Feld »unbekannt * 2« im Band Detail bei 45,7 mm von links"},
                  {"Fehler 12 in Gruppe 1: "},
                  {"Fehler 10 in Variable kaputt: "},
                  {"Fehler 12 in Variable fehlt: "}};
    // The messages are searched for in any order, so the order in which the run evaluates groups,
    // variables and objects may change without breaking this test.
    for (const auto& w : wanted)
        EXPECT_TRUE(std::any_of(r.problems.begin(), r.problems.end(), [&](const std::string& p) {
            return p.find(w.says) != std::string::npos;
        })) << w.says;
    const std::string text = pdfText(path("fehler.pdf"));
    EXPECT_NE(text.find("ART01"), std::string::npos);
    EXPECT_NE(text.find("ART30"), std::string::npos);
}

TEST_F(ReportRun, BandTallerThanThePageIsCutAndTheRunGoesOn) {
    makeSales(session_, path("umsatz.dbf"), salesRows(4));
    Layout l = emptyReport();
    const std::size_t detail = bandIndex(l, BandType::Detail);
    l.bands[detail].height = 200000;  // 20 inches
    l.objects.push_back(fieldAt(l, detail, 0, 1000, "artikel"));
    // 15 inches down the band, beyond the end of a page of 11.7 inches. Nothing in the band
    // stretches, so the rest is dropped instead of going on over the next page, and the word must
    // not print.
    l.objects.push_back(fieldAt(l, detail, 150000, 1000, "'UNTEN'"));
    l.objects.push_back(fieldAt(l, bandIndex(l, BandType::PageFooter), 1000, 1000, "'FUSS'"));
    const RunResult r = toPdf(l, "hoch");
    // One page per record: each band starts on a page of its own, is cut at its end, and the next
    // record goes on after it.
    EXPECT_EQ(r.pages, 4);
    const std::string text = pdfText(path("hoch.pdf"));
    EXPECT_EQ(occurrences(text, "FUSS"), 4);
    EXPECT_EQ(occurrences(text, "UNTEN"), 0);
    EXPECT_NE(text.find("ART04"), std::string::npos);
}

TEST_F(ReportRun, GroupChangingOnEveryRecordAndVariablesReferringToThemselves) {
    makeSales(session_, path("umsatz.dbf"), salesRows(12));
    Layout l = emptyReport();
    // The record number differs on every record, so each of the 12 records is a group with a
    // footer of its own.
    l.addGroup("RECNO()", 0, 2000);
    const std::size_t detail = bandIndex(l, BandType::Detail);
    const std::size_t footer = bandIndex(l, BandType::GroupFooter);
    l.objects.push_back(fieldAt(l, detail, 0, 1000, "'Z' + ALLTRIM(STR(zaehler))", 10000));
    l.objects.push_back(fieldAt(l, detail, 0, 12000, "'D' + ALLTRIM(STR(doppelt))", 10000));
    l.objects.push_back(fieldAt(l, footer, 0, 1000, "'N' + ALLTRIM(STR(anzahl))", 10000));
    // The fields are name, value expression, initial value, release after report, calculation and
    // reset. The expression reads the variable's own previous value, so it counts 1, 2, 3 … from
    // the initial 0.
    l.variables.push_back({"zaehler", "zaehler + 1", "0", true, Calculation::None, 1, {}});
    // Reads zaehler after that variable has taken its new value for the same record: on record 5
    // it gives 10. Variables are therefore worked out in the order of the list, and swapping these
    // two entries would print 8 there.
    l.variables.push_back({"doppelt", "zaehler * 2", "0", true, Calculation::None, 1, {}});
    // Adds 1 for each record and starts again after the group's footer, so every footer shows N1;
    // without the reset the second would show N2.
    l.variables.push_back({"anzahl", "1", "", true, Calculation::Sum, reset::resetGroup(1), {}});
    // The one variable here that is not released: 2 + 4 + … + 24 = 156 must be in the session
    // after the run.
    l.variables.push_back({"gesamt", "preis", "", false, Calculation::Sum, reset::kReport, {}});
    const RunResult r = toPdf(l, "gruppen");
    // Only the variable not released after the report stays in the session.
    ASSERT_NE(session_.variable("GESAMT"), nullptr);
    EXPECT_DOUBLE_EQ(session_.variable("GESAMT")->asDouble(), 156);
    EXPECT_EQ(session_.variable("ZAEHLER"), nullptr);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    const std::string text = pdfText(path("gruppen.pdf"));
    for (int i = 1; i <= 12; ++i) {
        // The blank ends the number: without it, "Z1" would also be found in Z10, Z11 and Z12.
        EXPECT_NE(text.find("Z" + std::to_string(i) + " "), std::string::npos) << i;
        EXPECT_NE(text.find("D" + std::to_string(2 * i)), std::string::npos) << i;
    }
    EXPECT_EQ(occurrences(text, "N1"), 12);  // every group one record
}

// A plain name is the current table's field before a report variable of the same name; m.name
// is the variable.
TEST_F(ReportRun, AFieldHidesAVariableOfItsName) {
    makeSales(session_, path("umsatz.dbf"), salesRows(3));
    Layout l = emptyReport();
    const std::size_t detail = bandIndex(l, BandType::Detail);
    l.objects.push_back(fieldAt(l, detail, 0, 1000, "'P' + ALLTRIM(STR(preis))", 10000));
    l.objects.push_back(fieldAt(l, detail, 0, 12000, "'V' + ALLTRIM(STR(m.preis))", 10000));
    // Sums 1 for each record, so the variable runs 1, 2, 3 while the field of that name holds 2,
    // 4, 6. The two series tell which of them an expression took: P must show the field's, V the
    // variable's.
    l.variables.push_back({"preis", "1", "", true, Calculation::Sum, reset::kReport, {}});
    const RunResult r = toPdf(l, "namen");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    const std::string text = pdfText(path("namen.pdf"));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NE(text.find("P" + std::to_string(2 * i)), std::string::npos) << i;
        EXPECT_NE(text.find("V" + std::to_string(i)), std::string::npos) << i;
    }
}

// A variable starts at its initial value and goes back to it at each reset; one not released
// after the report keeps its last value in the session, one released is gone.
TEST_F(ReportRun, VariablesStartAtTheirInitialValueAtEachReset) {
    makeSales(session_, path("umsatz.dbf"), salesRows());
    Layout l = emptyReport();
    l.addGroup("filiale", 0, 2000);
    l.objects.push_back(
        fieldAt(l, bandIndex(l, BandType::GroupFooter), 0, 1000, "'G' + ALLTRIM(STR(zaehler))"));
    // Each branch starts from 1000 and has ten records, so all three footers show 1010. Without
    // the reset the second would show 1020; with a reset before the footer prints, it would show
    // 1000.
    l.variables.push_back(
        {"zaehler", "zaehler + 1", "1000", true, Calculation::None, reset::resetGroup(1), {}});
    // Runs through the whole report without a calculation: the initial 100 plus all prices, 930.
    l.variables.push_back(
        {"behalten", "behalten + preis", "100", false, Calculation::None, reset::kReport, {}});
    const RunResult r = toPdf(l, "anfangswerte");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(occurrences(pdfText(path("anfangswerte.pdf")), "G1010"), 3);
    ASSERT_NE(session_.variable("BEHALTEN"), nullptr);
    EXPECT_DOUBLE_EQ(session_.variable("BEHALTEN")->asDouble(), 100 + 930);
    EXPECT_EQ(session_.variable("ZAEHLER"), nullptr);
}

TEST_F(ReportRun, FilterClausesChooseTheRecords) {
    xbase::WorkArea& area = makeSales(session_, path("umsatz.dbf"), salesRows(10));
    // The records show the order in which a clause is applied. "NEXT 5 FOR …" from record 1 counts
    // five records first and then filters them, giving 2 and 4; counting matches instead would
    // reach record 10. In the last case WHILE holds up to record 10, but 'ART0' is not contained
    // in ART10, so 9 is the last. Since preis is twice the number, "preis > 14" begins at record
    // 8.
    struct Case {
        const char* clause;
        std::uint32_t start;  // record to stand on first (0 = top)
        std::vector<std::uint32_t> records;
    } cases[] = {
        {"", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"ALL FOR preis > 14", 5, {8, 9, 10}},
        {"for preis < 3 .OR. preis > 18", 0, {1, 10}},
        {"WHILE preis < 8", 0, {1, 2, 3}},
        {"NEXT 3", 4, {4, 5, 6}},
        {"REST", 8, {8, 9, 10}},
        {"RECORD 5", 0, {5}},
        {"NEXT 5 FOR MOD(RECNO(), 2) = 0", 1, {2, 4}},
        {"REST WHILE filiale = '001' FOR 'ART0' $ artikel NOCONSOLE", 6, {6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clause);
        const FilterClause clause = FilterClause::parse(c.clause);
        // With a start of 0 the pointer is left where the case before ended, so a clause without a
        // starting point has to go to the top by itself.
        if (c.start) area.goTo(c.start);
        RecordWalk walk(clause, area, session_);
        std::vector<std::uint32_t> seen;
        // The number is read from the work area, not from the walk: the walk moves the area's own
        // record pointer, which is what field expressions read from.
        for (bool more = walk.first(); more; more = walk.next())
            seen.push_back(area.recno());
        EXPECT_EQ(seen, c.records);
    }
    // A condition missing after FOR, a count missing after NEXT, a word where the count should be,
    // an unknown word, and a condition without FOR. Each must be refused with a syntax error
    // instead of being skipped, which would print the wrong records.
    for (const char* bad : {"FOR preis >", "NEXT", "NEXT drei", "SORTIERT", "preis > 3"}) {
        SCOPED_TRACE(bad);
        try {
            FilterClause::parse(bad);
            ADD_FAILURE() << "accepted";
        } catch (const xbase::Error& e) {
            EXPECT_EQ(e.number(), xbase::err::kSyntax);
        }
    }
}

TEST_F(ReportRun, BlankLinesMarkedForRemovalGiveTheirHeightBack) {
    makeSales(session_, path("umsatz.dbf"), salesRows(1));
    Layout l = emptyReport();
    const std::size_t detail = bandIndex(l, BandType::Detail);
    l.bands[detail].height = 6000;
    // The three objects stand in lines of 2000 below each other and are dropped for different
    // reasons: this one because the memo is empty, the next because its condition is false. The
    // third has content and must move from 4000 up to 0.
    LayoutObject empty = fieldAt(l, detail, 0, 1000, "notiz");
    empty.height = 2000;
    empty.printWhen.removeLineIfBlank = true;
    LayoutObject hidden = textAt(l, detail, 2000, 1000, "versteckt");
    hidden.height = 2000;
    hidden.printWhen.expression = ".F.";
    hidden.printWhen.removeLineIfBlank = true;
    LayoutObject kept = fieldAt(l, detail, 4000, 1000, "artikel");
    kept.height = 2000;
    l.objects = {empty, hidden, kept};
    Problems problems;
    // Prepares the objects and renders the one band directly, without pages or a sink, so that
    // heights and positions can be checked exactly.
    auto objects = prepareObjects(l, {}, problems);
    ReportContext ctx(session_);
    const RenderedBand band = renderBand(l, detail, objects, ctx, problems);
    // 6000 less the two removed lines of 2000.
    EXPECT_NEAR(band.height, 2000, 0.01);
    ASSERT_EQ(band.items.size(), 1u);
    EXPECT_NEAR(band.items[0].rect.top(), 0, 0.01);
    EXPECT_EQ(band.items[0].text, "ART01");
}

// A field that does not stretch wraps its words within the lines its frame holds: one line,
// two or three, side by side over one record; the words past the frame do not print.
TEST_F(ReportRun, FieldsWrapWithinTheirHeight) {
    const std::string text =
        "Vollmilch frisch aus der Region im Glas mit Pfand und Deckel aus Blech zum Mitnehmen";
    // One record with a text that is too long for all three frames below.
    makeSales(session_, path("umsatz.dbf"),
              {{Value::character("001"), Value::character("ART01"), Value::numeric(1, 2),
                Value::character(text), Value::character("")}});
    Layout l = emptyReport();
    const std::size_t detail = bandIndex(l, BandType::Detail);
    l.bands[detail].height = 6000;
    // The frames are equally wide and differ only in height: 1800, 3400 and 5000 are about 13,
    // 24.5 and 36 points, room for one, two and three lines of text.
    const struct {
        double left, height;
        int lines;
    } cases[] = {{1000, 1800, 1}, {28000, 3400, 2}, {55000, 5000, 3}};
    for (const auto& c : cases) {
        LayoutObject f = fieldAt(l, detail, 0, c.left, "notiz", 12000);
        f.height = c.height;
        l.objects.push_back(f);
    }
    const RunResult r = toPdf(l, "umbruch");
    ASSERT_EQ(r.pages, 1);
    ASSERT_TRUE(r.problems.empty()) << r.problems.front();
    const auto words = pdfWords(path("umbruch.pdf"));
    for (const auto& c : cases) {
        // The frame's edges in points with one point to spare, used to tell the fields apart by
        // the left edge of each word: the first takes words from 6.2 to 94.6.
        const double from = c.left / 10000 * 72 - 1, to = (c.left + 12000) / 10000 * 72 + 1;
        std::vector<double> lines;
        std::string shown;
        for (const Word& w : words) {
            if (w.x < from || w.x > to || text.find(w.text) == std::string::npos) continue;
            shown += w.text + " ";
            // Words whose y differs by less than a point are on the same line, so the list ends up
            // with one entry per printed line.
            if (std::none_of(lines.begin(), lines.end(),
                             [&](double y) { return std::abs(y - w.y) < 1; }))
                lines.push_back(w.y);
        }
        SCOPED_TRACE(shown);
        EXPECT_EQ(static_cast<int>(lines.size()), c.lines) << c.height;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the field begins with the first word of the text.
        EXPECT_EQ(shown.rfind("Vollmilch", 0), 0u);
        EXPECT_EQ(shown.find("Mitnehmen"), std::string::npos);  // past every frame
    }
}

TEST_F(ReportRun, GroupsOnNewPagesWithTheirOwnPageNumbers) {
    makeSales(session_, path("umsatz.dbf"), salesRows());
    // Two detail rows of 4.5 inches fit on a page under a group header.
    struct Case {
        bool newPage, resetPage, reprint;
        const char* lastFooter;  // the page footer of the last page
        int headers;             // group header lines in the whole PDF
        int secondGroupPage;     // the page where the header of branch 002 first stands
    } cases[] = {
        {false, false, false, "S15", 3, 5},
        {true, false, false, "S15", 3, 6},
        {true, true, false, "S5", 3, 6},
        {false, false, true, "S15", 17, 5},  // repeated at the top of every further page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.newPage << c.resetPage << c.reprint);
        Layout l = emptyReport();
        l.addGroup("filiale", 2000, 0);
        const std::size_t group = bandIndex(l, BandType::GroupHeader);
        l.bands[group].newPage = c.newPage;
        l.bands[group].resetPage = c.resetPage;
        l.bands[group].reprintHeader = c.reprint;
        const std::size_t detail = bandIndex(l, BandType::Detail);
        l.bands[detail].height = 45000;
        l.objects.push_back(fieldAt(l, group, 0, 1000, "'KOPF' + filiale"));
        l.objects.push_back(fieldAt(l, detail, 0, 1000, "artikel"));
        l.objects.push_back(fieldAt(l, bandIndex(l, BandType::PageFooter), 1000, 1000,
                                    "'S' + ALLTRIM(STR(_PAGENO))"));
        const RunResult r = toPdf(l, "seiten");
        EXPECT_EQ(r.pages, 15);
        const auto words = pdfWords(path("seiten.pdf"));
        // 15 is the page's place in the PDF, while the footer prints _PAGENO, which may have
        // started again at 1.
        EXPECT_NE(findWord(words, c.lastFooter, 15), nullptr);
        EXPECT_EQ(occurrences(pdfText(path("seiten.pdf")), "KOPF"), c.headers);
        const Word* second = findWord(words, "KOPF002");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->page, c.secondGroupPage);
    }
}

// Two columns 40 mm wide, 2 mm apart, filled down: the article in a detail band of 5000.
Layout twoColumnList() {
    Layout l = emptyReport();
    // The second column starts at 1000 + 40000 + 2000 = 43000, that is 42000 or 302.4 points to
    // the right of the first.
    l.page.columns = 2;
    l.page.columnWidth = 40000;
    l.page.columnSpacing = 2000;
    l.page.leftMargin = 1000;
    const std::size_t detail = bandIndex(l, BandType::Detail);
    l.bands[detail].height = 5000;
    l.objects.push_back(fieldAt(l, detail, 0, 0, "artikel"));
    return l;
}

TEST_F(ReportRun, TwoColumnsFillDownThenAcross) {
    makeSales(session_, path("umsatz.dbf"), salesRows());
    const Layout l = twoColumnList();
    const RunResult r = toPdf(l, "spalten");
    const auto words = pdfWords(path("spalten.pdf"));
    const Word* first = findWord(words, "ART01");
    ASSERT_NE(first, nullptr);
    // The rows a column holds, from where the second column starts.
    int rows = 0;
    for (int i = 1; i <= 30; ++i) {
        const Word* w = findWord(words, art(i));
        ASSERT_NE(w, nullptr) << i;
        // The columns are 302.4 points apart, so a word more than 100 to the right of ART01 is in
        // the second one. The first article found there fixes the number of rows; the check on 0
        // keeps later ones from changing it.
        if (w->page == 1 && w->x > first->x + 100 && rows == 0) rows = i - 1;
    }
    ASSERT_GT(rows, 0);
    // Two columns hold 2 × rows articles, and what is left over needs a second page.
    EXPECT_EQ(r.pages, 30 > 2 * rows ? 2 : 1);
    const Word* second = findWord(words, art(rows + 1));
    EXPECT_NEAR(second->x, first->x + 42000 / 10000.0 * 72, 2);
    // The second column begins at the same height as the first, not where the first one ended.
    EXPECT_NEAR(second->y, first->y, 1);
}

// Column sums in the column footer start again at each column; the page's sum holds both.
TEST_F(ReportRun, ColumnSumsResetAtTheEndOfEachColumn) {
    makeSales(session_, path("umsatz.dbf"), salesRows());
    Layout l = twoColumnList();
    Band columnFooter;
    columnFooter.type = BandType::ColumnFooter;
    columnFooter.height = 2500;
    // Inserting shifts the page footer and all bands after it by one, while the detail band in
    // front keeps its index, and with it the article field already placed there.
    l.bands.insert(l.bands.begin() + static_cast<long>(bandIndex(l, BandType::PageFooter)),
                   columnFooter);  // after the detail band: its objects stay
    // Holds the layout by reference and looks the band up at each call, so it finds the indexes as
    // they are after the insertion.
    auto sumAt = [&](BandType band, int resetAt) {
        LayoutObject sum = fieldAt(l, bandIndex(l, band), 300, 0, "preis", 15000);
        sum.calculation = Calculation::Sum;
        sum.resetAt = resetAt;
        sum.picture = "9999.99";
        l.objects.push_back(sum);
    };
    sumAt(BandType::ColumnFooter, reset::kColumn);
    sumAt(BandType::PageFooter, reset::kPage);
    const RunResult r = toPdf(l, "spaltensummen");
    ASSERT_EQ(r.pages, 1);
    const auto words = pdfWords(path("spaltensummen.pdf"));
    const Word* first = findWord(words, "ART01");
    ASSERT_NE(first, nullptr);
    int rows = 0;
    for (int i = 1; i <= 30 && rows == 0; ++i)
        if (findWord(words, art(i))->x > first->x + 100) rows = i - 1;
    ASSERT_GT(rows, 0);
    ASSERT_LT(rows, 30);
    auto sumText = [](int from, int to) {
        char s[16];
        // The price is twice the number, so the sum from a to b is (a + b) × (b - a + 1): articles
        // 1 to 10 give 11 × 10 = 110.00. The 1.0 makes the result a double, as %.2f needs.
        std::snprintf(s, sizeof s, "%.2f", (from + to) * (to - from + 1.0));
        return std::string(s);
    };
    const Word* left = findWord(words, sumText(1, rows));
    const Word* right = findWord(words, sumText(rows + 1, 30));
    ASSERT_TRUE(left && right) << sumText(1, rows) << " / " << sumText(rows + 1, 30);
    const double second = first->x + 42000 / 10000.0 * 72;  // where column 2 starts
    // Each sum must lie within its own column's field, 15000 or 108 points wide. This catches a
    // footer drawn twice in the first column, or the two sums exchanged.
    EXPECT_GE(left->x, first->x);
    EXPECT_LT(left->x, first->x + 15000 / 10000.0 * 72);
    EXPECT_GE(right->x, second);
    EXPECT_LT(right->x, second + 15000 / 10000.0 * 72);
    // Column footers stand at the bottom of the page, so they are level even when the second
    // column holds fewer articles.
    EXPECT_NEAR(left->y, right->y, 1);
    // The page's sum, 930.00, must not start again when the column changes.
    EXPECT_NE(findWord(words, sumText(1, 30)), nullptr);  // the page footer's
}

// The designer-saved report runs over tables of its shape: every object lands in its band.
TEST_F(ReportRun, DesignerSavedReportRuns) {
    if (!std::filesystem::is_directory(FIXTURE_LAYOUTS)) GTEST_SKIP() << "no fixture layouts";
    // A layout is a table (.frx) with its memo file (.frt); the expressions are in the memo, so
    // both have to be copied together.
    for (const char* f : {"summary.frx", "summary.frt"})
        std::filesystem::copy_file(std::string(FIXTURE_LAYOUTS) + "/" + f, path(f));
    xbase::FileSystem& fs = session_.fileSystem();
    xbase::Table::create(fs, path("pledges.dbf"),
                         xbase::parseFieldList("campaignid C(5), amountpled N(10,2), paid L"));
    // Opened before campaign, so that campaign is the current work area when the run starts: two
    // records against the one here, as the count below checks.
    xbase::WorkArea& pledges = session_.use(path("pledges.dbf"), "pledges");
    pledges.append({{"campaignid", Value::character("C1")},
                    {"amountpled", Value::numeric(250, 2)},
                    {"paid", Value::logical(true)}});
    xbase::Table::create(fs, path("campaign.dbf"),
                         xbase::parseFieldList("campaignid C(5), name C(30), chair C(30), "
                                               "descript C(40), notes M, launchdate D, "
                                               "enddate D, goal N(12,2)"));
    xbase::WorkArea& campaign = session_.use(path("campaign.dbf"), "campaign");
    for (const char* name : {"Winterhilfe", "Sommerfest"})
        campaign.append({{"campaignid", Value::character(name[0] == 'W' ? "C1" : "C2")},
                         {"name", Value::character(name)},
                         {"chair", Value::character("Frau Vorsitz")},
                         {"goal", Value::numeric(1000, 2)}});
    PdfSink sink(path("summary.pdf"), "Summary", "");
    const RunResult r = runLayoutFile(path("summary.frx"), session_, sink);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(r.records, 2u);
    const auto words = pdfWords(path("summary.pdf"));
    const Word* title = findWord(words, "Summary");
    const Word* name = findWord(words, "Winterhilfe");
    const Word* label = findWord(words, "Chairperson");
    // When this fails, a 1 in the message marks the word that was not found, in the order title,
    // name, label.
    ASSERT_TRUE(title && name && label) << !title << !name << !label;
    EXPECT_LT(title->y, name->y);                             // page header above the group footer
    EXPECT_NEAR(label->y, name->y + 3750.0 / 10000 * 72, 2);  // next line of the footer
    EXPECT_NE(findWord(words, "Sommerfest"), nullptr);
}

// A page footer's sum counts the records of its own page: the record that no longer fits
// counts on the next one.
TEST_F(ReportRun, PageSumsHoldTheRecordsOfTheirPage) {
    // Ten articles a page give 2 + … + 20 = 110.00, then 310.00 and 510.00. Whether a record fits
    // is known only once its band is laid out; were article 11 added to the sum before the page is
    // closed, the first footer would show 132.00.
    makeSales(session_, path("umsatz.dbf"), salesRows());
    Layout l = emptyReport();
    const std::size_t detail = bandIndex(l, BandType::Detail);
    l.bands[detail].height = 10000;  // ten records on a page
    l.objects.push_back(fieldAt(l, detail, 0, 1000, "artikel"));
    LayoutObject sum = fieldAt(l, bandIndex(l, BandType::PageFooter), 1000, 1000, "preis");
    sum.calculation = Calculation::Sum;
    sum.resetAt = reset::kPage;
    sum.picture = "9999.99";
    l.objects.push_back(sum);
    const RunResult r = toPdf(l, "seitensummen");
    ASSERT_EQ(r.pages, 3);
    const auto words = pdfWords(path("seitensummen.pdf"));
    const char* sums[] = {"110.00", "310.00", "510.00"};
    for (int p = 1; p <= 3; ++p) {
        EXPECT_NE(findWord(words, sums[p - 1], p), nullptr) << p;
        // The last article of the page the sum belongs to, so totals and records break at the same
        // place.
        EXPECT_NE(findWord(words, art(10 * p), p), nullptr) << p;
    }
}

TEST_F(ReportRun, SummaryOnItsOwnPageWithOrWithoutPageHeaderAndFooter) {
    makeSales(session_, path("umsatz.dbf"), salesRows(5));
    // In the first case the summary prints below the last detail, and that page has its header and
    // footer whatever the two settings say. On a page of its own each setting decides for its own
    // band, which the two mixed cases show.
    struct Case {
        bool newPage, withHeader, withFooter;
        int pages;
        bool headerOnLast, footerOnLast;
    } cases[] = {
        {false, false, false, 1, true, true},
        {true, false, false, 2, false, false},
        {true, true, false, 2, true, false},
        {true, false, true, 2, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.newPage << c.withHeader << c.withFooter);
        Layout l = emptyReport();
        Band summary;
        summary.type = BandType::Summary;
        summary.height = 3000;
        summary.newPage = c.newPage;
        summary.withPageHeader = c.withHeader;
        summary.withPageFooter = c.withFooter;
        l.bands.push_back(summary);
        l.objects.push_back(textAt(l, bandIndex(l, BandType::PageHeader), 0, 1000, "KOPF"));
        l.objects.push_back(fieldAt(l, bandIndex(l, BandType::Detail), 0, 1000, "artikel"));
        l.objects.push_back(textAt(l, bandIndex(l, BandType::PageFooter), 0, 1000, "FUSS"));
        l.objects.push_back(textAt(l, bandIndex(l, BandType::Summary), 0, 1000, "ENDSUMME"));
        const RunResult r = toPdf(l, "zusammen");
        ASSERT_EQ(r.pages, c.pages);
        const auto words = pdfWords(path("zusammen.pdf"));
        EXPECT_NE(findWord(words, "ENDSUMME", c.pages), nullptr);
        EXPECT_EQ(findWord(words, "KOPF", c.pages) != nullptr, c.headerOnLast);
        EXPECT_EQ(findWord(words, "FUSS", c.pages) != nullptr, c.footerOnLast);
        // The page with the details keeps its footer in every case; the summary's settings must
        // not reach back to it.
        EXPECT_NE(findWord(words, "FUSS", 1), nullptr);
    }
}

// A memo longer than a page goes on over the next pages, cut between its lines: every word
// once, whole, in order; the records after it follow.
// Three articles, the second with a memo of 700 words W1 … W700 for three pages or more; the
// article above its stretching memo in the detail band.
Layout memoOverflow(xbase::Session& session, const std::string& table) {
    std::string memo;
    for (int i = 1; i <= 700; ++i)
        memo += "W" + std::to_string(i) + " ";
    auto rows = salesRows(3);
    rows[1][3] = Value::character(memo);
    makeSales(session, table, rows);
    Layout l = emptyReport();
    const std::size_t detail = bandIndex(l, BandType::Detail);
    // The band is designed for one article line and a memo frame from 2000 on; all its further
    // height comes from the stretching memo.
    l.bands[detail].height = 4000;
    // Has to stay the first object: ObjectsMarkedForOverflowHeadEachPartOfTheirBand changes it
    // through l.objects[0].
    l.objects.push_back(fieldAt(l, detail, 0, 1000, "artikel"));
    LayoutObject text = fieldAt(l, detail, 2000, 1000, "notiz", 15000);
    text.stretch = true;
    l.objects.push_back(text);
    return l;
}

TEST_F(ReportRun, StretchedMemoOverflowsOntoTheNextPages) {
    Layout l = memoOverflow(session_, path("umsatz.dbf"));
    l.objects.push_back(
        fieldAt(l, bandIndex(l, BandType::PageFooter), 1000, 1000, "'S' + ALLTRIM(STR(_PAGENO))"));
    const RunResult r = toPdf(l, "ueberlauf");
    ASSERT_GE(r.pages, 3);
    const auto words = pdfWords(path("ueberlauf.pdf"));
    // Page and height of the last word checked. After the loop they are those of W700, where the
    // memo ends and ART03 has to follow.
    int page = 1;
    double y = 0;
    for (int i = 1; i <= 700; ++i) {
        SCOPED_TRACE(i);
        const std::string w = "W" + std::to_string(i);
        // Compared as whole words, since W1 is the start of W10 too. None means a line was lost at
        // a page break, two that it was printed on both sides of it.
        ASSERT_EQ(
            std::count_if(words.begin(), words.end(), [&](const Word& x) { return x.text == w; }),
            1);
        const Word* at = findWord(words, w);
        // Words on one line have nearly the same y, so half a point of difference is allowed;
        // going back further, or to an earlier page, breaks the order.
        EXPECT_TRUE(at->page > page || (at->page == page && at->y >= y - 0.5));
        // The page footer takes 8000, or 57.6 points, so the text has to begin above about 776.
        EXPECT_LT(at->y, 842 - 8000 / 10000.0 * 72 - 8);  // above the page footer
        page = at->page;
        y = at->y;
    }
    const Word* after = findWord(words, "ART03");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->page, page);
    EXPECT_GT(after->y, y);
    EXPECT_EQ(findWord(words, "ART02")->page, 1);
}

// The article prints again at the top of each page its overflowing memo continues on, the
// memo's next lines below it.
TEST_F(ReportRun, ObjectsMarkedForOverflowHeadEachPartOfTheirBand) {
    Layout l = memoOverflow(session_, path("umsatz.dbf"));
    l.objects[0].printWhen.onOverflow = true;  // the article
    // The page footer shows the record whose band the page holds.
    l.objects.push_back(
        fieldAt(l, bandIndex(l, BandType::PageFooter), 1000, 1000, "'Fuss' + ALLTRIM(artikel)"));
    const RunResult r = toPdf(l, "wiederholt");
    ASSERT_GE(r.pages, 3);
    const auto words = pdfWords(path("wiederholt.pdf"));
    for (int page = 1; page <= r.pages; ++page) {
        SCOPED_TRACE(page);
        const Word* again = findWord(words, "ART02", page);
        ASSERT_NE(again, nullptr);
        // The highest memo word on the page. Memo words are the only ones here that begin with W;
        // the article and the footer begin with A and F.
        const Word* firstLine = nullptr;
        for (const Word& w : words)
            if (w.page == page && w.text[0] == 'W' && (!firstLine || w.y < firstLine->y))
                firstLine = &w;
        ASSERT_NE(firstLine, nullptr);
        EXPECT_LT(again->y, firstLine->y - 5);
        // Article 3 follows the end of the memo on the last page, so that page's footer shows its
        // record; the pages before it are closed while article 2 is still printing.
        EXPECT_NE(findWord(words, page < r.pages ? "FussART02" : "FussART03", page), nullptr);
    }
    // The memo goes on where it was cut and does not start again with the repeated article.
    EXPECT_EQ(
        std::count_if(words.begin(), words.end(), [](const Word& w) { return w.text == "W1"; }), 1);
}

// Repeated values off: a value prints when it changes; a label once, or again where asked: on
// the first whole band of each page, or when the group changes.
TEST_F(ReportRun, RepeatedValuesPrintWhereAsked) {
    makeSales(session_, path("umsatz.dbf"), salesRows());
    Layout l = emptyReport();
    // Takes the digits behind "ART": articles 1 to 5 give 0, 6 to 10 give 1, and 26 to 30 give 5,
    // so six groups. They change in the middle of a page as well, which keeps this case apart from
    // the one for the top of the page.
    l.addGroup("INT((VAL(SUBSTR(artikel, 4)) - 1) / 5)", 0, 0);  // five records a group
    const std::size_t detail = bandIndex(l, BandType::Detail);
    l.bands[detail].height = 10000;  // ten records on a page
    l.objects.push_back(fieldAt(l, detail, 0, 1000, "artikel"));
    // The expected counts follow from the table: three branches, one value each; 30 records at ten
    // to a page, so three pages; and six groups. A label has no value that could change, so
    // without a further setting it prints once.
    const struct {
        const char* text;
        bool field;
        int firstBand, onGroupChange;
        int expected;
    } cases[] = {
        {"filiale", true, 0, 0, 1},  // 001, 002, 003 once each
        {"Einmal", false, 0, 0, 1},  // only on the first record
        {"Seitenanfang", false, 3, 0, 3},
        {"Gruppenwechsel", false, 0, reset::resetGroup(1), 6},
    };
    double left = 20000;
    for (const auto& c : cases) {
        LayoutObject o = c.field ? fieldAt(l, detail, 0, left, c.text, 15000)
                                 : textAt(l, detail, 0, left, c.text);
        // Labels get the same width as the fields, so that neighbours 16000 apart do not overlap
        // and run together in the extracted text.
        o.width = 15000;
        o.printWhen.repeatedValues = false;
        o.printWhen.firstBand = c.firstBand;
        o.printWhen.onGroupChange = c.onGroupChange;
        l.objects.push_back(o);
        left += 16000;
    }
    const RunResult r = toPdf(l, "wiederholungen");
    ASSERT_EQ(r.pages, 3);
    const std::string text = pdfText(path("wiederholungen.pdf"));
    for (const auto& c : cases) {
        if (c.field) {
            for (const char* branch : {"001", "002", "003"})
                EXPECT_EQ(occurrences(text, branch), c.expected) << branch;
        } else {
            EXPECT_EQ(occurrences(text, c.text), c.expected) << c.text;
        }
    }
}

TEST_F(ReportRun, CancelledRunEndsWithThePageInProgress) {
    makeSales(session_, path("umsatz.dbf"), salesRows());
    Layout l = emptyReport();
    Band summary;
    summary.type = BandType::Summary;
    summary.height = 2000;
    l.bands.push_back(summary);
    l.objects.push_back(fieldAt(l, bandIndex(l, BandType::Detail), 0, 1000, "artikel"));
    l.objects.push_back(textAt(l, bandIndex(l, BandType::Summary), 0, 1000, "ENDSUMME"));
    int asked = 0;
    RunOptions options;
    // Asked before each record: the first three answers are false, the fourth is true, so article
    // 4 is no longer printed.
    options.cancelled = [&] { return ++asked > 3; };
    const RunResult r = toPdf(l, "abbruch", options);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.records, 3u);
    // The page begun is still finished and handed to the sink; the PDF can be read but, as checked
    // below, has no summary, whose totals would cover only a part of the records.
    EXPECT_EQ(r.pages, 1);
    const std::string text = pdfText(path("abbruch.pdf"));
    EXPECT_NE(text.find("ART03"), std::string::npos);
    EXPECT_EQ(text.find("ART04"), std::string::npos);
    EXPECT_EQ(text.find("ENDSUMME"), std::string::npos);
}

TEST_F(ReportRun, TitleOnTheFirstPageOrAloneOnItsOwn) {
    makeSales(session_, path("umsatz.dbf"), salesRows(3));
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own);
        Layout l = emptyReport();
        Band title;
        title.type = BandType::Title;
        title.height = 3000;
        title.newPage = own;
        // Put in front before any object is placed, so the indexes looked up below already count
        // it, and the title is band 0.
        l.bands.insert(l.bands.begin(), title);
        l.objects.push_back(textAt(l, 0, 0, 1000, "TITEL"));
        l.objects.push_back(textAt(l, bandIndex(l, BandType::PageHeader), 0, 1000, "KOPF"));
        l.objects.push_back(fieldAt(l, bandIndex(l, BandType::Detail), 0, 1000, "artikel"));
        l.objects.push_back(
            fieldAt(l, bandIndex(l, BandType::PageFooter), 0, 1000, "'S' + ALLTRIM(STR(_PAGENO))"));
        const RunResult r = toPdf(l, "titel");
        EXPECT_EQ(r.pages, own ? 2 : 1);
        const auto words = pdfWords(path("titel.pdf"));
        const Word* t = findWord(words, "TITEL");
        const Word* k = findWord(words, "KOPF");
        ASSERT_TRUE(t && k);
        EXPECT_EQ(t->page, 1);
        EXPECT_EQ(k->page, own ? 2 : 1);
        if (!own) {
            // Heights can be compared only when both words are on the same page; with a title page
            // of its own they are not.
            EXPECT_LT(t->y, k->y);  // above the page header
        }
        EXPECT_EQ(findWord(words, "S1", 1) != nullptr, !own);  // a title page has no footer
        // With a title page the body begins on page 2, together with the page header.
        EXPECT_EQ(findWord(words, "ART01")->page, own ? 2 : 1);
    }
}

}  // namespace
}  // namespace portiva::report
