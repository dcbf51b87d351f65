/*
 * Appends an entry to one ordered list for each port call and answers both kinds of box from one
 * shared queue of integers. The methods go through record(), which sets kind and text; those with
 * more details fill them in through the reference it returns. A test queues its answers before the
 * code under test asks, then reads the entries back by kind or as a whole.
 */
#include "runner/util/recording_user_interface.h"

namespace portiva {

// The reference points into the vector and the next record() may move the elements, so a caller
// must finish filling the entry first.
RecordingUserInterface::Call& RecordingUserInterface::record(const std::string& kind,
                                                             const std::string& text) {
    calls_.push_back(Call{});
    calls_.back().kind = kind;
    calls_.back().text = text;
    return calls_.back();
}

void RecordingUserInterface::statusMessage(const std::string& text, double timeoutSeconds) {
    Call& c = record("status", text);
    c.timeout = timeoutSeconds;
}

void RecordingUserInterface::clearStatus() {
    record("clear", {});
}

// Answers leave in the order they were queued, whichever kind of box asks, and are not checked
// against the box's buttons.
int RecordingUserInterface::nextAnswer(int fallback) {
    if (answers_.empty()) return fallback;
    const int a = answers_.front();
    answers_.pop_front();
    return a;
}

int RecordingUserInterface::messageBox(const std::string& text, int type, const std::string& title,
                                       int timeoutMs) {
    Call& c = record("message", text);
    c.title = title;
    c.type = type;
    c.timeout = timeoutMs;
    return nextAnswer(timeoutMs > 0 ? answer::kTimeOut : answer::kOk);
}

int RecordingUserInterface::answerBox(const std::string& message, const std::string& title,
                                      const std::vector<std::string>& captions, int defaultButton,
                                      bool canClose) {
    Call& c = record("answer", message);
    c.title = title;
    c.type = defaultButton;
    c.captions = captions;
    c.canClose = canClose;
    // Without a positive default button the box answers 1.
    return nextAnswer(defaultButton > 0 ? defaultButton : 1);
}

void RecordingUserInterface::writeLine(const std::string& text) {
    record("line", text);
}

void RecordingUserInterface::processEvents() {
    record("events", {});
}

bool RecordingUserInterface::openUrl(const std::string& url) {
    record("url", url);
    return !refuseUrls;
}

std::vector<std::string> RecordingUserInterface::texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const Call& c : calls_) {
        if (c.kind == kind) out.push_back(c.text);
    }
    return out;
}

}  // namespace portiva
