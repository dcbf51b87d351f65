/*
 * Sends a reported error down one of three ways, chosen by `mode_`: a message box, a stored number
 * or one line of text. The mode starts as Off, so `SetErrShow` or `SetErrSave` must be called
 * before the other two ways apply. `ErrorHandler` may itself switch to Off, which changes where
 * the next report goes.
 */
#include "runner/core/error_handler.h"

#include <cstdio>

namespace portiva {

namespace {
constexpr int kShowTimeoutMs = 5000;
constexpr const char* kNotAvailable = "...";
}  // namespace

std::string errorHandlerMessage(const ErrorReport& r) {
    std::string text =
        "[" + std::to_string(r.number) + "] " + r.message + "\r\rMethod:    " + r.procedure;
    const bool lineKnown = r.line >= 1 && r.line <= 10000;
    // The marker "..." or a missing statement drops the line number as well, while an empty
    // statement keeps the number and adds no text.
    if (lineKnown && r.statement && *r.statement != kNotAvailable) {
        text += "\rLine:         " + std::to_string(r.line);
        if (!r.statement->empty()) text += "\r\r" + *r.statement;
    }
    return text;
}

void ErrorHandling::SetErrSave() {
    // Cleared so that a number found later comes from an error after this call.
    globals_.lasterror = 0;
    mode_ = Mode::Save;
}

bool ErrorHandling::report(const ErrorReport& error) {
    switch (mode_) {
        case Mode::Show:
            return ErrorHandler(error);
        case Mode::Save:
            ErrorSave(error);
            return true;
        case Mode::Off:
            break;
    }
    const std::string line =
        "[" + std::to_string(error.number) + "] " + error.message + " (" + error.procedure + ")";
    if (defaultSink_) {
        defaultSink_(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    return false;
}

bool ErrorHandling::ErrorHandler(const ErrorReport& error) {
    ui_.clearStatus();
    // Stored before the box opens, so the number is kept whatever the answer.
    globals_.lasterror = error.number;
    const int answer =
        ui_.messageBox(errorHandlerMessage(error), boxtype::kOkCancel + boxtype::kIconStop,
                       caption_, kShowTimeoutMs);
    if (answer == answer::kOk) return true;
    mode_ = Mode::Off;
    return false;
}

void ErrorHandling::ErrorSave(const ErrorReport& error) {
    globals_.lasterror = error.number;
}

void FunctionKeyMenuError(UserInterfacePort& ui) {
    // The umlaut is a single byte, FC, not UTF-8. The escapes end correctly because the following
    // "p" and "h" are not hex digits.
    ui.messageBox("Schwerer Fehler: Men\xFCpunkt kann nicht ausgef\xFChrt werden!",
                  boxtype::kOk + boxtype::kIconStop, "Taldor Cashpoint", kShowTimeoutMs);
}

void EventLog(const std::string&, double, const std::string&, double, double) {}

int ExMsgBox(const std::string&, int, const std::string&, int) {
    return 0;
}

}  // namespace portiva
