// The answer boxes `cAnswer2Bx` to `cAnswer5Bx`: a modal question with two to five labelled
// buttons, answering the number of the button pressed (1..n) or 0 for Escape and the close
// button.
//
// `answerBoxLayout` holds the rules of size and type: 120 pixels high, 400 wide for two or
// three buttons, 525 for four, 600 for five; the message in 12-point type, 11 above 100
// characters, 10 above 130; the buttons in 10-point type, in the two-button box 11 unless a
// caption is longer than 13 characters. The dialog is always on top, centred, movable, of fixed
// size, without minimise and maximise buttons and, unless asked for, without a close button.
// Every control has its object name (`lblMessage`, `cmdAnswer1` ...). Widgets of the GUI thread.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

namespace portiva {

struct AnswerBoxLayout {
    int width = 400;
    int height = 120;
    int messagePoints = 12;
    int buttonPoints = 10;
};

AnswerBoxLayout answerBoxLayout(const std::string& message,
                                const std::vector<std::string>& captions);

class cAnswerBox : public QDialog {
    Q_OBJECT
  public:
    // Texts in Windows-1252; `defaultButton` 1..n (anything else: the first).
    cAnswerBox(const std::string& message, const std::string& title,
               const std::vector<std::string>& captions, int defaultButton, bool canClose,
               QWidget* parent = nullptr);

    // Shows the box modal; the number of the button pressed, 0 for Escape or close.
    int ask();
};

}  // namespace portiva
