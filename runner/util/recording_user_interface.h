// A UI port for tests: records every call and answers boxes from a queue.
//
// Nothing is shown. A message box or answer box takes the next queued answer; with the queue
// empty a message box answers `answer::kTimeOut` when it has a time-out and `answer::kOk`
// otherwise, and an answer box its default button. One instance per test.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "runner/util/user_interface_port.h"

namespace portiva {

class RecordingUserInterface : public UserInterfacePort {
  public:
    struct Call {
        std::string kind;  // "status", "clear", "message", "answer", "line", "events", "url"
        std::string text;
        std::string title;
        int type = 0;        // message box type, or the default button of an answer box
        double timeout = 0;  // seconds (status) or milliseconds (message box)
        std::vector<std::string> captions;
        bool canClose = false;
    };

    void statusMessage(const std::string& text, double timeoutSeconds) override;
    void clearStatus() override;
    int messageBox(const std::string& text, int type, const std::string& title,
                   int timeoutMs) override;
    int answerBox(const std::string& message, const std::string& title,
                  const std::vector<std::string>& captions, int defaultButton,
                  bool canClose) override;
    void writeLine(const std::string& text) override;
    // Recorded as "events" and "url"; a URL is taken unless `refuseUrls` is set.
    void processEvents() override;
    bool openUrl(const std::string& url) override;
    bool refuseUrls = false;

    void queueAnswer(int answer) { answers_.push_back(answer); }
    const std::vector<Call>& calls() const { return calls_; }
    // The texts of the calls of one kind, in order.
    std::vector<std::string> texts(const std::string& kind) const;

  private:
    Call& record(const std::string& kind, const std::string& text);
    int nextAnswer(int fallback);

    std::vector<Call> calls_;
    std::deque<int> answers_;
};

}  // namespace portiva
