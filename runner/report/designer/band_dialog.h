// The properties of one band ("Bereich"): its height in millimetres, whether it keeps that
// height (constant height), for a group header the room below which the group starts on a new
// page, and for the title and the summary whether they stand on a page of their own.
#pragma once

#include <QDialog>
#include <optional>

#include "runner/report/layout_model.h"

class QCheckBox;
class QDoubleSpinBox;

namespace portiva::report::designer {

class BandDialog : public QDialog {
    Q_OBJECT
  public:
    BandDialog(const Band& band, const QString& name, QWidget* parent = nullptr);

    Band band() const;

    static std::optional<Band> edit(const Band& band, const QString& name, QWidget* parent);

  private:
    Band original_;
    QDoubleSpinBox* height_;
    QCheckBox* constant_;
    QDoubleSpinBox* less_ = nullptr;
    QCheckBox* newPage_ = nullptr;
};

}  // namespace portiva::report::designer
