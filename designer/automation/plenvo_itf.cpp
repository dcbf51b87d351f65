/*
 * Runs a host's preview, print or edit call against the program window and answers the record
 * source's questions from the host's sink meanwhile. `begin` makes this object the source, the
 * target's work calls back into the `Fire` methods, and these go through `raise`. A failure there
 * is only stored, because the run in between expects plain answers; `end` turns it into the
 * exception the host sees.
 */
#include "plenvo_itf.h"

#include "automation_target.h"
#include "designer/model/designer_context.h"

namespace plenvo {

TPlenvoItf::TPlenvoItf(DesignerContext& context, AutomationTarget& target)
    : context_(context), target_(target) {
    // Once a host drives the program, the object created last answers, the menu's print too.
    TDataConnect& source = context_.dataConnect();
    // In any other mode, creating an object leaves the current source in place until `begin`.
    if (source.SourceMode() == smAutomation) source.Use(*this);
}

TPlenvoItf::~TPlenvoItf() {
    context_.dataConnect().Release(*this);
}

QString TPlenvoItf::FileName() const {
    return context_.dataServer().FileName;
}

QString TPlenvoItf::PrintDocName() const {
    return context_.printDocName();
}

void TPlenvoItf::setPrintDocName(const QString& value) {
    context_.printDocName() = value;
}

QString TPlenvoItf::PrinterName() const {
    return context_.prnDat().device;
}

void TPlenvoItf::setPrinterName(const QString& value) {
    // Kept even when no such printer is installed; `selectPrinter` tries the name again in each
    // run.
    FPrinterName = value;
    context_.prnDat().selectPrinterByName(value);
}

void TPlenvoItf::selectPrinter() {
    // Called after the template step, so the host's choice wins over the printer current by then.
    if (!FPrinterName.isEmpty()) context_.prnDat().selectPrinterByName(FPrinterName);
}

bool TPlenvoItf::Advise(std::unique_ptr<PlenvoItfEvents> sink) {
    if (FEventSink || !sink) return false;
    FEventSink = std::move(sink);
    return true;
}

void TPlenvoItf::begin() {
    // A failure belongs to one call; left over, it would make `raise` refuse every event of this
    // one.
    eventFailure_.clear();
    target_.BringForward();
    context_.dataConnect().Use(*this, smAutomation);
}

void TPlenvoItf::end() {
    // Comes before the throw, so that the window also goes down when events failed.
    target_.Minimise();
    if (!eventFailure_.isEmpty()) throw PlenvoEventError(eventFailure_.toStdString());
}

void TPlenvoItf::previewOrPrint(Show show) {
    begin();
    if (target_.QuerySave() && target_.OpenTemplate(FFileName)) {
        selectPrinter();
        if (show == Show::Preview) {
            target_.ShowPreview();
        } else {
            target_.PrintLabels();
        }
    }
    end();
}

void TPlenvoItf::PreView() {
    previewOrPrint(Show::Preview);
}

void TPlenvoItf::Print() {
    previewOrPrint(Show::Print);
}

void TPlenvoItf::Edit() {
    begin();
    // Unlike in preview and print, the results only decide about opening: the editor is shown in
    // any case.
    if (target_.QuerySave()) target_.OpenTemplate(FFileName);
    selectPrinter();
    target_.EditModal();
    end();
}

// Needs a connected sink, which the `Fire` methods test first. `failed` is chosen per event so
// that a run stops: false for first and next, true for the end test.
template <typename Result, typename Call>
Result TPlenvoItf::raise(const char* event, Call&& call, Result failed) {
    // After a failure the host is not asked again in this call: the records have ended.
    if (!eventFailure_.isEmpty()) return failed;
    try {
        return call(*FEventSink);
    } catch (const std::exception& e) {
        // Can be set by now if another event failed while the host's handler was running; the
        // first reason stays.
        if (eventFailure_.isEmpty()) {
            eventFailure_ = QStringLiteral("Ereignis %1 fehlgeschlagen: %2")
                                .arg(QLatin1String(event), QString::fromUtf8(e.what()));
        }
        return failed;
    }
}

bool TPlenvoItf::FireGetFirst() {
    if (!FEventSink) return true;
    return raise(
        "OnGetFirst", [](PlenvoItfEvents& s) { return s.OnGetFirst() != 0; }, false);
}

bool TPlenvoItf::FireGetNext() {
    if (!FEventSink) return true;
    return raise(
        "OnGetNext", [](PlenvoItfEvents& s) { return s.OnGetNext() != 0; }, false);
}

bool TPlenvoItf::FireGetEof() {
    if (!FEventSink) return true;
    return raise(
        "OnGetEof", [](PlenvoItfEvents& s) { return s.OnGetEof() != 0; }, true);
}

QString TPlenvoItf::FireGetExpr(const QString& expression) {
    if (!FEventSink) return expression;
    return raise(
        "OnGetExpr", [&](PlenvoItfEvents& s) { return s.OnGetExpr(expression); }, expression);
}

QString TPlenvoItf::FireEditExpr(const QString& expression) {
    if (!FEventSink) return expression;
    // `raise` keeps the sink's standard exceptions to itself, so `Restore` is reached after a
    // failed event too.
    target_.Minimise();
    const QString edited = raise(
        "OnEditExpr", [&](PlenvoItfEvents& s) { return s.OnEditExpr(expression); }, expression);
    target_.Restore();
    return edited;
}

}  // namespace plenvo
