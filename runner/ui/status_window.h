// The status ("wait") window of the UI port: a small frameless window, always on top, at the
// top right of the screen, showing one message until its time-out, a key press, or the next
// message. Widgets of the GUI thread.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace portiva {

class StatusWindow : public QWidget {
    Q_OBJECT
  public:
    explicit StatusWindow(QWidget* parent = nullptr);
    // `timeoutSeconds` 0: until cleared or replaced.
    void showMessage(const QString& text, double timeoutSeconds);
    QString text() const { return label_->text(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* label_;
    QTimer timer_;
};

}  // namespace portiva
