// The code and description selection boxes: `cwFilterBox` (the code boxes of the filter
// panels), `codecombo` and `bezcombo` (filled from a code array), all on `CodeListBox`.
//
// `CodeListBox` is a combo box whose list shows two columns of the given widths; the box's
// value is the code of the chosen row. Rows come from a code array (`ArrayDat`, which loads
// the master table in a private table context) or are set directly.
//
// `cwFilterBox`: editable; a code of its length (3, or 2 for collections) of letters and
// digits, upper-cased, its contents selected on entry. F2, F3, F5 … F9, F11 and F12 without
// modifiers do nothing. It is bound to a process-wide filter input: choosing a row writes its
// code there, and on leaving a typed code is written too — the list's code when the typed one
// names it (blanks aside), else the typed text padded or cut to the box's length.
// `codecombo`: the code, 3 characters, upper-cased, the same function keys inert.
// `bezcombo`: description first, not a tab stop, up to 25 characters; while its list is closed
// only F4, Escape and Enter do anything. GUI thread only.
#pragma once

#include <QComboBox>
#include <string>
#include <vector>

#include "runner/merch/code_arrays.h"

namespace portiva {

struct FormContext;

class CodeListBox : public QComboBox {
    Q_OBJECT

  public:
    CodeListBox(FormContext& context, QWidget* parent, int firstWidth, int secondWidth,
                int codeColumn);

    // Rows of (first column, second column) as shown.
    void setRows(const std::vector<ArrayDat::Row>& rows);
    // The rows of a code array (codes first, or descriptions first with `byDescription`).
    void setRows(const ArrayDat& array, bool byDescription = false);
    // The code of the current row, or the typed text of an editable box.
    std::string code() const;
    // The row of that code (blanks aside), -1 when none.
    int rowOfCode(const std::string& code) const;
    void setCode(const std::string& code);

  protected:
    FormContext& context() const { return context_; }
    void showPopup() override;

  private:
    FormContext& context_;
    int firstWidth_, secondWidth_;
    int codeColumn_;
};

class cwFilterBox : public CodeListBox {
    Q_OBJECT

  public:
    explicit cwFilterBox(FormContext& context, QWidget* parent = nullptr, int length = 3);

    // The process-wide filter input this box writes; nullptr: none.
    void bind(std::string* input);
    int length() const { return length_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void writeBack();

    int length_;
    std::string* input_ = nullptr;
};

class codecombo : public CodeListBox {
    Q_OBJECT

  public:
    explicit codecombo(FormContext& context, QWidget* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class bezcombo : public CodeListBox {
    Q_OBJECT

  public:
    explicit bezcombo(FormContext& context, QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// F2, F3, F5 … F9, F11, F12 without modifiers: the keys the code boxes leave alone.
bool isInertFunctionKey(const QKeyEvent& event);

}  // namespace portiva
