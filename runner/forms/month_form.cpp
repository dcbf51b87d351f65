/*
 * Lets the user pick a day from a calendar in a modal dialog. `MonthForm` takes its look, limits
 * and start day from the options; Enter or a double click on a day and a double click on the today
 * line all end in `store`, while closing it otherwise leaves `chosen_` empty. `cCalendar` is the
 * plainer form, where a day counts only once OK is pressed. `dateOfValue` turns a table value into
 * the `QDate` the calendar needs.
 */
#include "runner/forms/month_form.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "runner/util/calendar.h"

namespace portiva {

namespace {

constexpr int kCalendarHeight = 170;
// The height of the whole dialog with the today line, not of the line, which gets 187 - 170 = 17
// pixels.
constexpr int kTodayHeight = 187;
constexpr int kWidth = 230;

}  // namespace

// Yields an invalid `QDate` for empty dates and for values of other types, so callers must test
// `isValid()`. A date with time loses its time.
QDate dateOfValue(const xbase::Value& value) {
    if (value.type() == xbase::ValueType::Date) {
        return value.julianDay() == kEmptyDate ? QDate() : QDate::fromJulianDay(value.julianDay());
    }
    if (value.type() == xbase::ValueType::DateTime) {
        const JulianDay d = dateOf(value.dateTimeMs());
        return value.dateTimeMs() == kEmptyDateTime ? QDate() : QDate::fromJulianDay(d);
    }
    return {};
}

MonthForm::MonthForm(const MonthOptions& options, TodayClock today, QWidget* parent)
    : QDialog(parent), calendar_(new QCalendarWidget(this)) {
    setObjectName(QStringLiteral("MonthForm"));
    setWindowTitle(options.caption);
    setModal(true);
    // Asked once and kept, so the line's text and the day it stores agree even if midnight passes
    // meanwhile.
    today_ = today ? today() : QDate::currentDate();
    calendar_->setObjectName(QStringLiteral("oMonth"));
    calendar_->setLocale(QLocale(QLocale::German, QLocale::Germany));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(options.showweeknumbers ? QCalendarWidget::ISOWeekNumbers
                                                               : QCalendarWidget::NoVerticalHeader);
    QFont small = calendar_->font();
    small.setPixelSize(10);
    calendar_->setFont(small);
    // An invalid limit means none and leaves Qt's own. The limits come before the selection, which
    // the calendar then holds within them.
    if (options.mindate.isValid()) calendar_->setMinimumDate(options.mindate);
    if (options.maxdate.isValid()) calendar_->setMaximumDate(options.maxdate);
    calendar_->setGeometry(0, 0, kWidth, kCalendarHeight);

    const QDate date = dateOfValue(options.date);
    // A given date wins over `starttoday`. With neither, the calendar keeps Qt's default, the
    // system's current day.
    if (date.isValid()) {
        calendar_->setSelectedDate(date);
        calendar_->setCurrentPage(date.year(), date.month());
    } else if (options.starttoday) {
        const QDate first(today_.year(), today_.month(), 1);
        calendar_->setSelectedDate(first);
        calendar_->setCurrentPage(first.year(), first.month());
    }
    if (options.showtoday) {
        todayLine_ = new QLabel(
            QStringLiteral("Heute: ") + today_.toString(QStringLiteral("dd.MM.yyyy")), this);
        todayLine_->setObjectName(QStringLiteral("lblToday"));
        todayLine_->setFont(small);
        todayLine_->setGeometry(4, kCalendarHeight, kWidth - 8, kTodayHeight - kCalendarHeight);
        // Lets the double click pass through the label to the dialog, whose handler does the work.
        todayLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setFixedSize(kWidth, options.showtoday ? kTodayHeight : kCalendarHeight);
    // Enter and a double click on a day.
    connect(calendar_, &QCalendarWidget::activated, this, &MonthForm::store);
}

void MonthForm::mouseDoubleClickEvent(QMouseEvent* event) {
    // Without the today line there is nothing to hit, and the base class gets the event.
    if (todayLine_ && event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
        event->position().y() >= kCalendarHeight) {
        // Taking the day back from the calendar keeps it within the limits: with a maximum of 28
        // February and today 3 March, 28 February is stored.
        calendar_->setSelectedDate(today_);
        store(calendar_->selectedDate());
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

void MonthForm::store(QDate date) {
    // Set before `accept`, which ends the dialog and lets the caller read the result.
    chosen_ = date;
    accept();
}

cCalendar::cCalendar(QWidget* parent) : QDialog(parent), calendar_(new QCalendarWidget(this)) {
    setObjectName(QStringLiteral("cCalendar"));
    setModal(true);
    calendar_->setObjectName(QStringLiteral("oCalendar"));
    calendar_->setLocale(QLocale(QLocale::German, QLocale::Germany));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("cmdOk"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Clicks in the calendar only move the selection; it is taken over here, so "Abbrechen"
        // leaves `picked_` untouched.
        picked_ = calendar_->selectedDate();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calendar_);
    layout->addWidget(buttons);
}

}  // namespace portiva
