/*
 * Exercises the template store through real files in a temporary folder and through the context's
 * item and page records. The tests cover saving and loading with the settings rows, failures and
 * their messages, undo, hit testing, blobs, and tables that lack a column. The fixture collects
 * messages in a list, so a test that counts them clears the list after an expected failure.
 * Reading an element back takes FirstItem followed by NextItem, because FirstItem alone reads
 * nothing.
 */
#include "designer/model/data_server.h"

#include <QDir>
#include <QFileInfo>

#include "designer/model/store_fixture.h"
#include "designer/model/template_file.h"

namespace plenvo {
namespace {

using testing::StoreTest;
using testing::templateFields;
using testing::templatePacket;

// The `action` values of a template file's rows, in file order.
QList<qint64> actionsInFile(const QString& file) {
    // A table of its own is read here, so the result shows what is in the file and not what the
    // store holds in memory.
    TemplateTable t;
    QString error;
    EXPECT_TRUE(readTemplateFile(file, t, &error)) << error.toStdString();
    QList<qint64> out;
    const int c = t.columnIndex(col::action);
    // A row with a null action appears as -1, so it still takes its place in the compared order.
    for (const Row& r : t.rows())
        out << (r[c] ? std::get<qint64>(*r[c]) : -1);
    return out;
}

TEST_F(StoreTest, SavingAnEmptyTemplateWritesTheThreeSettingsRecordsInOrder) {
    newLabel();
    ASSERT_TRUE(store().SaveTemplate(path("leer.plv")));
    EXPECT_EQ(actionsInFile(path("leer.plv")),
              (QList<qint64>{acLabelSize, acPageLayout, acPrinter}));
    // The settings rows are in the file but gone from the table, and their coming and going has
    // left no pending change.
    EXPECT_EQ(store().ClientDataSet.recordCount(), 0);
    EXPECT_FALSE(store().Modified);
    EXPECT_FALSE(store().HasChanges());
}

TEST_F(StoreTest, SaveAndLoadKeepElementOrderAndSettingsAndLeaveNoSettingsRecord) {
    newLabel(20000, 10000);
    tPageDat& page = ctx.pageDat();
    page.hgap = 300, page.vgap = 200, page.lmargin = 1000, page.tmargin = 900;
    // Bits besides the layout flag are set as well, so a save that kept just that flag would be
    // noticed.
    page.across = 3, page.down = 8, page.flags = flag::kLayoutByColumn | 0xC0;
    addElement(acStaticText, "Preis");
    addElement(acExpression, "artikel.vkpreis");
    addElement(acBarcode, "artikel.ean");
    store().Modified = true;
    ASSERT_TRUE(store().SaveTemplate(path("a.plv")));
    EXPECT_EQ(texts(), (QStringList{"Preis", "artikel.vkpreis", "artikel.ean"}));

    // page refers to the context's own record, which the load fills. Without the reset the old
    // values would satisfy the checks below even if nothing were read.
    page = tPageDat{};
    ASSERT_TRUE(store().LoadTemplate(path("a.plv")));
    EXPECT_EQ(texts(), (QStringList{"Preis", "artikel.vkpreis", "artikel.ean"}));
    EXPECT_EQ(store().ClientDataSet.recordCount(), 3);
    EXPECT_EQ(page.width, 20000);
    EXPECT_EQ(page.height, 10000);
    EXPECT_EQ(page.hgap, 300);
    EXPECT_EQ(page.tmargin, 900);
    EXPECT_EQ(page.across, 3);
    EXPECT_EQ(page.down, 8);
    EXPECT_EQ(page.flags, flag::kLayoutByColumn | 0xC0);
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(StoreTest, TheLaterOfTwoPageLayoutRecordsWinsAndNeitherStays) {
    // In a row of kind 98 fwidth is the count across, fsize the count down and posx the left
    // margin. The first such row gives 2, 4 and 11, the second 3 and 8 with no margin.
    const QString file =
        writeFile("zwei.plv", templatePacket(R"(<ROW action="97" sizex="20000" sizey="10000"/>)"
                                             R"(<ROW action="98" fwidth="2" fsize="4" posx="11"/>)"
                                             R"(<ROW action="1" text="A"/>)"
                                             R"(<ROW action="98" fwidth="3" fsize="8"/>)"));
    ASSERT_TRUE(store().LoadTemplate(file));
    EXPECT_EQ(ctx.pageDat().across, 3);
    EXPECT_EQ(ctx.pageDat().down, 8);
    EXPECT_EQ(ctx.pageDat().lmargin, 0);  // the later record has no margin: the fallback stays
    // The element stands between the two layout rows, so removing them must neither skip the
    // second nor take the element.
    EXPECT_EQ(texts(), QStringList{"A"});
}

TEST_F(StoreTest, LoadFailuresNameTheFullPathAndCloseTheTable) {
    // The cases fail at successive stages: the first two at reading, the third at opening because
    // it has no fields, and the last two at the size check. A width of 0 is enough to fail there,
    // whatever the height.
    struct Case {
        const char* name;
        QByteArray content;  // empty: the file does not exist
        const char* ending;
    } cases[] = {
        {"fehlt.plv", {}, " kann nicht geladen werden."},
        {"kaputt.plv", "<DATAPACKET><METADATA>", " kann nicht geladen werden."},
        {"ohnefelder.plv", "<DATAPACKET/>", " kann nicht aktiviert werden."},
        {"ohnegroesse.plv", templatePacket(R"(<ROW action="1" text="A"/>)"),
         " hat keine Label-Daten."},
        {"breite0.plv", templatePacket(R"(<ROW action="97" sizex="0" sizey="100"/>)"),
         " hat keine Label-Daten."},
    };
    for (const auto& c : cases) {
        messages.messages.clear();
        if (!c.content.isEmpty()) writeFile(c.name, c.content);
        // The names are passed as relative ones, so the working directory must be the temporary
        // folder for the full path in the message to match.
        QDir::setCurrent(dir.path());
        EXPECT_FALSE(store().LoadTemplate(c.name)) << c.name;
        ASSERT_EQ(messages.messages.size(), 1) << c.name;
        EXPECT_EQ(messages.messages[0].text,
                  "Datei " + QFileInfo(path(c.name)).absoluteFilePath() + c.ending);
        EXPECT_EQ(messages.messages[0].icon, MessagePort::Icon::Error);
        // The last two cases had already opened the table, so this also shows that it is closed
        // again.
        EXPECT_FALSE(store().IsActive()) << c.name;
    }
}

TEST_F(StoreTest, WithoutAFileNameNothingIsLoadedOrSaved) {
    // An empty argument falls back on the remembered name, so that has to be empty too. The
    // refusal is silent: no message is expected.
    store().FileName.clear();
    EXPECT_FALSE(store().LoadTemplate());
    EXPECT_FALSE(store().SaveTemplate());
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(StoreTest, AFailedSaveKeepsTheOldFileModifiedAndOnlyTheElements) {
    // The file's name leaves no room for the temporary file beside it, so the write fails even
    // for root, while the old file exists.
    const QString name = QString(250, 'n') + ".plv";
    newLabel();
    addElement(acStaticText, "alt");
    // This first write finds no file of that name and is expected to succeed; the save over the
    // existing file is the one that must fail.
    ASSERT_TRUE(writeTemplateFile(path(name), store().ClientDataSet, nullptr));
    const QByteArray before = readFile(name);

    addElement(acStaticText, "neu");
    store().Modified = true;
    EXPECT_FALSE(store().SaveTemplate(path(name)));
    EXPECT_TRUE(store().Modified);
    // Neither the settings rows inserted for the save nor a loss of the unsaved element may remain
    // after the failure.
    EXPECT_EQ(texts(), (QStringList{"alt", "neu"}));
    EXPECT_EQ(readFile(name), before);
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_FALSE(messages.messages[0].text.isEmpty());
}

TEST_F(StoreTest, ASaveOverADirectoryFailsWithThePlatformText) {
    newLabel();
    addElement(acStaticText, "x");
    // A directory that already has the target's name stands in the way of the file.
    QDir(dir.path()).mkdir("ordner.plv");
    store().Modified = true;
    EXPECT_FALSE(store().SaveTemplate(path("ordner.plv")));
    EXPECT_TRUE(store().Modified);
    EXPECT_EQ(texts(), QStringList{"x"});
    ASSERT_EQ(messages.messages.size(), 1);
    // The wording comes from the platform, so the test asks only that there is some text.
    EXPECT_FALSE(messages.messages[0].text.isEmpty());
}

TEST_F(StoreTest, UndoAfterCommitAndAppendRestoresTheCommittedContent) {
    newLabel();
    addElement(acStaticText, "eins");
    // The commit sets the point undo returns to: "eins" lies before it and "zwei" after it.
    store().CommitChanges();
    addElement(acStaticText, "zwei");
    EXPECT_TRUE(store().HasChanges());
    store().UndoChanges();
    EXPECT_FALSE(store().HasChanges());
    EXPECT_EQ(texts(), QStringList{"eins"});
}

TEST_F(StoreTest, ReplaceItemMovesTheEditedElementToTheEnd) {
    newLabel();
    addElement(acStaticText, "erstes", 0);
    addElement(acStaticText, "zweites", 20000);
    addElement(acStaticText, "drittes", 40000);
    // The other two elements start at 20000 and 40000, so the point (0, 0) can hit just the first.
    // The hit makes its row current and loads it into the item record, which is then edited.
    ASSERT_TRUE(store().ItemAt(0, 0));
    ctx.itemDat().text = "erstes*";
    ASSERT_TRUE(store().ReplaceItem());
    EXPECT_EQ(texts(), (QStringList{"zweites", "drittes", "erstes*"}));
}

TEST_F(StoreTest, HitTestFindsBoxEdgesRotatedBoxesAndTheElementUnderneath) {
    ctx.metrics() = DesignMetrics{1.0, 100, 100};  // one pixel = 100 units
    newLabel();
    addElement(acStaticText, "unten", 1000, 1000);  // x 1000..2000, y 1000..1500
    // d refers to the context's item record, the one ItemAt fills, so the loop below can read the
    // hit element's text from it.
    tItemDat& d = ctx.itemDat();
    d = tItemDat{};
    d.action = acExpression;
    d.text = "gedreht";
    // With orient 1 the box reaches upwards from its anchor by sizey: 5000 - 2000 = 3000.
    d.posx = 5000, d.posy = 5000, d.sizex = 500, d.sizey = 2000, d.orient = 1;  // y 3000..5000
    ASSERT_TRUE(store().AppendItem());
    // Lies exactly over "unten", so a hit on the shared box shows which of the two the search
    // prefers.
    addElement(acStaticText, "oben", 1000, 1000);

    struct Case {
        int px, py;
        const char* hit;  // nullptr: no element
    } cases[] = {
        {20, 15, "unten"},  // the bottom-right corner of the box
        {10, 10, "unten"},  // the top-left corner; the first in table order wins
        {21, 15, nullptr},
        {52, 30, "gedreht"},  // the top edge of the 90° box lies above its anchor
        {52, 51, nullptr},
    };
    for (const auto& c : cases) {
        const bool hit = store().ItemAt(c.px, c.py);
        EXPECT_EQ(hit, c.hit != nullptr) << c.px << "," << c.py;
        // After a miss the item record still holds an earlier element, so its text is compared
        // only for a hit.
        if (hit && c.hit) {
            EXPECT_EQ(d.text, c.hit);
        }
    }
}

TEST_F(StoreTest, HitTestIgnoresSettingsRecordsAndScalesWithZoom) {
    ctx.metrics() = DesignMetrics{2.0, 100, 100};  // one pixel = 50 units
    newLabel();
    // A settings row is put in by hand, as the store takes its own out again. Its box of 100000 by
    // 100000 would cover the tested point, so only the check of the kind can reject it.
    store().ClientDataSet.append();
    store().SetInt(col::action, acLabelSize);
    store().SetInt(col::sizex, 100000);
    store().SetInt(col::sizey, 100000);
    EXPECT_FALSE(store().ItemAt(10, 10));
    addElement(acStaticText, "a", 0, 0);
    EXPECT_TRUE(store().ItemAt(20, 10));  // (1000, 500): the far corner
    // Pixel 21 is 1050 units, past the right edge at 1000.
    EXPECT_FALSE(store().ItemAt(21, 10));
}

TEST_F(StoreTest, ReadBlobOnAShortBlobFillsWhatIsThereAndAnswersZero) {
    newLabel();
    store().ClientDataSet.append();
    const QByteArray blob(100, 'x');
    ASSERT_TRUE(store().WriteBlob(blob.constData(), 100));
    // A count of 0 is refused without touching the cell: the reads below still find the 100 bytes.
    EXPECT_FALSE(store().WriteBlob(blob.constData(), 0));
    QByteArray buffer(156, '-');
    EXPECT_EQ(store().ReadBlob(buffer.data(), 156), 0);
    EXPECT_EQ(buffer.left(100), blob);
    // The dashes beyond the blob's end must survive, which shows that only the bytes present are
    // copied.
    EXPECT_EQ(buffer.mid(100), QByteArray(56, '-'));
    // Here the buffer is filled, and the answer is the size of the whole blob, not the 50 bytes
    // copied.
    EXPECT_EQ(store().ReadBlob(buffer.data(), 50), 100);
    EXPECT_EQ(store().ReadBlob(buffer.data(), -1), 0);
}

TEST_F(StoreTest, FontNamesAreCutTo32AndNullNamesReadEmpty) {
    newLabel();
    addElement(acStaticText, "a");
    ctx.itemDat().fname = QString(40, 'F');
    ASSERT_TRUE(store().ReplaceItem());
    ASSERT_TRUE(store().FirstItem() && store().NextItem());
    EXPECT_EQ(ctx.itemDat().fname, QString(32, 'F'));

    const QString file = writeFile(
        "ohnefont.plv",
        templatePacket(
            R"(<ROW action="97" sizex="20000" sizey="10000"/><ROW action="1" text="A"/>)"));
    ASSERT_TRUE(store().LoadTemplate(file));
    // A marker that must be overwritten: a text element carries a font name, so a null one reads
    // as empty and does not leave the old value.
    ctx.itemDat().fname = "vorher";
    ASSERT_TRUE(store().FirstItem() && store().NextItem());
    EXPECT_EQ(ctx.itemDat().fname, "");
}

TEST_F(StoreTest, ReadingAnElementKeepsTheFieldsItsKindDoesNotCarry) {
    newLabel();
    tItemDat& d = ctx.itemDat();
    d = tItemDat{};
    d.action = acBarcode;
    d.text = "4006381333931";
    d.setBarcodeType(bcEan13);
    d.fwidth = 130;
    // A barcode row does not store the font name. If it were stored and read, this text would
    // replace "bleibt" below.
    d.fname = "nicht gespeichert";
    d.flags = flag::kBarcodeCheck;
    ASSERT_TRUE(store().AppendItem());
    // Resetting the record makes sure that the barcode values checked below come from the table.
    d = tItemDat{};
    d.fname = "bleibt";
    d.fstyle = 3;
    ASSERT_TRUE(store().FirstItem() && store().NextItem());
    EXPECT_EQ(d.barcodeType(), bcEan13);
    EXPECT_EQ(d.fwidth, 130);
    EXPECT_EQ(d.flags, flag::kBarcodeCheck);
    EXPECT_EQ(d.fname, "bleibt");
    EXPECT_EQ(d.fstyle, 3);
}

TEST_F(StoreTest, AMissingColumnFailsWhereItIsUsedWithThePlatformText) {
    const QString file =
        writeFile("ohnefarbe.plv",
                  templatePacket(
                      R"(<ROW action="97" sizex="20000" sizey="10000"/><ROW action="1" text="A"/>)",
                      templateFields(col::fcolor)));
    // The load works because the settings rows do not need the colour column; the error comes when
    // the text element is read.
    ASSERT_TRUE(store().LoadTemplate(file));
    ASSERT_TRUE(store().FirstItem());
    EXPECT_FALSE(store().NextItem());
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, "Feld 'fcolor' nicht gefunden");

    messages.messages.clear();
    const QString noAction = writeFile(
        "ohneart.plv",
        templatePacket(R"(<ROW sizex="20000" sizey="10000"/>)", templateFields(col::action)));
    // Taking out the settings rows needs the action column, so here the load itself fails, with
    // the column's message alone.
    EXPECT_FALSE(store().LoadTemplate(noAction));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, "Feld 'action' nicht gefunden");
    EXPECT_FALSE(store().IsActive());
}

TEST_F(StoreTest, SystemColoursAreWrittenAsSignedThirtyTwoBitIntegers) {
    newLabel();
    addElement(acStaticText, "farbig");
    ctx.itemDat().fcolor = 0xFF000008u;  // a system colour: top byte set
    ASSERT_TRUE(store().ReplaceItem());
    ASSERT_TRUE(store().SaveTemplate(path("farbe.plv")));
    // The raw file text is compared because reading the value back would not show whether it had
    // been written as a signed number.
    EXPECT_TRUE(readFile("farbe.plv").contains("fcolor=\"-16777208\""));
    ASSERT_TRUE(store().LoadTemplate(path("farbe.plv")));
    ASSERT_TRUE(store().FirstItem() && store().NextItem());
    EXPECT_EQ(ctx.itemDat().fcolor, 0xFF000008u);
}

TEST_F(StoreTest, ASaveThatCannotStoreThePrinterBlockFails) {
    const QString file =
        writeFile("ohneblob.plv",
                  templatePacket(
                      R"(<ROW action="97" sizex="20000" sizey="10000"/><ROW action="1" text="A"/>)",
                      templateFields(col::blob)));
    ASSERT_TRUE(store().LoadTemplate(file));
    ctx.prnDat().storeAll = true;
    store().Modified = true;
    // Saves under the name remembered from the load. The missing column stops the save while the
    // settings rows are being put in, before the file is written.
    EXPECT_FALSE(store().SaveTemplate());
    EXPECT_TRUE(store().Modified);
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, "Feld 'blob' nicht gefunden");
    // Settings rows already inserted when the error came have been taken out again.
    EXPECT_EQ(texts(), QStringList{"A"});
}

TEST_F(StoreTest, LabelsAcrossAndDownFromAFileStayWithinOneTo32) {
    const QString file = writeFile(
        "raster.plv",
        templatePacket(
            R"(<ROW action="97" sizex="20000" sizey="10000"/><ROW action="98" fwidth="300" fsize="0"/>)"));
    ASSERT_TRUE(store().LoadTemplate(file));
    // The file's 300 across is cut to 32, and its 0 down is raised to 1.
    EXPECT_EQ(ctx.pageDat().across, 32);
    EXPECT_EQ(ctx.pageDat().down, 1);
}

TEST_F(StoreTest, AFailedLoadLeavesNoRowForLaterOperations) {
    EXPECT_FALSE(store().LoadTemplate(path("fehlt.plv")));
    messages.messages.clear();
    // The table is closed after the failed load, so the first column write fails and is reported,
    // and no row comes into being.
    EXPECT_FALSE(store().AppendItem());
    // The name of the failed load is still remembered, so this save gets past the check for a name
    // and fails on the closed table.
    EXPECT_FALSE(store().SaveTemplate());
    EXPECT_EQ(store().ClientDataSet.recordCount(), 0);
    EXPECT_FALSE(messages.messages.isEmpty());
}

// The store's iteration and its append of a given element leave the cursor and tItemDat (the
// dialogs' edit buffer) alone.
TEST_F(StoreTest, IterationAndAppendingAGivenElementLeaveCursorAndEditBufferAlone) {
    newLabel();
    addElement(acStaticText, "A", 100, 200);
    addElement(acExpression, "B", 300, 400);
    tItemDat given;
    given.action = acBarcode;
    given.text = "C";
    given.setBarcodeType(bcQrCode);
    given.fsize = 3;
    given.fwidth = 150;
    given.flags = flag::kBarcodeText;
    tItemDat& buffer = ctx.itemDat();
    buffer = tItemDat{};
    buffer.text = "im Dialog";
    ASSERT_TRUE(store().AppendItem(given));
    EXPECT_EQ(buffer.text, "im Dialog");
    ASSERT_TRUE(store().ItemAt(0, 0));  // A becomes current, and the buffer
    const int cursor = store().ClientDataSet.cursor();
    // ItemAt has filled the buffer with the element it found, so the marker text is put back
    // before the iteration that must leave it alone.
    buffer.text = "im Dialog";

    QStringList seen;
    EXPECT_TRUE(store().ForEachItem([&](const tItemDat& d) {
        seen << QStringLiteral("%1:%2:%3").arg(d.action).arg(d.text).arg(d.posx);
        return true;
    }));
    // Kind, text and posx of the elements in table order; the last was given no position and has
    // 0.
    EXPECT_EQ(seen, QStringList({"1:A:100", "2:B:300", "3:C:0"}));
    EXPECT_EQ(store().ClientDataSet.cursor(), cursor);
    EXPECT_EQ(buffer.text, "im Dialog");

    // The appended element reads back as it was given; false from the visitor stops.
    int visited = 0;
    store().ForEachItem([&](const tItemDat& d) {
        ++visited;
        if (d.action != acBarcode) return true;
        EXPECT_EQ(d.barcodeType(), bcQrCode);
        EXPECT_EQ(d.fsize, 3);
        EXPECT_EQ(d.fwidth, 150);
        EXPECT_EQ(d.flags, flag::kBarcodeText);
        return false;
    });
    EXPECT_EQ(visited, 3);
    // Counts the visit and then answers false through the comma operator. The count goes from 3 to
    // 4, not to 6, so the iteration ended after the first element.
    store().ForEachItem([&](const tItemDat&) { return ++visited, false; });
    EXPECT_EQ(visited, 4);
}

}  // namespace
}  // namespace plenvo
