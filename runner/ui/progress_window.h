// The progress bar window `ProgressBar`: without title bar, 360 x 120 pixels (150 with the
// information line), always on top, centred, not closable or movable, with a blue 3-pixel
// frame. A title line; a bar frame 302 pixels wide in which a blue bar grows from 0 to 300
// pixels; tick marks every 30 pixels, long ones at both ends and in the middle, with the labels
// "0%", "50%" and "100%" under them; optionally the information line at the bottom. The
// counting is `ProgressBarState`; the window only draws it. Widgets of the GUI thread.
#pragma once

#include <QWidget>
#include <optional>

#include "runner/core/progress_bar_state.h"

namespace portiva {

class ProgressBar : public QWidget {
    Q_OBJECT
  public:
    ProgressBar(const QString& title, const std::optional<QString>& information,
                QWidget* parent = nullptr);

    void setState(const ProgressBarState& state) { state_ = state; }
    void setTitle(const QString& title);
    void setInformation(const QString& text);
    // Redraws the bar area only.
    void redrawBar();
    int barWidth() const { return state_.width; }
    bool hasInformationLine() const { return information_.has_value(); }
    QString information() const { return information_.value_or(QString()); }
    QString title() const { return title_; }

    static constexpr int kFrameLeft = 29, kFrameTop = 40, kFrameWidth = 302, kFrameHeight = 22;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QString title_;
    std::optional<QString> information_;
    ProgressBarState state_;
};

}  // namespace portiva
