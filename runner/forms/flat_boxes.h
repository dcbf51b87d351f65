// The flat display and entry boxes: `DispBox`, `tbflat`, `tbsflat`, `dTextBox` (text boxes)
// and `cbflat`, `cbsflat`, `dComboBox` (two-column combo boxes filled from an array).
//
// `DispBox`: read-only, disabled, no tab stop. `tbflat` / `tbsflat`: flat read-only boxes in
// 10- and 9-point type. `dTextBox`: a flat entry box. `cbflat`: flat, read-only and disabled,
// its value the first column of the chosen row; `cbsflat` the same enabled, as a drop-down
// list in 9-point type. `dComboBox`: a flat drop-down combo with a three-character entry whose
// text is selected on entry; its value is trimmed. GUI thread only.
#pragma once

#include <QLineEdit>

#include "runner/forms/code_boxes.h"

namespace portiva {

struct FormContext;

class DispBox : public QLineEdit {
    Q_OBJECT
  public:
    explicit DispBox(FormContext& context, QWidget* parent = nullptr);
};

class tbflat : public QLineEdit {
    Q_OBJECT
  public:
    explicit tbflat(FormContext& context, QWidget* parent = nullptr, int pointSize = 10);
};

class tbsflat : public tbflat {
    Q_OBJECT
  public:
    explicit tbsflat(FormContext& context, QWidget* parent = nullptr);
};

class dTextBox : public QLineEdit {
    Q_OBJECT
  public:
    explicit dTextBox(FormContext& context, QWidget* parent = nullptr);
};

class cbflat : public CodeListBox {
    Q_OBJECT
  public:
    explicit cbflat(FormContext& context, QWidget* parent = nullptr);
};

class cbsflat : public CodeListBox {
    Q_OBJECT
  public:
    explicit cbsflat(FormContext& context, QWidget* parent = nullptr);
};

class dComboBox : public CodeListBox {
    Q_OBJECT
  public:
    explicit dComboBox(FormContext& context, QWidget* parent = nullptr);
    // The entry, blanks trimmed.
    std::string value() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace portiva
