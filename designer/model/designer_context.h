// The designer's process-wide objects, behind one context.
//
// The designer has single instances that live from start-up to exit: the element record, the
// page and printer records, the design view metrics and the template store. The context owns
// them and hands out references, so that every test can build a fresh set and nothing leaks from
// one test to the next. The message port and the printer service are borrowed: the program passes
// its Qt implementations, tests their recording and fake ones. Later additions (record source,
// skip marks, print run) join here. Single-threaded.
#pragma once

#include <QString>
#include <memory>

#include "data_server.h"
#include "design_metrics.h"
#include "designer/model/skip_marks.h"
#include "designer/source/data_connect.h"
#include "item_dat.h"
#include "page_dat.h"
#include "prn_dat.h"

namespace plenvo {

class MessagePort;
class PrinterService;

class DesignerContext {
  public:
    DesignerContext(MessagePort& messages, PrinterService& printers);
    DesignerContext(const DesignerContext&) = delete;
    DesignerContext& operator=(const DesignerContext&) = delete;

    tItemDat& itemDat() { return item_; }
    tPageDat& pageDat() { return page_; }
    tPrndat& prnDat() { return printer_; }
    DesignMetrics& metrics() { return metrics_; }
    TDataServer& dataServer() { return *store_; }
    MessagePort& messages() { return messages_; }
    PrinterService& printers() { return printers_; }
    // The record source and the skip marks of the painter's sheets.
    TDataConnect& dataConnect() { return dataConnect_; }
    SkipMarks& skipMarks() { return skipMarks_; }
    // The title of print jobs; the automation property PrintDocName reads and writes it.
    QString& printDocName() { return printDocName_; }

  private:
    MessagePort& messages_;
    PrinterService& printers_;
    tItemDat item_;
    tPageDat page_;
    tPrndat printer_;
    DesignMetrics metrics_;
    std::unique_ptr<TDataServer> store_;
    TDataConnect dataConnect_;
    SkipMarks skipMarks_;
    QString printDocName_ = QStringLiteral("Plenvo");
};

}  // namespace plenvo
