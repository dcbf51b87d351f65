// The page setup of a layout ("Seite einrichten"): paper, orientation, left margin, print area,
// and the columns (count, width, spacing, print order) that label layouts use.
//
// The dialog edits a `PageChoices` in millimetres and gives it back in FRU. OK refuses columns
// that do not fit across the chosen paper (the dialog stays open with a message); a column
// width of 0 means "the printable width shared out", which always fits.
#pragma once

#include <QDialog>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

#include "runner/report/layout_model.h"

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace portiva::report::designer {

struct PageChoices {
    int paperSize = 9;  // Windows paper number: 1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5
    bool landscape = false;
    double leftMarginFru = 0;
    bool wholePage = false;
    int columns = 1;
    double columnWidthFru = 0;
    double columnSpacingFru = 0;
    bool acrossFirst = false;
    bool operator==(const PageChoices&) const = default;
};

struct Paper {
    int number;
    QString name;
    QSizeF mm;  // portrait
};
const std::vector<Paper>& papers();
// The paper's width and height in FRU as oriented; A4 for an unknown number.
QSizeF paperSizeFru(int paperSize, bool landscape);
// Why the columns do not fit, or nullopt.
std::optional<QString> pageSetupProblem(const PageChoices& setup);

// The dialog's view of the layout's page set-up, and the set-up with the dialog's choices
// (paper and orientation go into the printer settings text; a paper length and width given
// there are replaced by the chosen paper's).
PageChoices pageChoices(const PageSetup& page);
PageSetup withChoices(PageSetup page, const PageChoices& choices);

class PageSetupDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PageSetupDialog(QWidget* parent = nullptr);

    void setSetup(const PageChoices& setup);
    PageChoices setup() const;
    QString problemText() const;

    static std::optional<PageChoices> edit(const PageChoices& setup, QWidget* parent);

  public slots:
    void accept() override;

  private:
    QDoubleSpinBox* mmBox(const QString& name);

    QComboBox* paper_;
    QButtonGroup* orientation_;
    QDoubleSpinBox* margin_;
    QButtonGroup* area_;
    QSpinBox* columns_;
    QDoubleSpinBox* width_;
    QDoubleSpinBox* spacing_;
    QButtonGroup* order_;
    QLabel* problem_;
    PageChoices original_;
};

}  // namespace portiva::report::designer
