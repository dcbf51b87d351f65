// The command buttons of the forms: `cCmdBut`, the button group `cCmdGrp`, and the buttons of
// the button rows `cCmdBut81` … `cCmdBut44`.
//
// `cCmdBut` is 95 x 27 pixels in 10-point type; its action (`setAction`) runs guarded, an
// error going to `OnError` of the application object. `cCmdGrp` does the same for the action
// of its buttons (called with the button's number from 1). A row button is button k of a row
// of N across a 775-pixel bar: its left edge is first + (k − 1) × step and its width fixed:
//
//   N  width  first  step          N  width  first  step
//   8     85     12    95          5    135     20   150
//   7     95     12   108          4    170     22   186
//   6    110     20   125
//
// The place is applied when the button is shown, after a form file has set its geometry; the
// top edge stays where the form put it. GUI thread only.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;

namespace portiva {

struct FormContext;

class cCmdBut : public QPushButton {
    Q_OBJECT

  public:
    explicit cCmdBut(FormContext& context, QWidget* parent = nullptr);
    void setAction(std::function<void()> action) { action_ = std::move(action); }

  private:
    FormContext& context_;
    std::function<void()> action_;
};

struct RowPlace {
    int width, left;
};
// The place of button k in a row of N; nothing outside the table.
std::optional<RowPlace> rowPlace(int n, int k);

class RowButton : public cCmdBut {
    Q_OBJECT

  public:
    RowButton(int n, int k, FormContext& context, QWidget* parent = nullptr);
    void place();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    int n_, k_;
};

class cCmdGrp : public QWidget {
    Q_OBJECT

  public:
    explicit cCmdGrp(FormContext& context, QWidget* parent = nullptr);
    // Adds a button (numbered from 1 in order) and returns it.
    QPushButton* addButton(const QString& caption);
    void setAction(std::function<void(int)> action) { action_ = std::move(action); }

  private:
    FormContext& context_;
    QButtonGroup* group_;
    std::function<void(int)> action_;
};

}  // namespace portiva
