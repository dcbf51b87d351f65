/*
 * Runs DbfRecords, and the database source on top of it, against stock tables written into a
 * temporary directory. The tests cover the walk over visible records, the evaluation of
 * expressions, refused opens, an error in the middle of a walk and records added by another
 * session. The last ones go through TDataConnect to check when the table is opened and which file
 * is chosen. Most of them share the fixture's helpers for writing a table and walking it.
 */
#include "dbf_records.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <QDir>
#include <QTemporaryDir>

#include "data_connect.h"
#include "tests/support/installation_tables.h"
#include "xbase/session/session.h"

namespace plenvo {
namespace {

// Each test gets its own fixture object and with it a fresh temporary directory, so no test sees
// another's tables.
class DbfRecordsTest : public ::testing::Test {
  protected:
    // The default name is the one DatabaseSource looks for in a data directory, so tests of that
    // source can give it just the directory.
    QString table(int count, const std::vector<int>& deleted = {},
                  const QString& name = QStringLiteral("prolag.dbf")) {
        const QString path = dir.filePath(name);
        samples::writeStockTable(QFile::encodeName(path).toStdString(), count, deleted);
        return path;
    }
    // The values of `expression` for every record, walked as the print run walks them: first,
    // then next until there is none, with the end test before each step.
    static QStringList walk(RecordSource& records, const QString& expression,
                            QList<bool>* ends = nullptr) {
        QStringList values;
        for (bool more = records.GetFirst(); more; more = records.GetNext()) {
            values << records.GetExpr(expression);
            if (ends) *ends << records.GetEof();
        }
        return values;
    }

    QTemporaryDir dir;
};

// In the FOR case record 2 belongs to filiale '002' but fails VAL(identnr) > 2, so both parts of
// the condition have to work to give 4 and 6.
TEST_F(DbfRecordsTest, WalksVisibleRecordsAndEndsAfterTheLast) {
    struct Case {
        const char* name;
        int count;
        std::vector<int> deleted;
        QString condition;
        QStringList identifiers;
    } cases[] = {
        {"all", 3, {}, {}, {"1", "2", "3"}},
        {"deleted skipped", 4, {1, 3}, {}, {"2", "4"}},
        {"FOR condition", 6, {}, "filiale = '002' .AND. VAL(identnr) > 2", {"4", "6"}},
        {"FOR matching none", 3, {}, "filiale = 'XYZ'", {}},
        {"empty table", 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        DbfRecords records;
        QString error;
        ASSERT_TRUE(records.open(table(c.count, c.deleted), c.condition, &error))
            << c.name << ": " << error.toStdString();
        QList<bool> ends;
        EXPECT_EQ(walk(records, "ALLTRIM(identnr)", &ends), c.identifiers) << c.name;
        // The end test is false on every record, the last one included.
        EXPECT_EQ(ends, QList<bool>(c.identifiers.size(), false)) << c.name;
        EXPECT_TRUE(records.GetEof()) << c.name;
        EXPECT_FALSE(records.GetNext()) << c.name;
        // Called at the end of the records, where the count has to start over from the first
        // record to get the same number.
        EXPECT_EQ(records.visibleCount(), c.identifiers.size()) << c.name;
        EXPECT_TRUE(records.lastError().isEmpty()) << c.name;
        // First starts again.
        if (!c.identifiers.isEmpty()) {
            EXPECT_EQ(walk(records, "ALLTRIM(identnr)"), c.identifiers) << c.name;
        }
    }
}

TEST_F(DbfRecordsTest, EvaluatesExpressionsAndShowsFailingOnesAsTheirText) {
    DbfRecords records;
    ASSERT_TRUE(records.open(table(12), {}, nullptr));
    ASSERT_TRUE(records.GetFirst());
    // Moves to record 2, which the values below belong to, such as "A-2" and a price of 2.99.
    ASSERT_TRUE(records.GetNext());
    struct Case {
        QString expression, value;
    } cases[] = {
        {"eancode", QString::fromStdString(samples::stockEan(2))},
        {"prolag.artikelnr", "A-2               "},
        {"PROLAG->identnr", "       2"},
        {"TRIM(artikelnr) + ' / ' + filiale", "A-2 / 002"},
        // Numbers with the regional decimal separator; any alias names the one table.
        {"vkpreis", QString("2") + labelDecimalPoint() + "99"},
        {"artikel.eancode", QString::fromStdString(samples::stockEan(2))},
        {"lager->artikelnr", "A-2               "},
        {"STR(vkpreis * 2, 8, 2)", "    5.98"},
        {"lagermenge = 1", ".T."},
        {"RECNO()", "2"},
        {QString::fromUtf8("'Größe ' + filiale + ' µ'"), QString::fromUtf8("Größe 002 µ")},
        // Failing expressions stand for themselves.
        {"artikel.ean", "artikel.ean"},
        {"keinfeld", "keinfeld"},
        {"vkpreis +", "vkpreis +"},
        {"vkpreis + 'x'", "vkpreis + 'x'"},
        {"", ""},
    };
    // Character fields come back at their full width, which is why artikelnr keeps its trailing
    // blanks without TRIM. vkpreis is a number and gets the regional separator, while STR(vkpreis
    // * 2, 8, 2) is text and stays "    5.98". "artikel.ean" stands for itself because the field
    // is called eancode.
    for (const Case& c : cases) {
        // Twice: the second answer comes from the cached parse.
        EXPECT_EQ(records.GetExpr(c.expression), c.value) << c.expression.toStdString();
        // For a text that does not parse, this answer comes from the remembered failures; one that
        // fails only in evaluation is evaluated again.
        EXPECT_EQ(records.GetExpr(c.expression), c.value) << c.expression.toStdString();
    }
    EXPECT_EQ(records.EditExpr("vkpreis"), "vkpreis");
}

// The two German locales expect different separators, so the region has to count and not the
// language alone.
TEST(LabelDecimalPoint, FollowsTheRegionAndIsGermanWithoutOne) {
    struct Case {
        QLocale locale;
        QChar point;
    } cases[] = {
        {QLocale::c(), ','},
        {QLocale(QLocale::German, QLocale::Germany), ','},
        {QLocale(QLocale::English, QLocale::UnitedStates), '.'},
        {QLocale(QLocale::German, QLocale::Switzerland), '.'},
    };
    // The default locale is shared by the whole process and other tests format prices with it, so
    // it is put back at the end. The checks in the loop are EXPECT, which do not leave the test
    // before that.
    const QLocale before;
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(labelDecimalPoint(), c.point) << c.locale.name().toStdString();
    }
    QLocale::setDefault(before);
}

// The last three cases use a readable table, so only the condition can make open fail.
TEST_F(DbfRecordsTest, RefusesWhatCannotBeRead) {
    const QString stock = table(2);
    struct Case {
        const char* name;
        QString path, condition, reasonPart;
    } cases[] = {
        {"missing file", dir.filePath("fehlt.dbf"), {}, "fehlt.dbf"},
        {"condition does not parse", stock, "filiale = ", "prolag.dbf"},
        {"condition not logical", stock, "identnr", "prolag.dbf"},
        {"unknown field in condition", stock, "keinfeld = 1", "prolag.dbf"},
    };
    for (const Case& c : cases) {
        DbfRecords records;
        QString error;
        EXPECT_FALSE(records.open(c.path, c.condition, &error)) << c.name;
        EXPECT_TRUE(error.contains(c.reasonPart)) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(records.isOpen());
        // After a refused open the reader behaves like one without records, and expressions come
        // back as their own text.
        EXPECT_FALSE(records.GetFirst()) << c.name;
        EXPECT_TRUE(records.GetEof()) << c.name;
        EXPECT_EQ(records.GetExpr("identnr"), "identnr") << c.name;
    }
}

TEST_F(DbfRecordsTest, ConditionFailingOnALaterRecordEndsTheRecordsWithItsReason) {
    // VAL of 1/0 on the third record only: division by zero.
    DbfRecords records;
    QString error;
    // Record 1 gives 1 / 2 and record 2 gives 1 / 1, both above zero; record 3 divides by zero.
    // Open succeeds because it positions only on the first record. The ".OR. .T." accepts every
    // record that can be evaluated, even record 4 with 1 / -1, so the walk can stop after "2" only
    // through the error.
    ASSERT_TRUE(records.open(table(5), "1 / (3 - VAL(identnr)) > 0 .OR. .T.", &error))
        << error.toStdString();
    EXPECT_EQ(walk(records, "ALLTRIM(identnr)"), QStringList({"1", "2"}));
    EXPECT_FALSE(records.lastError().isEmpty());
    EXPECT_TRUE(records.GetEof());
}

TEST_F(DbfRecordsTest, SeesRecordsAppendedByAnotherWriterWhileOpen) {
    const QString path = table(2);
    DbfRecords records;
    ASSERT_TRUE(records.open(path, {}, nullptr));
    {
        // The inner scope ends the writer's session before the walk begins, while `records` keeps
        // the table open throughout.
        xbase::Session writer;
        writer.use(QFile::encodeName(path).toStdString())
            .append({{"identnr", xbase::Value::character("       9")}});
    }
    // The reader was opened when the table held two records, so "9" appears only if the walk
    // notices that the file has grown.
    EXPECT_EQ(walk(records, "ALLTRIM(identnr)"), QStringList({"1", "2", "9"}));
}

TEST_F(DbfRecordsTest, DatabaseSourceReadsTheStockTableOfTheDataDirectory) {
    table(3);
    TDataConnect source;
    source.SelectDatabase(dir.path());
    EXPECT_EQ(source.SourceMode(), smDatabase);
    // The design view asks before any preview connects.
    ASSERT_TRUE(source.GetFirst());
    EXPECT_EQ(source.GetExpr("identnr"), "       1");
    // GetFirst above has already opened the table on demand. Connect opens it anew and replaces
    // that reader, and the walk below must still deliver all three records.
    EXPECT_TRUE(source.Connect());
    QStringList seen;
    for (bool more = source.GetFirst(); more; more = source.GetNext())
        seen << source.GetExpr("ALLTRIM(identnr)");
    EXPECT_EQ(seen, QStringList({"1", "2", "3"}));
    EXPECT_TRUE(source.GetEof());
    EXPECT_EQ(source.EditExpr("identnr"), "identnr");
}

TEST_F(DbfRecordsTest, DatabaseSourceMayNameItsTable) {
    // The data option names a table of another name; a template's `prolag.` or `artikel.`
    // names find its fields.
    table(2, {}, QStringLiteral("LAGER.DBF"));
    TDataConnect source;
    // Passes the file and not its directory; the upper-case suffix must be recognised as well.
    source.SelectDatabase(dir.filePath("LAGER.DBF"));
    ASSERT_TRUE(source.Connect());
    QStringList seen;
    // The table's own alias comes from LAGER.DBF, so neither `artikel` nor `prolag` names a table
    // of the session and both are looked up as fields of this one.
    for (bool more = source.GetFirst(); more; more = source.GetNext())
        seen << source.GetExpr("TRIM(artikel.artikelnr)") + " " + source.GetExpr("prolag.vkpreis");
    EXPECT_EQ(seen, QStringList({QString("A-1 1") + labelDecimalPoint() + "99",
                                 QString("A-2 2") + labelDecimalPoint() + "99"}));
}

TEST_F(DbfRecordsTest, DatabaseSourceWithoutTableHasNoRecords) {
    TDataConnect source;
    source.SelectDatabase(dir.path());
    EXPECT_FALSE(source.Connect());
    // The failed Connect counts as the attempt, so these questions answer without looking for the
    // file again.
    EXPECT_FALSE(source.GetFirst());
    EXPECT_FALSE(source.GetNext());
    EXPECT_TRUE(source.GetEof());
    EXPECT_EQ(source.GetExpr("identnr"), "identnr");
    // The table appears later: the next preview's Connect finds it.
    table(1);
    EXPECT_TRUE(source.Connect());
    EXPECT_TRUE(source.GetFirst());
}

}  // namespace
}  // namespace plenvo
