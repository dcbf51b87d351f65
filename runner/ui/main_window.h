// The runner's main window "PORTIVA": 499 x 330 pixels, fixed (minimum = maximum), centred,
// closable, not always on top, with the icon and background picture ZV02.ICO of the program
// folders when present, and the output lines of the UI port in a list (`lstOutput`).
//
// Closing the window, minimising and restoring it are handed to the callbacks the program
// sets (the shutdown and the application object's system commands); a close that the
// callback refuses is ignored. A widget of the GUI thread.
#pragma once

#include <QListWidget>
#include <QMainWindow>
#include <QPixmap>
#include <functional>

namespace portiva {

struct MainWindowOptions {
    QString iconFile;            // empty: none
    bool minimized = false;      // [AutoTrx] Minimized = "1": starts minimised, no background
    bool allowMaximize = false;  // the screen is at most 800 x 600
};

class PortivaMainWindow : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr int kWidth = 499, kHeight = 330;

    explicit PortivaMainWindow(const MainWindowOptions& options, QWidget* parent = nullptr);

    // Icon, background, maximise button and start state, also after construction.
    void applyOptions(const MainWindowOptions& options);
    void appendLine(const QString& text);
    QListWidget* output() const { return output_; }
    // Shows the window as the options say (normal and centred, or minimised and lowered).
    void showAsConfigured();

    // Called on a close request; true lets the window close.
    std::function<bool()> onClose;
    // Called when the window is minimised (true) or restored (false).
    std::function<void(bool)> onMinimize;
    // Called when the window gets (true) or loses (false) the focus.
    std::function<void(bool)> onFocus;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    MainWindowOptions options_;
    QPixmap background_;
    QListWidget* output_;
};

}  // namespace portiva
