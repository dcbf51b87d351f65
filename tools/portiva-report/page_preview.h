// The pages of a run in the runner's report preview (portiva-report --preview): the window
// "Berichts-Vorschau" over a page list, printing from it after the printer dialog by running
// the layout once more to the chosen printer. Needs a QApplication and a display.
#pragma once

#include <functional>
#include <string>

#include <QPrinter>

#include "runner/report/page_sink.h"

namespace portiva {

// reprint: runs the layout again to the printer the user chose.
void showPreview(const report::PageListSink& pages, const std::function<void(QPrinter&)>& reprint);

}  // namespace portiva
