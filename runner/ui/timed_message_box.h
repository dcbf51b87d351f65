// A message box of the platform's box types (buttons + icon + default button) that closes
// itself after a time-out, answering `answer::kTimeOut` then. Widgets of the GUI thread.
#pragma once

#include <QMessageBox>
#include <memory>
#include <string>

namespace portiva {

// The box for a type, not shown yet; the answer of each of its buttons is kept as the button's
// property "answer".
std::unique_ptr<QMessageBox> makeMessageBox(const std::string& text, int type,
                                            const std::string& title, QWidget* parent = nullptr);

// Shows the box modal; `timeoutMs` 0 waits for the user.
int askMessageBox(QMessageBox& box, int timeoutMs);

}  // namespace portiva
