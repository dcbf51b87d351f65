// The world of the form classes' tests: a throw-away installation with the stock table
// `prolag` of several thousand records (identifier n = record n; tags IDENTNR and ARTIKELNR,
// whose order "A-1", "A-10", "A-100", … differs from the record order), open shared in the
// runner context's session, and a form context whose clock a test moves by hand and whose
// bell it counts. Errors reach a global handler in the saving mode: the number of the last one
// is in `lastError()`. One per test.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "runner/core/error_handler.h"
#include "runner/core/runner_context.h"
#include "runner/forms/form_context.h"
#include "runner/util/recording_user_interface.h"
#include "tests/support/installation_tables.h"
#include "tests/support/test_installation.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"

namespace portiva::testing {

class FormsWorld {
  public:
    static constexpr int kRecords = 3000;

    explicit FormsWorld(int records = kRecords, std::vector<int> deleted = {}) {
        samples::writeStockTable(stockPath(), records, deleted, true);
        {
            xbase::Session s;
            s.use(stockPath(), "prolag", xbase::Access::Exclusive)
                .indexes()
                .createTag({"ARTIKELNR", "artikelnr", "", false, false, false});
        }
        RunnerOptions o;
        o.baseDirectory = inst.base();
        o.regional = RegionalSettings{};
        o.sessionSequenceFile = inst.path("seq");
        auto ui = std::make_unique<RecordingUserInterface>();
        calls = ui.get();
        o.ui = std::move(ui);
        runner = std::make_unique<RunnerContext>(std::move(o));
        errors = std::make_unique<ErrorHandling>(runner->globals(), runner->ui(), "PORTIVA");
        errors->SetErrSave();
        context.runner = runner.get();
        context.errors = errors.get();
        context.clock = [this] { return now; };
        context.beep = [this] { ++bells; };
        runner->session().use(stockPath(), "prolag");
    }

    // The table `namen` of `count` names: record i + 1 is letter(i mod 26), letter(i / 26 mod
    // 26) and i in four digits ("AA0000", "BA0001", … "AB0026", …), nr 4000 − i; tags NAME
    // (upper-case name) and NR. Open shared under its name; the stock table stays current.
    void openNames(int count = 4000);
    static std::string nameOf(int i) {
        char text[16];
        std::snprintf(text, sizeof text, "%c%c%04d", 'A' + i % 26, 'A' + i / 26 % 26, i);
        return text;
    }

    std::string stockPath() const { return inst.path("prolag.dbf"); }
    xbase::WorkArea& stock() { return *runner->session().area("prolag"); }
    int lastError() const { return static_cast<int>(runner->globals().lasterror); }
    void advance(double seconds) {
        now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds));
    }

    samples::TestInstallation inst;
    RecordingUserInterface* calls = nullptr;
    std::unique_ptr<RunnerContext> runner;
    std::unique_ptr<ErrorHandling> errors;
    FormContext context;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    int bells = 0;
};

inline void FormsWorld::openNames(int count) {
    std::vector<samples::Row> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back({{"name", xbase::Value::character(nameOf(i))},
                        {"nr", xbase::Value::numeric(4000 - i)}});
    }
    samples::writeTable(inst.path("namen.dbf"), "name C(20), nr N(5,0)", rows,
                        {{"NAME", "UPPER(name)"}, {"NR", "nr"}});
    runner->session().use(inst.path("namen.dbf"), "namen");
    runner->session().select("prolag");
}

}  // namespace portiva::testing
