/*
 * Sets up the flat boxes almost wholly in their constructors, on top of Qt's line edit or
 * `CodeListBox`. The text boxes ignore the form context and take it only to share the constructor
 * form that `makeWidget` needs.
 */
#include "runner/forms/flat_boxes.h"

#include <QEvent>
#include <QTimer>

#include "runner/util/byte_text.h"

namespace portiva {

namespace {

void flatten(QWidget& w, int pointSize) {
    QFont f = w.font();
    f.setPointSize(pointSize);
    w.setFont(f);
}

}  // namespace

DispBox::DispBox(FormContext&, QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("DispBox"));
    setReadOnly(true);
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
}

tbflat::tbflat(FormContext&, QWidget* parent, int pointSize) : QLineEdit(parent) {
    setObjectName(QStringLiteral("tbflat"));
    setReadOnly(true);
    setFrame(false);
    flatten(*this, pointSize);
}

tbsflat::tbsflat(FormContext& context, QWidget* parent) : tbflat(context, parent, 9) {
    // Runs after the base constructor and so replaces the name "tbflat" set there.
    setObjectName(QStringLiteral("tbsflat"));
}

dTextBox::dTextBox(FormContext&, QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("dTextBox"));
    setFrame(false);
}

cbflat::cbflat(FormContext& context, QWidget* parent) : CodeListBox(context, parent, 40, 160, 0) {
    setObjectName(QStringLiteral("cbflat"));
    setFrame(false);
    setEnabled(false);
}

cbsflat::cbsflat(FormContext& context, QWidget* parent) : CodeListBox(context, parent, 40, 160, 0) {
    setObjectName(QStringLiteral("cbsflat"));
    setFrame(false);
    flatten(*this, 9);
}

dComboBox::dComboBox(FormContext& context, QWidget* parent)
    : CodeListBox(context, parent, 40, 160, 0) {
    setObjectName(QStringLiteral("dComboBox"));
    setFrame(false);
    // Must come before the `lineEdit()` calls, since a combo box has no line edit until it is
    // editable.
    setEditable(true);
    // Keeps Return from adding the typed text to the list as a new row.
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setMaxLength(3);
    lineEdit()->installEventFilter(this);
}

std::string dComboBox::value() const {
    return trim(code());
}

bool dComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == lineEdit()) {
        // Deferred until the current event is done, because a mouse click that brings the focus
        // would then place the cursor and undo the selection.
        QTimer::singleShot(0, lineEdit(), &QLineEdit::selectAll);
    }
    return CodeListBox::eventFilter(watched, event);
}

}  // namespace portiva
