/*
 * Checks the sheet data at three levels: the built-in catalogue for plausible measures, the
 * gLabels reader against a small sample file, and the catalogue dialog together with the page
 * setup dialog. The dialog tests drive the real widgets by object name and compare what arrives in
 * the page data, in the fields and at the paper port. The same sample serves the reader test and
 * the import test, so a change to it affects both.
 */
#include "sheet_catalogue.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "designer/model/units.h"
#include "designer/ui/dialog_fixture.h"
#include "designer/ui/float_edit.h"
#include "designer/ui/modal_test_support.h"
#include "designer/ui/page_dialog.h"
#include "designer/ui/page_setup_port.h"
#include "designer/ui/sheet_catalog_dialog.h"

namespace plenvo {
namespace {

using test::child;
using test::whenModal;

// A gLabels template file: a Letter sheet in inches, a sheet of its own size in millimetres and
// points, and a round label, which is passed over.
const QByteArray kGlabels = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Avery" part="5160" size="US-Letter" description="Address Labels">
    <Meta category="label"/>
    <Label-rectangle id="0" width="2.625in" height="1in" round="0.0625in">
      <Markup-margin size="0.0625in"/>
      <Layout nx="3" ny="10" x0="0.1875in" y0="0.5in" dx="2.75in" dy="1in"/>
    </Label-rectangle>
  </Template>
  <Template brand="Hausmarke" part="R-7" size="Other" width="100mm" height="150mm" description="Preisschilder">
    <Label-rectangle id="0" width="40mm" height="20mm">
      <Layout nx="2" ny="1" x0="8mm" y0="14.1732pt" dx="45mm"/>
    </Label-rectangle>
  </Template>
  <Template brand="Hausmarke" part="Rund" size="A4">
    <Label-round id="0" radius="20mm"><Layout nx="4" ny="6" x0="5mm" y0="5mm" dx="50mm" dy="48mm"/></Label-round>
  </Template>
</Glabels-templates>
)";

// The pointer refers into `sheets`, so the list must outlive it and stay unchanged. Without a
// match it is null, which callers must check before use.
const LabelSheet* find(const QVector<LabelSheet>& sheets, const QString& product) {
    for (const LabelSheet& s : sheets)
        if (s.product == product) return &s;
    return nullptr;
}

TEST(SheetCatalogue, TheBuiltInSheetsAreCompleteAndLieOnTheirPaper) {
    const QVector<LabelSheet>& sheets = builtInSheets();
    ASSERT_GE(sheets.size(), 40);
    // `seen` proves that maker and product number together are unique; `papers` gathers the paper
    // names for the checks after the loop.
    QSet<QString> seen, papers;
    for (const LabelSheet& s : sheets) {
        const QString name = s.maker + " " + s.product;
        EXPECT_FALSE(seen.contains(name)) << name.toStdString();
        seen << name;
        papers << s.paper;
        EXPECT_FALSE(s.source.isEmpty()) << name.toStdString();
        EXPECT_GT(s.width, 0) << name.toStdString();
        // Labels may touch but not overlap; the small tolerance absorbs rounding in the measures.
        EXPECT_GE(s.gapX(), -0.01) << name.toStdString();
        EXPECT_GE(s.gapY(), -0.01) << name.toStdString();
        // The far edge of the last label must lie on the paper. Three labels of width 70 with
        // pitch 70 and no margin end at 0 + 70 * 2 + 70 = 210, just the width of A4.
        EXPECT_LE(s.left + s.pitchX * (s.across - 1) + s.width, s.paperWidth + 0.1)
            << name.toStdString();
        EXPECT_LE(s.top + s.pitchY * (s.down - 1) + s.height, s.paperHeight + 0.1)
            << name.toStdString();
    }
    EXPECT_TRUE(papers.contains("A4"));
    EXPECT_TRUE(papers.contains("Letter"));
    const LabelSheet* z3475 = find(sheets, "3475");
    ASSERT_NE(z3475, nullptr);
    // Joining the five numbers into one string shows them all in a single failure message.
    EXPECT_EQ(QString("%1 %2 %3 %4 %5")
                  .arg(z3475->width)
                  .arg(z3475->height)
                  .arg(z3475->top)
                  .arg(z3475->across)
                  .arg(z3475->down),
              "70 36 4.5 3 8");
}

TEST(SheetCatalogue, ReadsTheRectangularSheetsOfAGlabelsTemplateFile) {
    QString error;
    const QVector<LabelSheet> sheets = parseGlabelsTemplates(kGlabels, &error);
    ASSERT_EQ(sheets.size(), 2) << error.toStdString();
    const LabelSheet& letter = sheets[0];
    EXPECT_EQ(letter.maker, "Avery");
    EXPECT_EQ(letter.paper, "Letter");
    // Inches times 25.4: 2.625 gives the width 66.675, 2.75 the pitch 69.85, 0.1875 the left
    // margin 4.7625.
    EXPECT_NEAR(letter.width, 66.675, 1e-6);
    EXPECT_NEAR(letter.pitchX, 69.85, 1e-6);
    EXPECT_NEAR(letter.left, 4.7625, 1e-6);
    EXPECT_NEAR(letter.top, 12.7, 1e-6);
    EXPECT_EQ(letter.across, 3);
    EXPECT_EQ(letter.down, 10);
    const LabelSheet& own = sheets[1];
    EXPECT_EQ(own.paper, "100.0 x 150.0 mm");
    EXPECT_DOUBLE_EQ(own.paperHeight, 150);
    EXPECT_NEAR(own.top, 5.0, 1e-3);  // 14.1732 points
    // Pitch 45 less width 40.
    EXPECT_DOUBLE_EQ(own.gapX(), 5);
    EXPECT_DOUBLE_EQ(own.gapY(), 0);  // one row: no pitch

    // The two inputs fail in different ways: the first breaks off inside a tag and is an XML
    // error, the second is well formed but holds no sheet. The error is cleared each time so that
    // a text left from the previous input cannot pass the check.
    for (const QByteArray& bad : {QByteArray("<Glabels-templates><Template"), QByteArray("<a/>")}) {
        error.clear();
        EXPECT_TRUE(parseGlabelsTemplates(bad, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty()) << bad.toStdString();
    }
}

// Stands in for the paper setup and keeps the last size it was given, in millimetres, for the
// tests to compare.
struct PaperRecorder : PageSetupPort {
    bool exec(PaperSetup&, QWidget*) override { return false; }
    void setPaper(double w, double h) override { paper = QSizeF(w, h); }
    QSizeF paper;
};

class SheetCatalogDialogTest : public ::testing::Test {
  protected:
    test::DialogContext ctx;
    PaperRecorder paper;
    // Must come after `ctx` and `paper`: members are built in the order of declaration, and the
    // dialog is constructed from both.
    TPageDialog dialog{ctx.context, paper};
};

TEST_F(SheetCatalogDialogTest, AChosenSheetFillsThePageSetupAndOnlyItsNumbersAreKept) {
    // The handlers are nested because the dialogs are: the one for the catalogue has to be in
    // place before Button2 is clicked, since the catalogue runs its own modal loop and the click
    // returns only once it is closed.
    whenModal<TPageDialog>([](TPageDialog* d) {
        whenModal<TSheetCatalogDialog>([](TSheetCatalogDialog* c) {
            c->SearchEdit->setText("zweckform 3475");
            ASSERT_EQ(c->SheetList->currentItem()->text(1), "3475");
            c->OKBtn->click();
        });
        child<QPushButton>(d, "Button2")->click();
        // By now the catalogue has been accepted, so the fields must already show the sheet,
        // before the page setup itself is confirmed.
        EXPECT_DOUBLE_EQ(child<TFloatEdit>(d, "LabSizeX")->Value(), 70);
        EXPECT_DOUBLE_EQ(child<TFloatEdit>(d, "PageOfsY")->Value(), 4.5);
        child<QPushButton>(d, "OKBtn")->click();
    });
    ASSERT_TRUE(dialog.ExecPageDialog(true));
    const tPageDat& page = ctx.context.pageDat();
    // The page data holds units, not millimetres, so the expected values go through inches:
    // millimetres / 25.4, then inchToUnits().
    EXPECT_EQ(page.width, inchToUnits(70 / 25.4));
    EXPECT_EQ(page.height, inchToUnits(36 / 25.4));
    EXPECT_EQ(page.tmargin, inchToUnits(4.5 / 25.4));
    EXPECT_EQ(page.lmargin, 0);
    // The sheet's pitch equals its label width, so no gap remains between columns.
    EXPECT_EQ(page.hgap, 0);
    EXPECT_EQ(page.across, 3);
    EXPECT_EQ(page.down, 8);
    EXPECT_EQ(paper.paper, QSizeF(210, 297));
}

TEST_F(SheetCatalogDialogTest, AGlabelsFileTheUserPointsAtIsImportedFirst) {
    QTemporaryDir dir;
    const QString file = dir.filePath("eigene.xml");
    {
        // The inner scope closes the file, which flushes its content to disk before importFile()
        // opens it by name.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kGlabels);
    }
    TSheetCatalogDialog* catalog = dialog.catalog();
    const int before = catalog->sheets().size();
    ASSERT_TRUE(catalog->importFile(file));
    // The sample has three templates, but the round one is passed over, so the list grows by two.
    ASSERT_EQ(catalog->sheets().size(), before + 2);
    EXPECT_EQ(catalog->SheetList->currentItem()->text(1), "5160");
    // Imported sheets stand in front, in file order, so index 1 is the sample's second sheet, with
    // its own paper of 100 by 150 mm.
    dialog.applySheet(catalog->sheets()[1]);
    EXPECT_DOUBLE_EQ(child<TFloatEdit>(&dialog, "LabSizeX")->Value(), 40);
    EXPECT_DOUBLE_EQ(child<TFloatEdit>(&dialog, "GapX")->Value(), 5);
    EXPECT_EQ(child<QSpinBox>(&dialog, "LabCntX")->value(), 2);
    EXPECT_EQ(paper.paper, QSizeF(100, 150));

    // A file without a sheet is refused with the reason, the list unchanged.
    const QString empty = dir.filePath("leer.xml");
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Glabels-templates/>");
    }
    EXPECT_FALSE(catalog->importFile(empty));
    EXPECT_EQ(catalog->sheets().size(), before + 2);
    // Exactly one message also proves that the successful import before it reported nothing.
    ASSERT_EQ(ctx.messages.messages.size(), 1);
    EXPECT_TRUE(ctx.messages.messages[0].text.contains("leer.xml"));
}

}  // namespace
}  // namespace plenvo
