// `WinTitle`: the title line of a form, in 18-point type.
//
// A right click with Ctrl held shows which module runs: of the chain of running program levels
// (the program, the transfer modules it loaded, then the form and this label), the last level
// from 2 to 10 that has two more levels after it; its file name and, when the file exists, its
// date, as "Modul: <file> [yyyymmdd]" in the status window, without waiting. GUI thread only.
#pragma once

#include <QLabel>
#include <functional>
#include <string>
#include <vector>

namespace portiva {

struct FormContext;

// The message for a chain of program levels (level 1 first); empty when no level qualifies.
std::string moduleMessage(const std::vector<std::string>& levels);

// The levels of this process: its program file, then the shared objects loaded from the
// installation's program and base folders, then the form and the label.
std::vector<std::string> runningLevels(const FormContext& context);

class WinTitle : public QLabel {
    Q_OBJECT

  public:
    explicit WinTitle(FormContext& context, QWidget* parent = nullptr);
    // The chain of levels; a test puts its own in.
    void setLevels(std::function<std::vector<std::string>()> levels) {
        levels_ = std::move(levels);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    FormContext& context_;
    std::function<std::vector<std::string>()> levels_;
};

}  // namespace portiva
