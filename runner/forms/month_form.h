// `MonthForm`: the month calendar window of `DateBox`, and `cCalendar`, the plain date-pick
// window with OK and Cancel.
//
// `MonthForm` is created with a title, a date, the limits and three display flags. A date-time
// is cut to its date; anything that is not a date counts as empty. Without a date and with
// `starttoday` it shows today's month (day 1 of that month, so no impossible intermediate date
// arises); with a date it shows and selects that date. Empty limits mean no limit. With
// `showtoday` a today line runs along the bottom and the window is 187 pixels high instead of
// 170. Enter or a double click on a day stores the selected date and closes the window; a
// double click with the left button and no shift keys on the today line stores today; Escape
// closes without storing. Today comes from the given clock so that tests choose it.
// GUI thread only.
#pragma once

#include <QDate>
#include <QDialog>
#include <functional>
#include <optional>

#include "xbase/expr/value.h"

class QCalendarWidget;
class QLabel;

namespace portiva {

struct MonthOptions {
    QString caption;
    xbase::Value date;       // the date to show
    QDate mindate, maxdate;  // null: no limit
    bool showtoday = true;
    bool showweeknumbers = true;
    bool starttoday = false;
};

using TodayClock = std::function<QDate()>;

// The date of a value: a date, a date-time cut to its date, anything else null.
QDate dateOfValue(const xbase::Value& value);

class MonthForm : public QDialog {
    Q_OBJECT

  public:
    explicit MonthForm(const MonthOptions& options, TodayClock today = {},
                       QWidget* parent = nullptr);

    // The stored date; nothing when the window closed without storing.
    std::optional<QDate> chosen() const { return chosen_; }
    QCalendarWidget* calendar() const { return calendar_; }
    QLabel* todayLine() const { return todayLine_; }

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void store(QDate date);

    QCalendarWidget* calendar_;
    QLabel* todayLine_ = nullptr;
    QDate today_;
    std::optional<QDate> chosen_;
};

// A date-pick control with an OK and a Cancel button; both close the window, OK keeps the
// date picked.
class cCalendar : public QDialog {
    Q_OBJECT

  public:
    explicit cCalendar(QWidget* parent = nullptr);
    QCalendarWidget* calendar() const { return calendar_; }
    // The picked date after OK; null after Cancel.
    QDate date() const { return result() == Accepted ? picked_ : QDate(); }

  private:
    QCalendarWidget* calendar_;
    QDate picked_;
};

}  // namespace portiva
