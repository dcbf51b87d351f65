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

// One class per button of the rows, named as forms and form files know them.
class cCmdBut81 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut81(FormContext& context, QWidget* parent = nullptr)
        : RowButton(8, 1, context, parent) {}
};

class cCmdBut82 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut82(FormContext& context, QWidget* parent = nullptr)
        : RowButton(8, 2, context, parent) {}
};

class cCmdBut83 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut83(FormContext& context, QWidget* parent = nullptr)
        : RowButton(8, 3, context, parent) {}
};

class cCmdBut84 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut84(FormContext& context, QWidget* parent = nullptr)
        : RowButton(8, 4, context, parent) {}
};

class cCmdBut85 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut85(FormContext& context, QWidget* parent = nullptr)
        : RowButton(8, 5, context, parent) {}
};

class cCmdBut86 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut86(FormContext& context, QWidget* parent = nullptr)
        : RowButton(8, 6, context, parent) {}
};

class cCmdBut87 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut87(FormContext& context, QWidget* parent = nullptr)
        : RowButton(8, 7, context, parent) {}
};

class cCmdBut88 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut88(FormContext& context, QWidget* parent = nullptr)
        : RowButton(8, 8, context, parent) {}
};

class cCmdBut71 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut71(FormContext& context, QWidget* parent = nullptr)
        : RowButton(7, 1, context, parent) {}
};

class cCmdBut72 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut72(FormContext& context, QWidget* parent = nullptr)
        : RowButton(7, 2, context, parent) {}
};

class cCmdBut73 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut73(FormContext& context, QWidget* parent = nullptr)
        : RowButton(7, 3, context, parent) {}
};

class cCmdBut74 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut74(FormContext& context, QWidget* parent = nullptr)
        : RowButton(7, 4, context, parent) {}
};

class cCmdBut75 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut75(FormContext& context, QWidget* parent = nullptr)
        : RowButton(7, 5, context, parent) {}
};

class cCmdBut76 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut76(FormContext& context, QWidget* parent = nullptr)
        : RowButton(7, 6, context, parent) {}
};

class cCmdBut77 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut77(FormContext& context, QWidget* parent = nullptr)
        : RowButton(7, 7, context, parent) {}
};

class cCmdBut61 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut61(FormContext& context, QWidget* parent = nullptr)
        : RowButton(6, 1, context, parent) {}
};

class cCmdBut62 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut62(FormContext& context, QWidget* parent = nullptr)
        : RowButton(6, 2, context, parent) {}
};

class cCmdBut63 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut63(FormContext& context, QWidget* parent = nullptr)
        : RowButton(6, 3, context, parent) {}
};

class cCmdBut64 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut64(FormContext& context, QWidget* parent = nullptr)
        : RowButton(6, 4, context, parent) {}
};

class cCmdBut65 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut65(FormContext& context, QWidget* parent = nullptr)
        : RowButton(6, 5, context, parent) {}
};

class cCmdBut66 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut66(FormContext& context, QWidget* parent = nullptr)
        : RowButton(6, 6, context, parent) {}
};

class cCmdBut51 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut51(FormContext& context, QWidget* parent = nullptr)
        : RowButton(5, 1, context, parent) {}
};

class cCmdBut52 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut52(FormContext& context, QWidget* parent = nullptr)
        : RowButton(5, 2, context, parent) {}
};

class cCmdBut53 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut53(FormContext& context, QWidget* parent = nullptr)
        : RowButton(5, 3, context, parent) {}
};

class cCmdBut54 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut54(FormContext& context, QWidget* parent = nullptr)
        : RowButton(5, 4, context, parent) {}
};

class cCmdBut55 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut55(FormContext& context, QWidget* parent = nullptr)
        : RowButton(5, 5, context, parent) {}
};

class cCmdBut41 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut41(FormContext& context, QWidget* parent = nullptr)
        : RowButton(4, 1, context, parent) {}
};

class cCmdBut42 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut42(FormContext& context, QWidget* parent = nullptr)
        : RowButton(4, 2, context, parent) {}
};

class cCmdBut43 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut43(FormContext& context, QWidget* parent = nullptr)
        : RowButton(4, 3, context, parent) {}
};

class cCmdBut44 : public RowButton {
    Q_OBJECT
  public:
    explicit cCmdBut44(FormContext& context, QWidget* parent = nullptr)
        : RowButton(4, 4, context, parent) {}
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
