// `DatePicker`: the system's date-picker control bound to a table field by name.
//
// `date_column` names the field, as "field" of the current work area or "alias.field".
// Showing sets the control to the field's date of the current record (day 1 of the month
// first, so no impossible intermediate date arises); a change of the selection writes the
// selected date into that field of the current record and redraws the form. A field that does
// not exist fails the form's binding check (bound_control.h), so the form is not shown.
// GUI thread only.
#pragma once

#include <QDateEdit>

#include "runner/forms/bound_control.h"

namespace xbase {
class WorkArea;
}

namespace portiva {

struct FormContext;

class DatePicker : public QDateEdit, public BoundControl {
    Q_OBJECT
    Q_PROPERTY(QString date_column READ dateColumn WRITE setDateColumn)

  public:
    explicit DatePicker(FormContext& context, QWidget* parent = nullptr);

    QString dateColumn() const { return column_; }
    void setDateColumn(const QString& column) { column_ = column; }
    std::optional<xbase::Error> bindingError() const override;
    // Sets the control to the field's date.
    void readField();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // The work area and field of the binding; throws the engine's error.
    std::pair<xbase::WorkArea*, std::string> binding() const;
    void writeField(QDate date);

    FormContext& context_;
    QString column_;
    bool reading_ = false;
};

}  // namespace portiva
