// `_Navigator` and its buttons `_cmdtop`, `_cmdprevious`, `_cmdnext`, `_cmdbottom`: picture-only
// buttons ("Top.Bmp", "Previous.Bmp", "Next.Bmp", "Bottom.Bmp") that move the record pointer of
// the parent's grid `datagrid` (or the grid given to `setGrid`) to the first, previous, next or
// last record of its order, and let the grid show it. Previous on the first record and next on
// the last stay there. Errors go to the global handler.
#pragma once

#include <QPointer>
#include <QToolButton>
#include <QWidget>

namespace portiva {

struct FormContext;
class basegrid;

enum class NavigatorMove { Top, Previous, Next, Bottom };

class NavigatorButton : public QToolButton {
    Q_OBJECT

  public:
    NavigatorButton(FormContext& context, QWidget* parent, NavigatorMove move);

    void setGrid(basegrid* grid) { grid_ = grid; }
    NavigatorMove move() const { return move_; }
    // Moves the grid's record pointer.
    void go();

  private:
    basegrid* target() const;

    FormContext& context_;
    NavigatorMove move_;
    QPointer<basegrid> grid_;
};

// `_cmdtop`, `_cmdprevious`, `_cmdnext`, `_cmdbottom`, one class each for form files and Designer.
#define PORTIVA_NAVIGATOR_BUTTON(Name, Move)                           \
    class Name : public NavigatorButton {                              \
        Q_OBJECT                                                       \
      public:                                                          \
        explicit Name(FormContext& context, QWidget* parent = nullptr) \
            : NavigatorButton(context, parent, NavigatorMove::Move) {} \
    };
PORTIVA_NAVIGATOR_BUTTON(_cmdtop, Top)
PORTIVA_NAVIGATOR_BUTTON(_cmdprevious, Previous)
PORTIVA_NAVIGATOR_BUTTON(_cmdnext, Next)
PORTIVA_NAVIGATOR_BUTTON(_cmdbottom, Bottom)
#undef PORTIVA_NAVIGATOR_BUTTON

// The four buttons side by side in the order first, previous, next, last.
class _Navigator : public QWidget {
    Q_OBJECT

  public:
    _Navigator(FormContext& context, QWidget* parent = nullptr);

    void setGrid(basegrid* grid);
    NavigatorButton* button(NavigatorMove move) const;

  private:
    NavigatorButton* buttons_[4];
};

}  // namespace portiva
