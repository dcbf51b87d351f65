// The report and label engine as the runner's output side calls it.
//
// A run names a layout file (the path is formed and checked by the caller), its kind and the
// filter clause that restricts the records ("FOR …", "WHILE …", "NEXT n", "REST", "ALL" or
// empty); the records are those of the session's current work area. The engine sends the run
// to the printer (after the printer dialog; a cancelled dialog prints nothing), into a preview
// window (the call returns when the window is closed; the user may print from it, again after
// the printer dialog, unless the window has no print button), or into a PDF file with a title
// and a subject. Every call throws (`xbase::Error` or a library error) when the layout cannot
// be read or its run fails.
//
// The program implements it with the engine of runner/report and its Qt preview; tests with
// recording fakes. Used by the runner's one thread.
#pragma once

#include <optional>
#include <string>

#include "runner/core/application_windows.h"

namespace portiva {

enum class LayoutKind { Report, Label };

struct LayoutRun {
    std::string path;
    LayoutKind kind = LayoutKind::Report;
    std::string clause;
};

// Titles of the preview windows.
inline constexpr const char* kReportPreviewTitle = "Berichts-Vorschau";
inline constexpr const char* kLabelPreviewTitle = "Etiketten-Vorschau";

struct PreviewWindow {
    std::string title;
    // Placed at the top left of the screen with this size; none: the engine's own preview
    // window (its default size, centred).
    std::optional<FormSize> size;
    bool printButton = true;
};

struct PdfDocument {
    std::string file;
    std::string title;
    std::string subject;
};

class LayoutEngine {
  public:
    virtual ~LayoutEngine() = default;
    virtual void print(const LayoutRun& run) = 0;
    virtual void preview(const LayoutRun& run, const PreviewWindow& window) = 0;
    virtual void writePdf(const LayoutRun& run, const PdfDocument& document) = 0;
};

}  // namespace portiva
