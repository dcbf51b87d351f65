// Test support: a fresh designer context for dialog tests, with a recording message port, a
// fake printer service and the default text font the main window sets at start-up (Arial).
#pragma once

#include "designer/model/designer_context.h"
#include "designer/model/fake_printer_service.h"
#include "designer/model/message_port.h"

namespace plenvo::test {

struct DialogContext {
    RecordingMessagePort messages;
    FakePrinterService printers;
    DesignerContext context{messages, printers};

    DialogContext() {
        tPageDat& page = context.pageDat();
        page.fontName = "Arial";
        page.fontSize = 10;
        page.fontColor = 0;
        page.fontStyle = 0;
        page.fontCharset = 1;
    }
    tItemDat& item() { return context.itemDat(); }
};

// Field-by-field equality of two element records.
inline bool sameItem(const tItemDat& a, const tItemDat& b) {
    return a.action == b.action && a.text == b.text && a.fname == b.fname && a.fsize == b.fsize &&
           a.fcolor == b.fcolor && a.fstyle == b.fstyle && a.fchset == b.fchset &&
           a.orient == b.orient && a.posx == b.posx && a.posy == b.posy && a.sizex == b.sizex &&
           a.sizey == b.sizey && a.subcmd == b.subcmd && a.len == b.len && a.fwidth == b.fwidth &&
           a.flags == b.flags;
}

}  // namespace plenvo::test
