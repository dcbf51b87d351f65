/*
 * Hooks a double-click on a line edit to the record source's expression editor through an event
 * filter. The filter is a child of the edit, so it is deleted with it and its reference to the
 * edit needs no separate care.
 */
#include "expression_field.h"

#include <QEvent>
#include <QLineEdit>

#include "designer/source/data_connect.h"

namespace plenvo {
namespace {

class ExpressionEditing : public QObject {
  public:
    ExpressionEditing(QLineEdit& edit, TDataConnect& source)
        : QObject(&edit), edit_(edit), source_(source) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &edit_ && event->type() == QEvent::MouseButtonDblClick) {
            edit_.setText(source_.EditExpr(edit_.text()));
            // Consumes the event, so the edit does not also select the word under the mouse.
            return true;
        }
        return false;
    }

  private:
    QLineEdit& edit_;
    TDataConnect& source_;
};

}  // namespace

void attachExpressionEditing(QLineEdit& edit, TDataConnect& source) {
    edit.installEventFilter(new ExpressionEditing(edit, source));
}

}  // namespace plenvo
