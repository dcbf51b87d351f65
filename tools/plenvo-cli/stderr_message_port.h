// The message port of the command-line tools: messages go to stderr as they come, and questions
// (the pause before a sheet) are answered with OK or Yes, so that nothing waits for a person.
// Warnings can be left out where they do not concern the job (rendering into a file never uses
// the printer a template stores).
#pragma once

#include <cstdio>

#include "designer/model/message_port.h"

namespace plenvo::cli {

class StderrMessagePort : public MessagePort {
  public:
    explicit StderrMessagePort(bool showWarnings = true) : showWarnings_(showWarnings) {}

    Button show(Icon icon, const QString& text, int buttons) override {
        const bool shown = icon != Icon::Question && (showWarnings_ || icon != Icon::Warning);
        if (shown) std::fprintf(stderr, "%s\n", qPrintable(text));
        return (buttons & Ok) ? Ok : (buttons & Yes) ? Yes : Cancel;
    }

  private:
    bool showWarnings_;
};

}  // namespace plenvo::cli
