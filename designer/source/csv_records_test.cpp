/*
 * Runs small CSV contents through CsvRecords and checks the field values that come back. The
 * parsing tests share a helper that goes from GetFirst through GetNext and collects the value of
 * one expression per record. Other tests call the navigation and end-test methods directly to fix
 * their results before, on and past the last record. The last test checks the German reasons given
 * by a failed load or parse.
 */
#include "csv_records.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace plenvo {
namespace {

// An empty list means that GetFirst was already false. A header without records therefore gives
// {}, while a record that lacks the field gives a list with one empty string.
QStringList walk(CsvRecords& csv, const QString& expression) {
    QStringList values;
    for (bool more = csv.GetFirst(); more; more = csv.GetNext()) {
        values << csv.GetExpr(expression);
    }
    return values;
}

// In the comma cases "1,99" stays whole only because of its quotes. In the semicolon case the
// header has settled the separator, so the bare 1,99 is a single value.
TEST(CsvRecords, QuotingSeparatorsAndLineEnds) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList prices;
    } cases[] = {
        {"quoted commas, CRLF", "nr,preis\r\n1,\"1,99\"\r\n2,\"2,50\"\r\n", {"1,99", "2,50"}},
        {"doubled quotes, break inside quotes",
         "nr,preis\n1,\"ein \"\"x\"\"\nzwei\"\n",
         {"ein \"x\"\nzwei"}},
        {"semicolons", "nr;preis\n1;1,99\n", {"1,99"}},
        {"tabs", "nr\tpreis\n1\t3,00\n", {"3,00"}},
        {"empty lines, no final break", "nr,preis\n\n1,4\n\n2,5", {"4", "5"}},
        {"short record", "nr,preis\n1\n", {""}},
        {"header only", "nr,preis\n", {}},
    };
    for (const Case& c : cases) {
        CsvRecords csv;
        QString error;
        ASSERT_TRUE(csv.parse(c.bytes, &error)) << c.name << error.toStdString();
        EXPECT_EQ(walk(csv, "preis"), c.prices) << c.name;
    }
}

TEST(CsvRecords, Utf8OrWindows1252) {
    CsvRecords utf8, bom, cp1252;
    // A hex escape takes in every hex digit after it; these literals work because r, t and the
    // blank are not hex digits.
    ASSERT_TRUE(utf8.parse("text\nM\xC3\xA4rz \xE2\x82\xAC\n", nullptr));
    ASSERT_TRUE(bom.parse("\xEF\xBB\xBFtext\nM\xC3\xA4rz\n", nullptr));
    // E4 followed by "r" is not valid UTF-8, so the whole content is read as Windows-1252, where
    // 80 is the euro sign.
    ASSERT_TRUE(cp1252.parse("text\nM\xE4rz \x80\n", nullptr));
    const QString expected = QString::fromUtf8("M\xC3\xA4rz \xE2\x82\xAC");
    EXPECT_EQ(walk(utf8, "text"), QStringList{expected});
    // Had the byte-order mark stayed in the field name, "text" would find no field and come back
    // as itself.
    EXPECT_EQ(walk(bom, "text"), QStringList{QString::fromUtf8("M\xC3\xA4rz")});
    EXPECT_EQ(walk(cp1252, "text"), QStringList{expected});
}

TEST(CsvRecords, ExpressionsFindTheirFields) {
    CsvRecords csv;
    // The third field has a dot in its own name, so "artikel.ean" matches as a whole.
    // "artikel.artikelnr" is found only by the part after the last dot.
    ASSERT_TRUE(csv.parse("artikelnr,VKPreis,artikel.ean\n100,\"1,99\",4006381333931\n", nullptr));
    ASSERT_TRUE(csv.GetFirst());
    struct Case {
        const char* expression;
        const char* value;
    } cases[] = {
        {"artikelnr", "100"},
        {"vkpreis", "1,99"},
        {" VKPREIS ", "1,99"},
        {"artikel.artikelnr", "100"},
        {"artikel.ean", "4006381333931"},
        {"unbekannt", "unbekannt"},
        {"a.b.vkpreis", "1,99"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csv.GetExpr(c.expression), c.value) << c.expression;
    EXPECT_EQ(csv.EditExpr("artikelnr"), "artikelnr");
}

TEST(CsvRecords, RecordsEndAndStartAgain) {
    CsvRecords csv;
    ASSERT_TRUE(csv.parse("nr\n1\n2\n", nullptr));
    EXPECT_FALSE(csv.GetEof());
    EXPECT_TRUE(csv.GetFirst());
    EXPECT_FALSE(csv.GetEof());
    EXPECT_TRUE(csv.GetNext());
    // On the last record the records have not ended yet: a sheet may still start with it.
    EXPECT_FALSE(csv.GetEof());
    EXPECT_FALSE(csv.GetNext());
    EXPECT_TRUE(csv.GetEof());
    EXPECT_FALSE(csv.GetNext());
    // Past the end a known field is empty; it does not fall back to the expression text as an
    // unknown name does.
    EXPECT_EQ(csv.GetExpr("nr"), "");
    EXPECT_TRUE(csv.GetFirst());
    EXPECT_EQ(csv.GetExpr("nr"), "1");

    CsvRecords empty;
    ASSERT_TRUE(empty.parse("nr\n", nullptr));
    // Without records the end test is true even before GetFirst, unlike the case above with two
    // records.
    EXPECT_TRUE(empty.GetEof());
    EXPECT_FALSE(empty.GetFirst());
}

TEST(CsvRecords, SingleRecordIsNotAtItsEndBeforeItIsPrinted) {
    CsvRecords csv;
    ASSERT_TRUE(csv.parse("nr\n1\n", nullptr));
    ASSERT_TRUE(csv.GetFirst());
    EXPECT_FALSE(csv.GetEof());
    EXPECT_EQ(csv.GetExpr("nr"), "1");
}

TEST(CsvRecords, ReportsWhatCannotBeRead) {
    QTemporaryDir dir;
    QString error;
    CsvRecords csv;
    EXPECT_FALSE(csv.load(dir.filePath("fehlt.csv"), &error));
    EXPECT_TRUE(error.contains("kann nicht gelesen werden")) << error.toStdString();
    EXPECT_FALSE(csv.parse("nr,text\n1,\"offen\n2,x\n", &error));
    EXPECT_TRUE(error.contains("Zeile 2")) << error.toStdString();
    EXPECT_FALSE(csv.parse("\n\n", &error));
    EXPECT_TRUE(error.contains("Kopfzeile")) << error.toStdString();
}

}  // namespace
}  // namespace plenvo
