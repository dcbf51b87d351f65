/*
 * Checks reading and writing of template files, mostly through the store: a file is saved or put
 * together by hand, loaded, and its elements are stepped through with FirstItem and NextItem,
 * which leave the current one in ctx.itemDat(). StoreTest gives each test its own context,
 * temporary folder and recorded messages. The test of repeated definitions calls readTemplateBytes
 * directly and looks at the bare table.
 */
#include "designer/model/template_file.h"

#include <QFile>

#include "designer/model/store_fixture.h"

namespace plenvo {
namespace {

using testing::StoreTest;
using testing::templateFields;
using testing::templatePacket;

// Saves one text with markup characters, umlauts, the euro sign, an en dash and a letter outside
// Windows-1252, checks the bytes, then loads the file again.
TEST_F(StoreTest, TextsSurviveInAnAsciiFileWithReferencesForEverythingElse) {
    newLabel();
    const QString text = QString::fromUtf8("Größe & <Preis> \"5 €\" \u2013 \u0101");
    addElement(acStaticText, text);
    ASSERT_TRUE(store().SaveTemplate(path("t.plv")));

    const QByteArray bytes = readFile("t.plv");
    // The cast makes bytes above 127 negative whether or not plain char is signed on the platform.
    for (char c : bytes)
        ASSERT_GE(static_cast<signed char>(c), 0) << "byte above 127 in the file";
    // The euro sign and the dash are in Windows-1252 and are written with their Unicode numbers,
    // 8364 and 8211. U+0101 is not, and has become a question mark.
    EXPECT_TRUE(
        bytes.contains("Gr&#246;&#223;e &amp; &lt;Preis&gt; &quot;5 &#8364;&quot; &#8211; ?"));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>"));
    EXPECT_TRUE(bytes.contains("<FIELD attrname=\"fname\" fieldtype=\"string\" WIDTH=\"32\"/>"));
    EXPECT_TRUE(
        bytes.contains("<FIELD attrname=\"blob\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"));
    // version and align are declared in every file and empty in every record.
    EXPECT_TRUE(bytes.contains("<FIELD attrname=\"version\" fieldtype=\"i2\"/>"));
    EXPECT_TRUE(bytes.contains("<FIELD attrname=\"align\" fieldtype=\"i4\"/>"));
    // Only the rows are searched, because the XML declaration at the top of the file itself
    // contains version="1.0".
    const QByteArray rows = bytes.mid(bytes.indexOf("<ROWDATA>"));
    EXPECT_FALSE(rows.contains(" version=\""));
    EXPECT_FALSE(rows.contains(" align=\""));

    ASSERT_TRUE(store().LoadTemplate(path("t.plv")));
    ASSERT_TRUE(store().FirstItem() && store().NextItem());
    // The loss of U+0101 is final: the loaded text has the question mark too.
    EXPECT_EQ(ctx.itemDat().text, QString(text).replace(QChar(0x0101), '?'));
}

// Each case holds one readable element and a label size of 1 × 1, since a width that reads as 0 is
// refused (see the damaged files below).
TEST_F(StoreTest, ReadsWhatOtherWritersProduce) {
    // mid(38) cuts off the 38 characters of templatePacket's own XML declaration, so that the one
    // naming windows-1252 takes its place. The e of "Größe" is written \x65 because a plain e
    // after \xDF would be taken as another hex digit. In the last case text and sizey are declared
    // first and therefore left out of the remaining fields; RowState 1 and 2 are dropped, 8 is
    // read, and the width of 4 cuts its text to "neu ".
    struct Case {
        const char* what;
        QByteArray file;
        QString text;
    } cases[] = {
        {"declared Windows-1252 with raw bytes",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" +
             templatePacket("<ROW action=\"97\" sizex=\"1\" sizey=\"1\"/><ROW action=\"1\" "
                            "text=\"Gr\xF6\xDF\x65 \x80\"/>")
                 .mid(38),
         QString::fromUtf8("Größe €")},
        {"undeclared bytes that are not UTF-8",
         templatePacket(
             "<ROW action=\"97\" sizex=\"1\" sizey=\"1\"/><ROW action=\"1\" text=\"\xE4\"/>"),
         QString::fromUtf8("ä")},
        {"UTF-8 and a reference into the Windows range",
         templatePacket("<ROW action=\"97\" sizex=\"1\" sizey=\"1\"/><ROW action=\"1\" "
                        "text=\"\xC3\xA4&#128;\"/>"),
         QString::fromUtf8("ä€")},
        {"lower-case metadata, columns in another order, change-log rows",
         "<datapacket><metadata><fields><field attrname=\"text\" fieldtype=\"string\" width=\"4\"/>"
         "<field attrname=\"sizey\" fieldtype=\"i4\"/>" +
             templateFields(col::text).replace("<FIELD attrname=\"sizey\" fieldtype=\"i4\"/>", "") +
             "</fields></metadata><rowdata><ROW action=\"97\" sizex=\"1\" sizey=\"1\"/>"
             "<ROW RowState=\"1\" action=\"1\" text=\"alt\"/><ROW RowState=\"2\" action=\"1\" "
             "text=\"weg\"/>"
             "<ROW RowState=\"8\" action=\"1\" text=\"neu und lang\"/></rowdata></datapacket>",
         "neu "},
    };
    for (const auto& c : cases) {
        messages.messages.clear();
        const QString file = writeFile("fremd.plv", c.file);
        ASSERT_TRUE(store().LoadTemplate(file))
            << c.what << ": " << store().ErrorDetail.toStdString();
        ASSERT_TRUE(store().FirstItem() && store().NextItem()) << c.what;
        EXPECT_EQ(ctx.itemDat().text, c.text) << c.what;
        // No second element may follow: the change-log rows are gone and the label size does not
        // appear as an element.
        EXPECT_FALSE(store().NextItem()) << c.what;
    }
}

// Damaged files end in a message, never in a crash.
TEST_F(StoreTest, DamagedFilesAreRefusedOrReadWithoutACrash) {
    newLabel();
    addElement(acExpression, "artikel.preis");
    ASSERT_TRUE(store().SaveTemplate(path("gut.plv")));
    const QByteArray good = readFile("gut.plv");
    const QByteArray label = R"(<ROW action="97" sizex="20000" sizey="10000"/>)";

    // The flag says whether the load succeeds. Damage inside a cell is tolerated: the 4,194,304
    // characters are cut to 254, the huge number stays text and reads as 0, and the bad base64
    // stands beside flags 2 (kPrnStoreAll), the bit for a stored device-mode block. Broken XML, an
    // unknown encoding or a label width that is no number refuses the file.
    struct Case {
        const char* what;
        QByteArray file;
        bool loads;
    } cases[] = {
        {"truncated", good.left(good.size() / 2), false},
        {"empty", "", false},
        {"not XML", "PK\x03\x04\x00\x01binary", false},
        {"other XML", "<html><body/></html>", false},
        {"missing column", templatePacket(label, templateFields(col::fsize)), true},
        {"text where a number belongs",
         templatePacket(R"(<ROW action="97" sizex="zwanzig" sizey="10000"/>)"), false},
        {"huge attribute",
         templatePacket(label + "<ROW action=\"1\" text=\"" + QByteArray(4 << 20, 'x') + "\"/>"),
         true},
        {"huge number",
         templatePacket(label + R"(<ROW action="1" posx="99999999999999999999999"/>)"), true},
        {"bad base64", templatePacket(label + R"(<ROW action="99" flags="2" blob="%%%"/>)"), true},
        {"bad reference", templatePacket(label + R"(<ROW action="1" text="&#1;&#xD800;"/>)"),
         false},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-gibtsnicht\"?><DATAPACKET/>",
         false},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the count below belongs to this load alone.
        messages.messages.clear();
        const QString file = writeFile("schaden.plv", c.file);
        EXPECT_EQ(store().LoadTemplate(file), c.loads) << c.what;
        if (!c.loads) {
            EXPECT_EQ(messages.messages.size(), 1) << c.what;
        }
        // Runs after refused loads too, since stepping through the store must work in either
        // state.
        for (bool any = store().FirstItem(); any && store().NextItem();) {
            EXPECT_LE(ctx.itemDat().text.size(), 254) << c.what;
            EXPECT_EQ(ctx.itemDat().posx, 0) << c.what;
        }
    }
}

// A file whose FIELDS repeat one definition thousands of times, with thousands of rows of
// thousands of attributes: each column once (the first definition), each row one cell per
// column, the first of a repeated attribute.
TEST(TemplateFile, RepeatedColumnsAndAttributesKeepTheFirst) {
    // The first definition allows 4 characters and the 5000 later ones 254, so the length of a
    // loaded text shows which one was used.
    QByteArray fields = "<FIELD attrname=\"text\" fieldtype=\"string\" WIDTH=\"4\"/>";
    for (int i = 0; i < 5000; ++i)
        fields += "<FIELD attrname=\"TEXT\" fieldtype=\"string\" WIDTH=\"254\"/>";
    fields += templateFields(col::text);
    QByteArray attributes;
    // None of these 50000 names is a column, so they must add no cells to the row.
    for (int i = 0; i < 50000; ++i)
        attributes += " x" + QByteArray::number(i) + "=\"1\"";
    QByteArray rows =
        "<ROW action=\"97\" sizex=\"1\" sizey=\"1\"/><ROW action=\"1\" "
        "text=\"erster\" text=\"zweiter\"" +
        attributes + "/>";
    for (int i = 0; i < 5000; ++i)
        rows += "<ROW action=\"1\" text=\"Zeile " + QByteArray::number(i) + "\"/>";

    TemplateTable table;
    QString error;
    ASSERT_TRUE(readTemplateBytes(templatePacket(rows, fields), table, &error))
        << error.toStdString();
    // The 5001 definitions of text count as one, which with the 18 others makes 19.
    ASSERT_EQ(table.columns().size(), templateColumns().size());
    EXPECT_EQ(table.columns()[0].width, 4);
    // The label size, the row with the repeated attribute and the 5000 generated rows. No store is
    // involved here, so the settings record is still in the table.
    ASSERT_EQ(table.recordCount(), 5002);
    for (const Row& row : table.rows())
        ASSERT_EQ(row.size(), table.columns().size());
    const int text = table.columnIndex(col::text);
    // "erster" is cut to 4 characters; "zwei" would mean that the second attribute had won. Row
    // 5001 is the last one, "Zeile 4999".
    EXPECT_EQ(std::get<QString>(*table.rows()[1][text]), "erst");
    EXPECT_EQ(std::get<QString>(*table.rows()[5001][text]), "Zeil");
}

// Files written before the barcode types of modules existed, and one with an element of a type
// from a newer version (with columns this version does not read for a barcode), load and save
// byte for byte as they were.
TEST_F(StoreTest, OlderFilesAndUnknownBarcodeTypesSaveByteForByte) {
    // The order matters: the store still holds the last file after the loop, and the count below
    // relies on that being newer-type.plv.
    for (const char* name : {"sample-1.1.plv", "newer-type.plv"}) {
        const QString fixture = QStringLiteral(TESTDATA_DIR "/") + name;
        QFile f(fixture);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray original = f.readAll();
        ASSERT_TRUE(store().LoadTemplate(fixture)) << name;
        // Saved under the same name but in the temporary folder, so the fixture itself is not
        // overwritten.
        ASSERT_TRUE(store().SaveTemplate(path(name))) << name;
        EXPECT_EQ(readFile(name), original) << name;
    }
    // The unknown element is there, read like any barcode.
    ASSERT_TRUE(store().FirstItem());
    int unknown = 0;
    // 60 is not among the bc constants, which end at 9; the element must still arrive with its
    // type number unchanged.
    while (store().NextItem())
        unknown += ctx.itemDat().barcodeType() == 60;
    EXPECT_EQ(unknown, 1);
}

}  // namespace
}  // namespace plenvo
