// The preview window, the table browser and the main window's frame on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "runner/report/output/qt_report_windows.h"
#include "runner/report/output/report_preview.h"
#include "runner/report/output/table_browser.h"
#include "runner/util/recording_user_interface.h"
#include "tests/support/installation_tables.h"
#include "tests/support/test_installation.h"

namespace portiva::report {
namespace {

using xbase::Value;

// Pages of A4 with their number written large in black on the left half.
struct NumberedPages : PreviewDocument {
    int count;
    explicit NumberedPages(int n) : count(n) {}
    int pageCount() const override { return count; }
    QSizeF paperInches() const override { return {8.27, 11.69}; }
    // The bar is half the page wide and (index + 1) / 10 of its height, so the pixels alone tell
    // which page is shown at any zoom: page 0 is black over 10 % of its left half, page 2 over 30
    // %. From index 9 on the bar fills the full height, so this tells at most ten pages apart.
    QImage page(int index, double dpi) const override {
        QImage image(QSize(qRound(8.27 * dpi), qRound(11.69 * dpi)), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.fillRect(QRectF(0, 0, image.width() / 2.0, image.height() * (index + 1) / 10.0),
                   Qt::black);
        return image;
    }
};

// The share of black pixels in the image's left half: (page + 1) / 10 of it.
double blackShare(const QImage& image) {
    // Looks at every fourth pixel in both directions, which is exact enough for the tolerance used
    // below.
    int black = 0, all = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width() / 2; x += 4, ++all)
            black += qGray(image.pixel(x, y)) < 128;
    // An image without pixels counts as a share of 0 instead of dividing by zero.
    return all ? double(black) / all : 0;
}

// Finds a button by its exact text among all descendants. The null result is used too: it shows
// that a window has no such button.
QToolButton* button(QWidget* w, const QString& text) {
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

TEST(ReportPreviewTest, TurnsPagesByButtonsAndKeysAndZooms) {
    NumberedPages pages(3);
    ReportPreview preview(
        pages, {QStringLiteral("Berichts-Vorschau"), QSize(491, 297), true, [](QWidget*) {}});
    preview.show();
    EXPECT_EQ(preview.windowTitle(), "Berichts-Vorschau");
    EXPECT_EQ(preview.size(), QSize(491, 297));
    EXPECT_TRUE(preview.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(preview.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(preview.windowFlags() & Qt::WindowMinimizeButtonHint);
    struct Step {
        std::function<void()> act;
        int page;
        const char* line;
    } steps[] = {
        {[] {}, 0, "Seite 1 von 3"},
        {[&] { button(&preview, ">")->click(); }, 1, "Seite 2 von 3"},
        {[&] { QTest::keyClick(&preview, Qt::Key_PageDown); }, 2, "Seite 3 von 3"},
        {[&] { QTest::keyClick(&preview, Qt::Key_PageDown); }, 2, "Seite 3 von 3"},
        {[&] { button(&preview, "|<")->click(); }, 0, "Seite 1 von 3"},
        {[&] { button(&preview, "<")->click(); }, 0, "Seite 1 von 3"},
        {[&] { QTest::keyClick(&preview, Qt::Key_End); }, 2, "Seite 3 von 3"},
        {[&] { QTest::keyClick(&preview, Qt::Key_PageUp); }, 1, "Seite 2 von 3"},
    };
    // The steps run in order, each from the page the one before left. The second Page Down is
    // pressed on the last page and must stay there; "<" is clicked on the first page, where the
    // button is disabled and Qt ignores the click.
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(preview.currentPage(), s.page) << s.line;
        EXPECT_EQ(preview.pageLine(), s.line);
        // Neighbouring pages differ by 0.1, so a tolerance of 0.02 cannot take one page for
        // another. This checks the drawn image, not just the page number.
        EXPECT_NEAR(blackShare(preview.shownImage()), (s.page + 1) / 10.0, 0.02) << s.line;
        EXPECT_EQ(button(&preview, ">")->isEnabled(), s.page < 2);
        EXPECT_EQ(button(&preview, "<")->isEnabled(), s.page > 0);
    }

    // The whole page fits the window; 100 % is the paper's real size on the screen.
    const double dpi = preview.screen()->logicalDotsPerInch();
    // (the desk is the window less its tool bar; the page fills its height)
    EXPECT_LE(preview.shownImage().height(), 297 - 24);
    // The lower bound keeps a far too small page from passing: the height must lie between 200 and
    // 273 pixels.
    EXPECT_GE(preview.shownImage().height(), 200);
    preview.setZoom(1.0);
    // At 96 dots per inch this is 8.27 * 96 = 793.92 pixels; the tolerance of 2 allows for
    // rounding.
    EXPECT_NEAR(preview.shownImage().width(), 8.27 * dpi, 2);
    QTest::keyClick(&preview, Qt::Key_Plus);
    // The zoom steps are no constant factor: one step up from 1.0 gives 1.5, while two steps down
    // from there give 0.75, where dividing by 1.5 twice would give 0.667.
    EXPECT_DOUBLE_EQ(preview.zoom(), 1.5);
    QTest::keyClick(&preview, Qt::Key_Minus);
    QTest::keyClick(&preview, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(preview.zoom(), 0.75);
    preview.setFit(ReportPreview::Fit::Width);
    // The page as wide as the desk inside the window (less its margins and a scroll bar).
    EXPECT_LE(preview.shownImage().width(), 491 - 24);
    // With a window width of 491 the page must be between 427 and 467 pixels wide.
    EXPECT_GE(preview.shownImage().width(), 491 - 24 - 40);
}

TEST(ReportPreviewTest, PrintsThroughTheCallerOrHasNoPrintButton) {
    NumberedPages pages(2);
    // Both print functions below raise this counter, so it has to outlive both previews.
    int printed = 0;
    ReportPreview withPrint(
        pages, {QStringLiteral("Berichts-Vorschau"), std::nullopt, true, [&](QWidget* parent) {
                    EXPECT_TRUE(parent);
                    ++printed;
                }});
    // No size was asked for, so the default size applies, even before the window is shown.
    EXPECT_EQ(withPrint.size(), QSize(ReportPreview::kDefaultWidth, ReportPreview::kDefaultHeight));
    // An ASSERT, because the next line uses the pointer. The text ends in the single ellipsis
    // character; three dots would not match.
    ASSERT_TRUE(button(&withPrint, "Drucken\u2026"));
    button(&withPrint, "Drucken\u2026")->click();
    EXPECT_EQ(printed, 1);

    // A print function is given here as well, so it is the false flag alone that leaves the button
    // out.
    ReportPreview without(pages, {QStringLiteral("Berichts-Vorschau"), std::nullopt, false,
                                  [&](QWidget*) { ++printed; }});
    EXPECT_FALSE(without.hasPrintButton());
    EXPECT_FALSE(button(&without, "Drucken\u2026"));

    // A document without pages must still give a usable window, with its own page line and no way
    // to turn forward.
    NumberedPages none(0);
    ReportPreview empty(none, {QStringLiteral("Etiketten-Vorschau"), std::nullopt, true, {}});
    EXPECT_EQ(empty.pageLine(), "Keine Seiten");
    EXPECT_FALSE(button(&empty, ">")->isEnabled());

    // The window is modal until Escape closes it.
    QTimer::singleShot(50, &empty, [&] { QTest::keyClick(&empty, Qt::Key_Escape); });
    empty.run();
    EXPECT_FALSE(empty.isVisible());
}

// Gives each test a fresh table of three records with the second one deleted, open in the
// session's current area. The visible records are therefore 1 and 3, so row numbers and record
// numbers differ.
class BrowserTest : public ::testing::Test {
  protected:
    BrowserTest() {
        samples::writeTable(
            inst.path("artikel.dbf"), "identnr C(8), preis N(8,2), notiz M(4), frei L(1)",
            {{{"identnr", Value::character("00000001")},
              {"preis", Value::numeric(12.5, 2)},
              {"notiz", Value::character("Erste Zeile\r\nZweite")}},
             {{"identnr", Value::character("00000002")}},
             {{"identnr", Value::character("00000003")}, {"frei", Value::logical(true)}}},
            {});
        session.use(inst.path("artikel.dbf"));
        // Deleting works on the current record, so the pointer is moved first. It stays on record
        // 2, and a test that cares about the position sets its own.
        session.current().goTo(2);
        session.current().deleteRecord();
    }
    // Declared before the session and so destroyed after it: the session with its open table goes
    // first.
    samples::TestInstallation inst;
    xbase::Session session;
};

TEST_F(BrowserTest, ShowsTheVisibleRecordsReadOnlyAndLeavesThePointer) {
    xbase::WorkArea& area = session.current();
    // The position the area must have again at the end of the test.
    area.goTo(3);
    {
        // The inner block matters: the model puts the record pointer back in its destructor, so
        // the browser must be gone before the pointer is checked.
        TableBrowser browser(session, area,
                             {QStringLiteral("Report: umsatz ,   Alias: ARTIKEL"), QSize(492, 296),
                              QStringLiteral("Arial"), 10});
        EXPECT_EQ(browser.windowTitle(), "Report: umsatz ,   Alias: ARTIKEL");
        EXPECT_EQ(browser.size(), QSize(492, 296));
        EXPECT_EQ(browser.minimumSize(), QSize(492, 296));
        EXPECT_EQ(browser.font().family(), "Arial");
        EXPECT_EQ(browser.font().pointSize(), 10);
        EXPECT_TRUE(browser.windowFlags() & Qt::WindowStaysOnTopHint);
        const WorkAreaModel& m = *browser.model();
        ASSERT_EQ(m.rowCount(), 2);
        ASSERT_EQ(m.columnCount(), 4);
        // Each line holds the record number, then the four fields. Row 1 is record 3 since record
        // 2 is deleted; its unset price shows as 0.00 and its memo as empty text. The first memo
        // shows its first line without the "Zweite" after the break.
        const QString expected[2][5] = {{"1", "00000001", "12.50", "Erste Zeile", ".F."},
                                        {"3", "00000003", "0.00", "", ".T."}};
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(m.headerData(row, Qt::Vertical, Qt::DisplayRole).toString(),
                      expected[row][0]);
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(m.data(m.index(row, col), Qt::DisplayRole).toString().trimmed(),
                          expected[row][col + 1])
                    << row << "," << col;
        }
        // The table was made with lower case field names; the header shows them in capitals.
        EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "PREIS");
        EXPECT_EQ(m.flags(m.index(0, 0)) & Qt::ItemIsEditable, Qt::NoItemFlags);
        EXPECT_EQ(browser.view()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QTimer::singleShot(50, &browser, [&] { QTest::keyClick(&browser, Qt::Key_Escape); });
        browser.run();
    }
    EXPECT_EQ(area.recno(), 3u);
    EXPECT_FALSE(area.eof());
}

TEST_F(BrowserTest, TheMainWindowFrameIsSetAndReadBack) {
    QMainWindow main;
    main.resize(499, 330);
    // Gives the window a menu, so that hiding and restoring the menus has something to act on.
    main.menuBar()->addMenu(QStringLiteral("Datei"));
    main.show();
    RecordingUserInterface ui;
    QtReportWindows windows(&main, session, ui);
    const MainWindowFrame found = windows.mainWindowFrame();
    EXPECT_EQ(found.size.width, 499);
    EXPECT_TRUE(found.closable);
    EXPECT_TRUE(found.enabled);
    MainWindowFrame open = found;
    // Changes several properties at once, so that the frame read back below cannot be the old one.
    open.closable = false;
    open.maximizable = true;
    open.menus = false;
    open.enabled = false;
    windows.setMainWindowFrame(open);
    const MainWindowFrame now = windows.mainWindowFrame();
    EXPECT_FALSE(now.closable);
    EXPECT_TRUE(now.maximizable);
    EXPECT_FALSE(now.menus);
    EXPECT_FALSE(now.enabled);
    // Qt hides a window when its flags are set anew, so this makes sure that changing the frame
    // leaves it on the screen.
    EXPECT_TRUE(main.isVisible());
    // The frame read at the start serves as the way back, so reading and setting have to agree on
    // every property compared here.
    windows.setMainWindowFrame(found);
    const MainWindowFrame back = windows.mainWindowFrame();
    EXPECT_EQ(back.closable, found.closable);
    EXPECT_EQ(back.maximizable, found.maximizable);
    EXPECT_EQ(back.menus, found.menus);
    EXPECT_TRUE(back.enabled);

    // No designer opener: nothing opens and the caller is told so.
    EXPECT_FALSE(windows.openDesigner({"x.frx", LayoutKind::Report, "t", {100, 100}, true}));
    std::string opened;
    // The opener records the path and whether it was handed the main window as parent; its return
    // value is what openDesigner reports.
    windows.setDesignerOpener([&](const DesignerWindow& w, QWidget* parent) {
        opened = w.path + (parent == &main ? " over main" : "");
        return true;
    });
    EXPECT_TRUE(windows.openDesigner({"x.frx", LayoutKind::Report, "t", {100, 100}, true}));
    EXPECT_EQ(opened, "x.frx over main");

    // Without a display the browser does not open; a line says so.
    windows.setInteractive(false);
    // The whole list is compared, so exactly one line may have been recorded: the title asked for,
    // followed by the notice.
    windows.browseTable({"Report: x ,   Alias: ARTIKEL", {100, 100}});
    EXPECT_EQ(
        ui.texts("line"),
        std::vector<std::string>{"Report: x ,   Alias: ARTIKEL: ohne Bildschirm nicht angezeigt."});
}

}  // namespace
}  // namespace portiva::report
