/*
 * Checks that TDataConnect hands its questions to the source it holds. A scripted provider gives
 * answers that differ from those of the expression texts and logs each call, so both the values
 * and the number of calls show who answered. One test asks the same six questions after each way
 * of choosing a source, the other looks at the state before any choice.
 */
#include "data_connect.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "designer/automation/automation_provider.h"

namespace plenvo {
namespace {

// Answers that no source would give by itself, so that a forwarded question shows.
class ScriptedProvider : public AutomationProvider {
  public:
    // The comma operator logs the call first and then returns the value on its right.
    bool FireGetFirst() override { return log("first"), false; }
    bool FireGetNext() override { return log("next"), false; }
    bool FireGetEof() override { return log("eof"), true; }
    QString FireGetExpr(const QString& e) override { return log("expr"), "Wert von " + e; }
    QString FireEditExpr(const QString& e) override { return log("edit"), e + ".neu"; }
    QStringList calls;

  private:
    void log(const char* what) { calls << what; }
};

struct Answers {
    bool connect, first, next, eof;
    QString expr, edit;
};

// Braced initializers are evaluated from left to right, so the questions are asked in the order
// written, Connect first.
Answers ask(TDataConnect& source) {
    return {source.Connect(), source.GetFirst(),       source.GetNext(),
            source.GetEof(),  source.GetExpr("artnr"), source.EditExpr("artnr")};
}

TEST(TDataConnect, AnswersByTheSourceItHolds) {
    const Answers itself{true, true, true, false, "artnr", "artnr"};
    // Connect is true because TDataConnect answers it itself for a lent source. That is why only
    // five of the six questions reach the provider.
    const Answers forwarded{true, false, false, true, "Wert von artnr", "artnr.neu"};
    // A database source whose table cannot be opened has no records.
    const Answers database{false, false, false, true, "artnr", "artnr"};
    enum Choice { Nothing, Provider, ProviderGivenBack, Database };
    struct Case {
        const char* name;
        Choice choice;
        TSourceMode mode;
        Answers expected;
        int forwardedCalls;
    } cases[] = {
        {"none", Nothing, smNone, itself, 0},
        {"automation", Provider, smAutomation, forwarded, 5},
        {"automation, provider given back", ProviderGivenBack, smAutomation, itself, 0},
        {"database, not connected", Database, smDatabase, database, 0},
    };
    for (const Case& c : cases) {
        // Declared before `source`, so the provider is destroyed after the object that borrows it.
        ScriptedProvider provider;
        TDataConnect source;
        if (c.choice == Provider || c.choice == ProviderGivenBack) source.Use(provider);
        if (c.choice == ProviderGivenBack) source.Release(provider);
        if (c.choice == Database) source.SelectDatabase("/nirgends/daten");
        EXPECT_EQ(source.SourceMode(), c.mode) << c.name;
        const Answers a = ask(source);
        EXPECT_EQ(a.connect, c.expected.connect) << c.name;
        EXPECT_EQ(a.first, c.expected.first) << c.name;
        EXPECT_EQ(a.next, c.expected.next) << c.name;
        EXPECT_EQ(a.eof, c.expected.eof) << c.name;
        EXPECT_EQ(a.expr, c.expected.expr) << c.name;
        EXPECT_EQ(a.edit, c.expected.edit) << c.name;
        EXPECT_EQ(provider.calls.size(), c.forwardedCalls) << c.name;
    }
}

TEST(TDataConnect, StartsWithoutClientAndNeverEnds) {
    TDataConnect source;
    EXPECT_EQ(source.SourceMode(), smNone);
    EXPECT_TRUE(source.TextsOnly());
    // No GetFirst is needed here, and the texts do not run out: a loop over GetNext needs another
    // way to stop, such as TextsOnly.
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(source.GetNext());
    EXPECT_FALSE(source.GetEof());
}

}  // namespace
}  // namespace plenvo
