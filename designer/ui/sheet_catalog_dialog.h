// The label-sheet catalogue of the page setup dialog (caption "Etikettenbogen wählen"): the
// built-in sheets (sheet_catalogue.h) in a list that a search field narrows (maker, product
// number, paper), and the sheets of a gLabels template file the user points at, which are put
// first. "Übernehmen" answers the chosen sheet; the page setup dialog fills its fields from it.
//
// Created once by the page setup dialog, its child. GUI thread only.
#pragma once

#include <QDialog>
#include <optional>

#include "sheet_catalogue.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace plenvo {

class MessagePort;

class TSheetCatalogDialog : public QDialog {
    Q_OBJECT
  public:
    TSheetCatalogDialog(MessagePort& messages, QWidget* parent = nullptr);

    // Shows the dialog; the sheet chosen, nothing when cancelled.
    std::optional<LabelSheet> choose();
    // Adds the sheets of a gLabels template file at the top of the list and selects the first;
    // false, with the reason shown, when the file holds none.
    bool importFile(const QString& path);
    // The sheets listed, in their order.
    const QVector<LabelSheet>& sheets() const { return sheets_; }

    QLineEdit* SearchEdit;
    QTreeWidget* SheetList;
    QPushButton* ImportBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

  private:
    void fillList();
    void filter(const QString& text);
    void askForFile();

    MessagePort& messages_;
    QVector<LabelSheet> sheets_;
};

}  // namespace plenvo
