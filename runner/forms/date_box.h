// `DateBox`: a date entry box with a month calendar on request.
//
// The entry mask is day, month and year with points between: four digits for the year, or two
// when the box's century setting is off (or follows the process-wide setting and that is off).
// The box has a data source (what the form binds it to): when the box is left, its date is
// written there. A form file binds it to a table field with `controlsource` ("field" of the
// current work area or "alias.field"): the box shows the field of the current record when it
// is shown and writes into it; a field that does not exist fails the form's binding check
// (bound_control.h), and errors reading or writing the field go to the global handler. Alt+Down, F4
// or a double click open the calendar: when the box is empty but its source holds a date (the user
// cleared the box), nothing happens. Otherwise the calendar shows the source's date, or the box's
// own date when that lies within `mindate` and `maxdate`; its choice becomes the box's value. While
// the calendar is open the main window cannot be closed. A value given to the box that is a
// date-time is cut to its date; anything that is not a date clears the box. GUI thread only.
#pragma once

#include <QDate>
#include <QLineEdit>
#include <functional>
#include <optional>

#include "runner/forms/bound_control.h"
#include "runner/forms/month_form.h"
#include "xbase/expr/value.h"

namespace xbase {
class WorkArea;
}

namespace portiva {

struct FormContext;

class DateBox : public QLineEdit, public BoundControl {
    Q_OBJECT
    Q_PROPERTY(QString caption MEMBER caption)
    Q_PROPERTY(QDate mindate MEMBER mindate)
    Q_PROPERTY(QDate maxdate MEMBER maxdate)
    Q_PROPERTY(bool showtoday MEMBER showtoday)
    Q_PROPERTY(bool showweeknumbers MEMBER showweeknumbers)
    Q_PROPERTY(bool starttoday MEMBER starttoday)
    Q_PROPERTY(int century READ century WRITE setCentury)
    Q_PROPERTY(QString controlsource READ controlSource WRITE setControlSource)

  public:
    enum Century { Off = 0, On = 1, Global = 2 };

    explicit DateBox(FormContext& context, QWidget* parent = nullptr);

    QString caption;
    QDate mindate, maxdate;
    bool showtoday = true;
    bool showweeknumbers = true;
    bool starttoday = false;
    bool popupopen() const { return popupopen_; }

    int century() const { return century_; }
    void setCentury(int setting);

    // The data source: read gives its value, write takes the box's date.
    struct Source {
        std::function<xbase::Value()> read;
        std::function<void(const xbase::Value&)> write;
    };
    // Binds the box and shows the source's value.
    void setSource(Source source);
    // Binds the box to a table field by name (empty: no binding).
    QString controlSource() const { return controlsource_; }
    void setControlSource(const QString& name);
    std::optional<xbase::Error> bindingError() const override;

    // The box's date (null when empty or not a date) and the value shown.
    QDate date() const;
    void setValue(const xbase::Value& value);
    void setDate(QDate date);

    // The calendar window: by default `MonthForm`, modal; a test puts its own in.
    using Calendar = std::function<std::optional<QDate>(const MonthOptions&)>;
    void setCalendar(Calendar calendar) { calendar_ = std::move(calendar); }
    // What Alt+Down, F4 and the double click do.
    void openCalendar();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    bool fourDigitYear() const;
    QDate sourceDate() const;
    void writeBack();
    // A step on the bound field under `method`; its error goes to the global handler.
    void fieldStep(const char* method,
                   const std::function<void(xbase::WorkArea&, const std::string&)>& step);

    const FormContext* context_;
    int century_ = Global;
    Source source_;
    QString controlsource_;
    Calendar calendar_;
    bool popupopen_ = false;
};

}  // namespace portiva
