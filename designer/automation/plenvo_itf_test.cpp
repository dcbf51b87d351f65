/*
 * Tests the automation object between a fake program and a scripted host. The object's methods
 * call `FakeTarget`, whose print walks the record source; the source asks the object and the
 * object asks `ScriptedSink`. The two logs therefore show the order of the program's steps and of
 * the host's events separately.
 */
#include "plenvo_itf.h"

#include <gtest/gtest.h>

#include "automation_target.h"
#include "designer/model/store_fixture.h"

namespace plenvo {
namespace {

// Records what the automation object asks of the program; the print command walks the records
// as a print run of one label per sheet does (the end test before the sheet), so that the events
// show.
class FakeTarget : public AutomationTarget {
  public:
    explicit FakeTarget(DesignerContext& ctx) : ctx_(ctx) {}
    // The comma operator logs the question first and then gives the answer the test has set.
    bool QuerySave() override { return log("querysave"), querySave; }
    bool OpenTemplate(const QString& fileName) override {
        log("open " + fileName);
        // Really loads into the store, so a missing file gives false and an opened one can be read
        // back through `TPlenvoItf::FileName`.
        return ctx_.dataServer().LoadTemplate(fileName);
    }
    void ShowPreview() override { log("preview"); }
    void PrintLabels() override {
        log("print");
        TDataConnect& source = ctx_.dataConnect();
        // Both tests are needed: without a sink the first record and the end are both answered
        // true, and no label may be printed.
        if (!source.GetFirst() || source.GetEof()) return;
        // From here on `GetNext` alone ends the run.
        do {
            printed << source.GetExpr("artikel.ean");
        } while (source.GetNext());
    }
    void EditModal() override { log("edit"); }
    void BringForward() override { log("forward"); }
    void Minimise() override { log("minimise"); }
    void Restore() override { log("restore"); }

    bool querySave = true;
    QStringList calls, printed;

  private:
    void log(const QString& what) { calls << what; }
    DesignerContext& ctx_;
};

// Scripted answers: `records` records, then none; a failure on the named event.
class ScriptedSink : public PlenvoItfEvents {
  public:
    // The log is held by reference because the sink itself moves into the object, while the test
    // reads the events from outside.
    ScriptedSink(QStringList& log, int records, QString failOn = {})
        : log_(log), records_(records), failOn_(std::move(failOn)) {}
    int OnGetFirst() override { return event("OnGetFirst"), current_ = 1, current_ <= records_; }
    // Counts up before comparing: with three records the calls reach 2, 3 and 4, and the third
    // answers false.
    int OnGetNext() override { return event("OnGetNext"), ++current_ <= records_; }
    int OnGetEof() override { return event("OnGetEof"), current_ >= records_; }
    QString OnGetExpr(const QString& e) override {
        event("OnGetExpr");
        // The record number shows which record a label came from, as in `artikel.ean#2`.
        return e + "#" + QString::number(current_);
    }
    QString OnEditExpr(const QString& e) override { return event("OnEditExpr"), e + ".neu"; }

  private:
    void event(const QString& name) {
        // Logged before the throw, so that a failing event shows in the log as well.
        log_ << name;
        if (name == failOn_) throw PlenvoEventError("Host antwortet nicht");
    }
    QStringList& log_;
    int records_, current_ = 0;
    QString failOn_;
};

class PlenvoItfTest : public testing::StoreTest {
  protected:
    // Leaves a template with one barcode on disk for the tests to open, and an empty store.
    void SetUp() override {
        newLabel();
        addElement(acBarcode, "artikel.ean");
        ASSERT_TRUE(store().SaveTemplate(path("ARTIKEL.PLV")));
        store().NewTemplate();
        // Cleared explicitly, because the properties test expects no name until `Print` has opened
        // the file.
        store().FileName.clear();
    }
    FakeTarget target{ctx};
};

// Checks the exact order of the program's steps. A declined save question or a missing template
// cuts print and preview short but not edit; neither counts as an error for the host, and each row
// ends with the window minimised.
TEST_F(PlenvoItfTest, MethodsBringTheProgramForwardAndMinimiseItAfterwards) {
    const QString file = path("ARTIKEL.PLV");
    struct Case {
        const char* name;
        void (TPlenvoItf::*method)();
        bool querySave;
        QString fileName;
        QStringList calls;
    } cases[] = {
        {"print",
         &TPlenvoItf::Print,
         true,
         file,
         {"forward", "querysave", "open " + file, "print", "minimise"}},
        {"preview",
         &TPlenvoItf::PreView,
         true,
         file,
         {"forward", "querysave", "open " + file, "preview", "minimise"}},
        {"print declined", &TPlenvoItf::Print, false, file, {"forward", "querysave", "minimise"}},
        {"print, template missing",
         &TPlenvoItf::Print,
         true,
         path("FEHLT.PLV"),
         {"forward", "querysave", "open " + path("FEHLT.PLV"), "minimise"}},
        {"edit",
         &TPlenvoItf::Edit,
         true,
         file,
         {"forward", "querysave", "open " + file, "edit", "minimise"}},
        {"edit declined still edits",
         &TPlenvoItf::Edit,
         false,
         file,
         {"forward", "querysave", "edit", "minimise"}},
        {"edit, template missing",
         &TPlenvoItf::Edit,
         true,
         path("FEHLT.PLV"),
         {"forward", "querysave", "open " + path("FEHLT.PLV"), "edit", "minimise"}},
    };
    // The first case switches from the expression texts; the mode stays for the later ones.
    EXPECT_EQ(ctx.dataConnect().SourceMode(), smNone);
    // All rows share one context and one target. From the second row on the constructor already
    // makes the new object the source, since the mode is automation by then.
    for (const Case& c : cases) {
        target.calls.clear();
        target.querySave = c.querySave;
        TPlenvoItf itf(ctx, target);
        itf.setFileName(c.fileName);
        EXPECT_NO_THROW((itf.*c.method)()) << c.name;
        EXPECT_EQ(target.calls, c.calls) << c.name;
        EXPECT_EQ(ctx.dataConnect().SourceMode(), smAutomation) << c.name;
        EXPECT_EQ(&ctx.dataConnect().Source(), &itf) << c.name;
    }
    // Each `itf` ended with its row and released the source, so the expression texts answer again
    // although the mode has stayed.
    EXPECT_TRUE(ctx.dataConnect().TextsOnly());
}

TEST_F(PlenvoItfTest, PrintWithoutSinkPrintsNothingAndWithSinkAsksTheHost) {
    TPlenvoItf itf(ctx, target);
    itf.setFileName(path("ARTIKEL.PLV"));
    // Without a sink the records are at their end at once (first and end test both true).
    EXPECT_TRUE(itf.FireGetFirst());
    EXPECT_TRUE(itf.FireGetNext());
    EXPECT_TRUE(itf.FireGetEof());
    EXPECT_EQ(itf.FireGetExpr("artikel.ean"), "artikel.ean");
    EXPECT_EQ(itf.FireEditExpr("artikel.ean"), "artikel.ean");
    // Without a sink `FireEditExpr` returns before it touches the window.
    EXPECT_FALSE(target.calls.contains("minimise"));

    QStringList events;
    ASSERT_TRUE(itf.Advise(std::make_unique<ScriptedSink>(events, 3)));
    itf.Print();
    EXPECT_EQ(target.printed, QStringList({"artikel.ean#1", "artikel.ean#2", "artikel.ean#3"}));
    // One end test before the loop, then a value and a next for each of the three records; the
    // last next answers false.
    EXPECT_EQ(events.join(" "),
              "OnGetFirst OnGetEof OnGetExpr OnGetNext OnGetExpr OnGetNext OnGetExpr OnGetNext");

    // Editing an expression minimises around the host's handler.
    target.calls.clear();
    // Enters through the record source, which still points at `itf` after `Print`: the object is
    // released in its destructor, not in `end`.
    EXPECT_EQ(ctx.dataConnect().EditExpr("vkpreis"), "vkpreis.neu");
    EXPECT_EQ(target.calls, QStringList({"minimise", "restore"}));
}

// A refused sink must not replace the connected one, so the events keep going to `first` and
// `second` stays empty until `Unadvise`.
TEST_F(PlenvoItfTest, SecondSinkIsRefusedUntilTheFirstIsDropped) {
    TPlenvoItf itf(ctx, target);
    QStringList first, second;
    EXPECT_TRUE(itf.Advise(std::make_unique<ScriptedSink>(first, 1)));
    EXPECT_FALSE(itf.Advise(std::make_unique<ScriptedSink>(second, 1)));
    itf.FireGetFirst();
    EXPECT_EQ(first, QStringList({"OnGetFirst"}));
    EXPECT_TRUE(second.isEmpty());
    itf.Unadvise();
    EXPECT_TRUE(itf.Advise(std::make_unique<ScriptedSink>(second, 1)));
    itf.FireGetFirst();
    EXPECT_EQ(second, QStringList({"OnGetFirst"}));
}

TEST_F(PlenvoItfTest, FailedExpressionEndsTheRunAtItsNextRecord) {
    TPlenvoItf itf(ctx, target);
    itf.setFileName(path("ARTIKEL.PLV"));
    QStringList events;
    itf.Advise(std::make_unique<ScriptedSink>(events, 10, "OnGetExpr"));
    // The print loop still calls `GetNext` after the failure, but `raise` answers it with false
    // without the sink, although ten records are scripted.
    EXPECT_THROW(itf.Print(), PlenvoEventError);
    // The failed expression stands for itself; the host is asked nothing more.
    EXPECT_EQ(target.printed, QStringList({"artikel.ean"}));
    EXPECT_EQ(events.join(" "), "OnGetFirst OnGetEof OnGetExpr");
}

TEST_F(PlenvoItfTest, FailedEventEndsTheRecordsAndTheMethodReportsIt) {
    TPlenvoItf itf(ctx, target);
    itf.setFileName(path("ARTIKEL.PLV"));
    QStringList events;
    itf.Advise(std::make_unique<ScriptedSink>(events, 10, "OnGetNext"));
    // Caught by hand to compare the message, which joins the event's name and the sink's own
    // reason.
    try {
        itf.Print();
        ADD_FAILURE() << "Print did not report the failed event";
    } catch (const PlenvoEventError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "Ereignis OnGetNext fehlgeschlagen: Host antwortet nicht");
    }
    // The run stopped at the failure: one label, no further events.
    EXPECT_EQ(target.printed, QStringList({"artikel.ean#1"}));
    EXPECT_EQ(events, QStringList({"OnGetFirst", "OnGetEof", "OnGetExpr", "OnGetNext"}));
    EXPECT_EQ(target.calls.last(), "minimise");
    // The next call starts clean.
    itf.Unadvise();
    // Without a sink this run has no records and raises no event, so a throw here would mean that
    // the old failure was kept.
    EXPECT_NO_THROW(itf.Print());
}

TEST_F(PlenvoItfTest, PropertiesReadWhatTheDesignerHolds) {
    TPlenvoItf itf(ctx, target);
    itf.setFileName(path("ARTIKEL.PLV"));
    // Not the value written: no template is open yet.
    EXPECT_EQ(itf.FileName(), "");
    // No sink is connected, so nothing is printed, yet the template is opened and its name becomes
    // readable.
    itf.Print();
    EXPECT_EQ(itf.FileName(), path("ARTIKEL.PLV"));

    EXPECT_EQ(itf.PrintDocName(), "Plenvo");
    itf.setPrintDocName("Preisetiketten");
    // The title lives in the context, not in the object.
    EXPECT_EQ(ctx.printDocName(), "Preisetiketten");

    itf.setPrinterName("Testdrucker");
    EXPECT_EQ(itf.PrinterName(), "Testdrucker");
    // A printer that is not installed leaves the current one selected.
    itf.setPrinterName("Fehlt");
    // The wanted and the current printer differ from here on: the name is kept for later runs, the
    // settings stay as they were.
    EXPECT_EQ(itf.FPrinterName, "Fehlt");
    EXPECT_EQ(itf.PrinterName(), "Testdrucker");
}

}  // namespace
}  // namespace plenvo
