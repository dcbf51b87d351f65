// The automation object `TPlenvoItf`: what a host program drives to preview, print or edit a
// template with its own records.
//
// The host names a template (`FileName`), perhaps a printer (`PrinterName`) and the print job's
// title (`PrintDocName`), connects its event sink and calls `PreView`, `Print` or `Edit`. Each
// brings the program forward, switches the record source to the automation mode, asks the save
// question, opens the template and previews, prints or shows the main window modally, then
// minimises the program. While it runs the record source asks this object, and this object the
// host's sink, for records and values (`Fire...`). Without a sink first, next and the end test
// all answer true and expressions stand for themselves, so a print prints nothing. A template
// that cannot be opened is reported on the designer's screen and the call still succeeds.
//
// A sink event that fails (the host's handler raised an error, the host left) answers "no
// record" / "at the end" / the expression itself, and so does every later event of the same
// call without asking the host, so the run stops at its next record; the method then throws
// `PlenvoEventError` naming the first failed event, which reaches the host as an error.
//
// The object borrows the designer's context and the program's automation target; it owns the
// sink. Once the record source is in the automation mode, creating it makes it the source
// that answers; destroying it gives the source back (the expression texts answer again).
// Single-threaded: calls and events run on the main thread, events re-entrantly inside the
// host's call.
#pragma once

#include <QString>
#include <memory>

#include "automation_provider.h"
#include "plenvo_itf_events.h"

namespace plenvo {

class AutomationTarget;
class DesignerContext;

class TPlenvoItf : public AutomationProvider {
  public:
    TPlenvoItf(DesignerContext& context, AutomationTarget& target);
    ~TPlenvoItf() override;
    TPlenvoItf(const TPlenvoItf&) = delete;
    TPlenvoItf& operator=(const TPlenvoItf&) = delete;

    // The methods; each throws PlenvoEventError after a failed event.
    void PreView();
    void Print();
    void Edit();

    // The template the store holds now (empty before one is opened), not the value written.
    QString FileName() const;
    void setFileName(const QString& value) { FFileName = value; }
    // The process-wide title of print jobs.
    QString PrintDocName() const;
    void setPrintDocName(const QString& value);
    // The device name of the current printer settings; writing selects the printer at once
    // when it is installed.
    QString PrinterName() const;
    void setPrinterName(const QString& value);

    // Connects the host's sink; false when one is connected already (single sink).
    bool Advise(std::unique_ptr<PlenvoItfEvents> sink);
    void Unadvise() { FEventSink.reset(); }
    bool advised() const { return FEventSink != nullptr; }

    // AutomationProvider: the events, raised on the sink.
    bool FireGetFirst() override;
    bool FireGetNext() override;
    bool FireGetEof() override;
    QString FireGetExpr(const QString& expression) override;
    QString FireEditExpr(const QString& expression) override;

    QString FFileName;
    QString FPrinterName;

  private:
    enum class Show { Preview, Print };
    void previewOrPrint(Show show);
    void begin();
    void end();
    void selectPrinter();
    // Raises one event; on failure keeps the first reason and gives `failed`.
    template <typename Result, typename Call>
    Result raise(const char* event, Call&& call, Result failed);

    DesignerContext& context_;
    AutomationTarget& target_;
    std::unique_ptr<PlenvoItfEvents> FEventSink;
    QString eventFailure_;
};

}  // namespace plenvo
