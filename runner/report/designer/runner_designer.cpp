/*
 * Runs a layout over the session's current table and shows the resulting pages, and gives the
 * report windows the function that opens the designer. That function fills in the prompts and the
 * preview callback where the hooks leave them empty, and its default callback leads back to
 * previewLayout.
 */
#include "runner/report/designer/runner_designer.h"

#include "runner/report/designer/design_units.h"
#include "runner/report/output/page_list_document.h"
#include "runner/report/output/printer_choice.h"
#include "runner/report/output/report_preview.h"
#include "runner/report/page_sink.h"
#include "runner/report/report_run.h"
#include "xbase/base/error.h"
#include "xbase/session/session.h"

namespace portiva::report::designer {

namespace {

// Puts the current table's record pointer back where it was.
class KeepRecord {
  public:
    // Record number 0 stands for "nothing to restore": no table is open, or the pointer is already
    // at the end.
    explicit KeepRecord(xbase::Session& session)
        : area_(session.area(session.currentNumber())),
          recno_(area_ && !area_->eof() ? area_->recno() : 0) {}
    // An exception leaving a destructor would end the program, so a failing goTo is caught here,
    // also while the error of a failed run is passing through.
    ~KeepRecord() {
        try {
            if (area_ && recno_ > 0) area_->goTo(recno_);
        } catch (const xbase::Error&) {
            // The record is gone (another user packed the table): the pointer stays at the end.
        }
    }

  private:
    xbase::WorkArea* area_;
    std::uint32_t recno_;
};

}  // namespace

void previewLayout(const Layout& layout, xbase::Session& session, QWidget* parent,
                   const DesignerPrompts& prompts) {
    // Declared outside the try block because the preview still needs the pages once the run is
    // over.
    PageListSink pages;
    try {
        // Its scope ends with the try block, so the pointer is restored before either the message
        // or the preview window appears.
        const KeepRecord keep(session);
        if (xbase::WorkArea* area = session.area(session.currentNumber())) area->goTop();
        RunOptions options;
        options.title = "Berichts-Vorschau";
        runLayout(layout, session, pages, options);
    } catch (const xbase::Error& e) {
        prompts.inform(parent, QStringLiteral("Achtung!\nDie Vorschau ist nicht möglich:\n%1")
                                   .arg(QString::fromUtf8(e.what())));
        return;
    }
    const PageListDocument document(pages);
    PreviewOptions options;
    options.title = QStringLiteral("Berichts-Vorschau");
    options.printButton = false;
    ReportPreview preview(document, options, parent);
    preview.run();
}

void registerDesigner(QtReportWindows& windows, xbase::Session& session, DesignerHooks hooks,
                      UserInterfacePort* ui) {
    // The session is captured by reference and must outlive this function; the hooks are copied.
    windows.setDesignerOpener([&session, hooks, ui](const DesignerWindow& window, QWidget* parent) {
        if (headlessPlatform() && !hooks.shown) {
            if (ui) ui->writeLine(window.title + ": ohne Bildschirm nicht angezeigt.");
            return false;
        }
        // The captured hooks are const inside the lambda, so each opening completes its own copy.
        DesignerHooks h = hooks;
        const DesignerPrompts prompts = h.prompts ? *h.prompts : DesignerPrompts::dialogs();
        if (!h.preview)
            h.preview = [&session, prompts](const Layout& layout, QWidget* over) {
                previewLayout(layout, session, over, prompts);
            };
        return openDesignerWindow(window, session, parent, h);
    });
}

}  // namespace portiva::report::designer
