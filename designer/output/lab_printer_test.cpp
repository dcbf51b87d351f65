/*
 * Drives the print run against numbered records and checks what reaches the paper. Most tests
 * capture the sheets as images and look for ink in each label cell, while the record source logs
 * which records were drawn and how many were fetched. A scripted dialog and scripted message
 * answers stand in for the user, and two tests print through a real QPrinter into a PDF file.
 */
#include "lab_printer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <functional>

#include "designer/automation/automation_provider.h"
#include "designer/model/store_fixture.h"
#include "designer/model/template_columns.h"
#include "print_dialog.h"
#include "print_target.h"
#include "print_test_support.h"

namespace plenvo {
namespace {

// Numbered records 1..count; logs which record every expression was asked for.
class NumberedRecords : public AutomationProvider {
  public:
    explicit NumberedRecords(int count) : count_(count) {}
    // Counts the fetch, then goes back to record 1; false when there are no records.
    bool FireGetFirst() override { return ++fetched, (current = 1) <= count_; }
    // Past the end the current number still grows: after record 8 of 8 it is 9 and the result is
    // false.
    bool FireGetNext() override { return ++fetched, ++current <= count_; }
    // True as soon as the last record is current, not one fetch later.
    bool FireGetEof() override { return current >= count_; }
    QString FireGetExpr(const QString&) override {
        // Repeated questions about the same record are logged once, so the list has one entry per
        // label drawn.
        if (asked.isEmpty() || asked.back() != current) asked << current;
        return QStringLiteral("R%1").arg(current);
    }
    QString FireEditExpr(const QString& e) override { return e; }
    int fetched = 0, current = 0;
    QList<int> asked;  // the records drawn, in order

  private:
    int count_;
};

using testing::ImagePages;
using testing::kDpi;
using testing::ScriptedDialog;

class LabPrinterTest : public testing::StoreTest {
  protected:
    // Labels of 1 × 0.5 inch, `across` × `down`, one expression that fills most of the label.
    void makeTemplate(int across, int down, bool byColumn = false) {
        // In units of 1/10000 inch, so 1 by 0.5 inch.
        newLabel(10000, 5000);
        tPageDat& page = ctx.pageDat();
        page.across = static_cast<std::uint8_t>(across);
        page.down = static_cast<std::uint8_t>(down);
        // Replaces all flags, so nothing set by an earlier round of a test remains.
        page.flags = byColumn ? flag::kLayoutByColumn : 0;
        tItemDat& d = ctx.itemDat();
        d = tItemDat{};
        d.action = acExpression;
        d.text = "artikel.nr";
        d.fname = "Arial";
        d.fsize = 20;
        // The element runs from 0.1 to 0.9 inch across and from 0.1 to 0.4 inch down, inside the
        // label, so its ink cannot count for a neighbour.
        d.posx = 1000;
        d.posy = 1000;
        d.sizex = 8000;
        d.sizey = 3000;
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(store().AppendItem());
    }
    void useRecords(NumberedRecords& records) { ctx.dataConnect().Use(records); }
    // The positions "column,row" of one printed page that carry ink.
    QStringList filled(const QImage& page) {
        QStringList out;
        const tPageDat& p = ctx.pageDat();
        for (int row = 1; row <= p.down; ++row) {
            for (int column = 1; column <= p.across; ++column) {
                // Takes labels of 1 by 0.5 inch without gaps or margins: label 2,2 starts at x =
                // kDpi and y = kDpi / 2.
                const QRect cell((column - 1) * kDpi, (row - 1) * kDpi / 2, kDpi, kDpi / 2);
                bool ink = false;
                // The first pixel that is not white, alpha ignored, ends both loops. QRect's
                // bottom and right are the last pixels inside, hence the <= comparisons.
                for (int y = cell.top(); y <= cell.bottom() && !ink; ++y) {
                    for (int x = cell.left(); x <= cell.right() && !ink; ++x)
                        ink = (page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
                }
                // Positions are listed row by row, whatever order the labels were placed in.
                if (ink) out << QStringLiteral("%1,%2").arg(column).arg(row);
            }
        }
        return out;
    }

    ImagePages pages;
    ScriptedDialog dialog;
    // Declared last because it takes references to the two members above, which must exist first
    // and outlive it.
    TLabPrinter printer{ctx, pages, dialog};
};

TEST_F(LabPrinterTest, EightRecordsOnThreeByTwoMakeTwoSheetsInPlacementOrder) {
    // Eight records on six positions leave two for the second sheet: side by side when rows are
    // filled first, one below the other when columns are.
    struct Case {
        bool byColumn;
        QStringList secondSheet;
    } cases[] = {{false, {"1,1", "2,1"}}, {true, {"1,1", "1,2"}}};
    for (const Case& c : cases) {
        makeTemplate(3, 2, c.byColumn);
        NumberedRecords records(8);
        useRecords(records);
        EXPECT_EQ(printer.PrintPages(1, 9999), 2);
        // Both rounds expect two pages, so the list must start afresh with each job.
        ASSERT_EQ(pages.pages.size(), 2);
        EXPECT_EQ(filled(pages.pages[0]).size(), 6);
        EXPECT_EQ(filled(pages.pages[1]), c.secondSheet) << "by column " << c.byColumn;
        // Every record is drawn once, in order, across the sheet break.
        EXPECT_EQ(records.asked, QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(pages.docName, "Plenvo");
    }
}

TEST_F(LabPrinterTest, ARangeSkipsTheRecordsOfTheSheetsBeforeIt) {
    makeTemplate(3, 2);
    NumberedRecords records(10);
    useRecords(records);
    ctx.printDocName() = QStringLiteral("Preisetiketten Filiale 3");
    // Sheet 1 would take records 1 to 6, so sheet 2 gets the remaining four: a full first row and
    // one label in the second.
    EXPECT_EQ(printer.PrintPages(2, 2), 1);
    ASSERT_EQ(pages.pages.size(), 1);
    EXPECT_EQ(filled(pages.pages[0]), QStringList({"1,1", "2,1", "3,1", "1,2"}));
    // The skipped records were fetched but their expressions never asked for.
    EXPECT_EQ(records.asked, QList<int>({7, 8, 9, 10}));
    EXPECT_EQ(pages.docName, "Preisetiketten Filiale 3");
    // Too few records to reach the first sheet asked for: no job at all.
    EXPECT_EQ(printer.PrintPages(3, 4), 0);
    // Sheet 3 would begin with record 13 of only 10; the one job counted is that of the first
    // call.
    EXPECT_EQ(pages.jobs, 1);
}

TEST_F(LabPrinterTest, WithoutRecordSourceOneFullSheetIsPrintedWhateverTheRange) {
    makeTemplate(3, 2);
    // No records are connected, so the range 3 to 5 shrinks to a single sheet with all six labels.
    EXPECT_EQ(printer.PrintPages(3, 5), 1);
    ASSERT_EQ(pages.pages.size(), 1);
    EXPECT_EQ(filled(pages.pages[0]).size(), 6);
    // A backwards range and a template without elements print nothing.
    EXPECT_EQ(printer.PrintPages(5, 3), 0);
    store().NewTemplate();
    EXPECT_EQ(printer.PrintPages(1, 1), 0);
    // Still the job of the first call; neither of the two later calls started one.
    EXPECT_EQ(pages.jobs, 1);
}

TEST_F(LabPrinterTest, ThePauseBeforeEachSheetAsksAndCancelKeepsTheSheetsDone) {
    struct Case {
        std::deque<MessagePort::Button> answers;
        // Eighteen records fill three sheets. The prompt comes between sheets and not before the
        // first, so three sheets need two answers, and a cancel at the first prompt leaves one
        // sheet.
        int sheets, prompts;
    } cases[] = {{{MessagePort::Cancel}, 1, 1}, {{MessagePort::Ok, MessagePort::Ok}, 3, 2}};
    for (const Case& c : cases) {
        makeTemplate(3, 2);
        NumberedRecords records(18);
        useRecords(records);
        ctx.prnDat().pauseEachPage = true;
        // The message log belongs to the fixture and would otherwise carry over into the second
        // round.
        messages.messages.clear();
        messages.answers = c.answers;
        EXPECT_EQ(printer.PrintPages(1, 9999), c.sheets);
        EXPECT_EQ(pages.pages.size(), c.sheets);
        ASSERT_EQ(messages.messages.size(), c.prompts);
        EXPECT_EQ(messages.messages[0].text, "Bitte neue Seite einlegen oder Druck abbrechen.");
        EXPECT_EQ(messages.messages[0].icon, MessagePort::Icon::Question);
        EXPECT_EQ(messages.messages[0].buttons, MessagePort::Ok | MessagePort::Cancel);
        // After Cancel the next record was fetched for sheet 2 but never drawn.
        EXPECT_EQ(records.asked.size(), c.sheets * 6);
    }
}

TEST_F(LabPrinterTest, SkipMarksStayEmptyOnEverySheetAndSaveTheirRecords) {
    makeTemplate(3, 2);
    NumberedRecords records(8);
    useRecords(records);
    // Two marked positions leave four of six, so eight records fill two sheets of four instead of
    // six and two.
    ctx.skipMarks().set(1, 1);
    ctx.skipMarks().set(2, 1);
    EXPECT_EQ(printer.PrintPages(1, 9999), 2);
    ASSERT_EQ(pages.pages.size(), 2);
    for (const QImage& page : pages.pages)
        EXPECT_EQ(filled(page), QStringList({"3,1", "1,2", "2,2", "3,2"}));
    EXPECT_EQ(records.asked, QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    // The first record once to begin, then one a label drawn: four a sheet.
    EXPECT_EQ(records.fetched, 1 + 8);
}

TEST_F(LabPrinterTest, ThePrintCommandAsksTheDialogUnlessAPrinterIsNamed) {
    makeTemplate(3, 2);
    // The dialog is left out only when it is switched off and a printer is named; either one alone
    // still shows it. An empty answer is a cancelled dialog.
    struct Case {
        bool noDialog;
        QString device;
        std::optional<PrintChoice> answer;
        int shown, jobs;
    } cases[] = {
        {true, "", PrintChoice{}, 1, 1},
        {true, "Etikettendrucker", PrintChoice{}, 0, 1},
        {false, "Etikettendrucker", PrintChoice{}, 1, 1},
        {false, "", std::nullopt, 1, 0},
        {false, "", PrintChoice{PrintChoice::Selection, 1, 1000}, 1, 0},
        {false, "", PrintChoice{PrintChoice::Pages, 1, 1}, 1, 1},
    };
    for (const Case& c : cases) {
        ctx.prnDat().noDialog = c.noDialog;
        ctx.prnDat().device = c.device;
        dialog.answer = c.answer;
        // Both counters start each round at zero, so the expected numbers hold for one command.
        dialog.shown = pages.jobs = 0;
        printer.PrintLabels();
        EXPECT_EQ(dialog.shown, c.shown) << c.noDialog << " " << c.device.toStdString();
        EXPECT_EQ(pages.jobs, c.jobs) << c.noDialog << " " << c.device.toStdString();
        // The flag must be down after every outcome, including a cancel and a selection that
        // prints nothing.
        EXPECT_FALSE(printer.busy());
    }
}

TEST_F(LabPrinterTest, APrintRequestDuringTheDialogIsTurnedAway) {
    makeTemplate(3, 2);
    bool busyInside = false;
    dialog.during = [&] {
        busyInside = printer.busy();
        // Must return at once: if it got past the busy check, the dialog would be shown more than
        // once.
        printer.PrintLabels();  // a nested request, as from an automation client
    };
    printer.PrintLabels();
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(pages.jobs, 1);
}

TEST_F(LabPrinterTest, PrintsPagesIntoAPdfFileOnAQPrinter) {
    makeTemplate(3, 2);
    // Thirteen records on six positions make sheets of six, six and one.
    NumberedRecords records(13);
    useRecords(records);
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path("etiketten.pdf"));
    PrinterTarget target(pdf);
    // A second print run on the same context, since the fixture's own draws into images.
    TLabPrinter onPdf(ctx, target, dialog);
    EXPECT_EQ(onPdf.PrintPages(1, 9999), 3);
    EXPECT_FALSE(onPdf.failed());
    const QByteArray bytes = readFile("etiketten.pdf");
    // The line end in the pattern keeps the "/Type /Pages" node of the page tree out of the count;
    // either kind of line end is accepted.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 3)
        << bytes.left(2000).toStdString();
}

TEST_F(LabPrinterTest, APrinterThatCannotStartTheJobIsReported) {
    makeTemplate(3, 2);
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    // The folder is one the test never creates, so the output file cannot be opened.
    pdf.setOutputFileName(path("fehlt/etiketten.pdf"));
    PrinterTarget target(pdf);
    TLabPrinter onPdf(ctx, target, dialog);
    // A failed job gives 0 sheets, and the flag tells it apart from a run with nothing to print.
    EXPECT_EQ(onPdf.PrintPages(1, 1), 0);
    EXPECT_TRUE(onPdf.failed());
    // The user gets exactly one error message for the failed start.
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].icon, MessagePort::Icon::Error);
}

}  // namespace
}  // namespace plenvo
