// The designer's message port: how operations tell the user something or ask a question.
//
// Designer operations answer with booleans; what the user must see goes through this port. The
// program uses the Qt implementation (modal message boxes, designer/ui); tests use
// `RecordingMessagePort`, which keeps every message and answers from a script. Single-threaded.
#pragma once

#include <QString>
#include <QVector>
#include <deque>

namespace plenvo {

class MessagePort {
  public:
    enum class Icon { Error, Warning, Information, Question };
    // Buttons as bit set; the answer is one of them.
    enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };

    virtual ~MessagePort() = default;

    // Shows a modal message with the given buttons and returns the button chosen.
    virtual Button show(Icon icon, const QString& text, int buttons) = 0;

    void error(const QString& text) { show(Icon::Error, text, Ok); }
    void warning(const QString& text) { show(Icon::Warning, text, Ok); }
};

// Records messages for tests. Answers come from `answers` in order; when none is left, the first
// button offered (in the order Ok, Yes, No, Cancel) is taken.
class RecordingMessagePort : public MessagePort {
  public:
    struct Message {
        Icon icon;
        QString text;
        int buttons;
    };

    Button show(Icon icon, const QString& text, int buttons) override {
        messages.push_back({icon, text, buttons});
        if (!answers.empty()) {
            const Button b = answers.front();
            answers.pop_front();
            return b;
        }
        for (Button b : {Ok, Yes, No, Cancel}) {
            if (buttons & b) return b;
        }
        return Ok;
    }

    QVector<Message> messages;
    std::deque<Button> answers;
};

}  // namespace plenvo
