// The graphic element placeholder dialog `TEdit_Graph` (caption "Graphic-Element").
//
// Graphic elements are not available in this version: the dialog only says so, and its open
// function returns false whichever button closes it, so nothing is ever inserted or changed.
// Created once and reused. GUI thread only.
#pragma once

#include <QDialog>

class QHBoxLayout;

namespace plenvo {

class TEdit_Graph : public QDialog {
    Q_OBJECT
  public:
    explicit TEdit_Graph(QWidget* parent = nullptr);
    bool ExecGraphicDialog(bool isNew);

  private:
    bool isNew_ = false;
};

// The "OK" and "Abbrechen" buttons of the placeholder dialogs, both closing `dialog`.
QHBoxLayout* placeholderButtons(QDialog& dialog);

}  // namespace plenvo
