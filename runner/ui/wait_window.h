// The wait window `cWaitForm`: borderless, without title bar, 500 x 70 pixels, always on top,
// centred, not closable, movable or sizable, with the busy mouse pointer; it swallows every key.
// On the left the animation `cWaitClock` (75 x 90 pixels, an animated GIF, MNG or APNG played
// with QMovie and repeated), on the right the message in bold 13-point type, centred in a
// 400-pixel-wide line. Widgets of the GUI thread.
#pragma once

#include <QLabel>
#include <QMovie>
#include <QWidget>
#include <memory>

namespace portiva {

class cWaitForm : public QWidget {
    Q_OBJECT
  public:
    // `animationFile` empty: no animation.
    cWaitForm(const QString& message, const QString& animationFile, QWidget* parent = nullptr);
    ~cWaitForm() override;

    // Pauses the animation, changes the message and resumes.
    void setMessage(const QString& message);
    QString message() const { return text_->text(); }
    QMovie* movie() const { return movie_.get(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QLabel* clock_;
    QLabel* text_;
    std::unique_ptr<QMovie> movie_;
};

}  // namespace portiva
