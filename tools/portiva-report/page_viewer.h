// The pages of a run in a plain window (portiva-report --preview): one page at a time, with
// buttons to the previous and next page and to zoom, until the window is closed. Needs a
// QApplication and a display.
#pragma once

#include <string>

#include "runner/report/page_sink.h"

namespace portiva {

void showPages(const report::PageListSink& pages, const std::string& title);

}  // namespace portiva
