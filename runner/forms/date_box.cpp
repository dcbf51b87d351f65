/*
 * Keeps a date as masked text in a line edit and moves it between that text, a bound source and a
 * month calendar. The text is the only copy of the value: date() parses it anew on each call and
 * setDate formats into it. Leaving the box or choosing in the calendar ends in writeBack, which
 * hands the date to the source. A source is either a pair of functions from setSource or the pair
 * that setControlSource builds over a table field, whose accesses run through fieldStep and its
 * error guard.
 */
#include "runner/forms/date_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>

#include "runner/core/runner_context.h"
#include "runner/forms/control_errors.h"
#include "runner/forms/form_context.h"
#include "runner/util/calendar.h"
#include "xbase/session/session.h"

namespace portiva {

namespace {

// An invalid limit leaves that side open; both limits themselves count as inside.
bool within(QDate d, QDate min, QDate max) {
    return (!min.isValid() || d >= min) && (!max.isValid() || d <= max);
}

// Refuses closing the main window while a calendar is open.
class MainWindowCloseGuard : public QObject {
  public:
    // The filter sits on the application, so it sees the events of every window for as long as
    // this object lives.
    MainWindowCloseGuard() { qApp->installEventFilter(this); }
    ~MainWindowCloseGuard() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && qobject_cast<QMainWindow*>(watched)) {
            // Close events start out accepted, so swallowing one without ignore() would still let
            // the window close.
            event->ignore();
            return true;
        }
        return false;
    }
};

std::optional<QDate> runMonthForm(const MonthOptions& options, QWidget* over) {
    MonthForm form(options, {}, over);
    form.exec();
    return form.chosen();
}

}  // namespace

DateBox::DateBox(FormContext& context, QWidget* parent) : QLineEdit(parent), context_(&context) {
    setObjectName(QStringLiteral("DateBox"));
    setCentury(Global);
    connect(this, &QLineEdit::editingFinished, this, &DateBox::writeBack);
}

void DateBox::setCentury(int setting) {
    // The date is read before the mask changes, because a new mask refits the text. Thus
    // 05.03.2024 is kept as a date and comes back as 05.03.24 under the short mask.
    const QDate kept = date();
    century_ = setting;
    // In a Qt mask 0 is an optional digit. With the required digit 9 an emptied box would not
    // count as acceptable input, and editingFinished, which triggers writeBack, would not come.
    setInputMask(fourDigitYear() ? QStringLiteral("00.00.0000;_") : QStringLiteral("00.00.00;_"));
    setDate(kept);
}

bool DateBox::fourDigitYear() const {
    if (century_ == On) return true;
    if (century_ == Off) return false;
    // Without a context or a runner there is no setting to follow, and the year gets four digits.
    return !context_ || !context_->runner || context_->runner->evalSettings().century;
}

void DateBox::setSource(Source source) {
    source_ = std::move(source);
    setValue(source_.read ? source_.read() : xbase::Value::null());
}

void DateBox::setControlSource(const QString& name) {
    controlsource_ = name.trimmed();
    if (controlsource_.isEmpty()) {
        source_ = {};
        return;
    }
    // The value stays null at end of file or after an error, and the box is then cleared. Binding
    // alone reads nothing; the first read comes with showEvent.
    source_.read = [this] {
        xbase::Value value = xbase::Value::null();
        fieldStep("DATEBOX.REFRESH", [&](xbase::WorkArea& area, const std::string& field) {
            if (!area.eof()) value = area.value(field);
        });
        return value;
    };
    // Only a changed date is written: leaving the box over a read-only table is no error.
    source_.write = [this](const xbase::Value& value) {
        fieldStep("DATEBOX.VALID", [&](xbase::WorkArea& area, const std::string& field) {
            // Both sides are compared as dates, so a date-time field on the same day as the box
            // keeps its time of day.
            if (area.eof() || dateOfValue(area.value(field)) == dateOfValue(value)) return;
            area.replace(field, value);
        });
    };
}

std::optional<xbase::Error> DateBox::bindingError() const {
    xbase::Session* session = context_ ? context_->session() : nullptr;
    if (controlsource_.isEmpty() || !session) return std::nullopt;
    try {
        // Called only to see whether it throws; the area and field found are not kept.
        boundField(*session, controlsource_);
        return std::nullopt;
    } catch (const xbase::Error& e) {
        return e;
    }
}

void DateBox::fieldStep(const char* method,
                        const std::function<void(xbase::WorkArea&, const std::string&)>& step) {
    xbase::Session* session = context_ ? context_->session() : nullptr;
    if (!session) return;
    runGuarded(context_, ErrorRoute::Global, this, method, [&] {
        // The name is resolved again at each step, so no work area pointer outlives a step and a
        // plain field name follows the current area.
        auto [area, field] = boundField(*session, controlsource_);
        step(*area, field);
    });
}

void DateBox::showEvent(QShowEvent* event) {
    if (!controlsource_.isEmpty()) setValue(source_.read());
    QLineEdit::showEvent(event);
}

QDate DateBox::date() const {
    // text() leaves out the mask's blanks, so an empty box gives "..", three empty parts that fail
    // toInt and end as a null date.
    const QStringList parts = text().split(QLatin1Char('.'));
    if (parts.size() != 3) return {};
    bool okDay = false, okMonth = false, okYear = false;
    const int day = parts[0].trimmed().toInt(&okDay);
    const int month = parts[1].trimmed().toInt(&okMonth);
    int year = parts[2].trimmed().toInt(&okYear);
    if (!okDay || !okMonth || !okYear) return {};
    // The digits typed decide, not the century setting: 05.03.24 in a four-digit box also takes
    // this way, starting from 1924.
    if (parts[2].trimmed().size() <= 2) {
        // Two-digit years: 19xx, moved a century on below 1980.
        const JulianDay d = Cor2000(MakeDate(1900 + year, month, day));
        return d == kEmptyDate ? QDate() : QDate::fromJulianDay(d);
    }
    const QDate d(year, month, day);
    return d.isValid() ? d : QDate();
}

void DateBox::setValue(const xbase::Value& value) {
    setDate(dateOfValue(value));
}

// Changes the text only. setText does not emit editingFinished, so a caller that wants the source
// updated must call writeBack itself.
void DateBox::setDate(QDate date) {
    if (!date.isValid()) {
        clear();
        return;
    }
    setText(
        date.toString(fourDigitYear() ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yy")));
}

QDate DateBox::sourceDate() const {
    return source_.read ? dateOfValue(source_.read()) : QDate();
}

void DateBox::writeBack() {
    if (!source_.write) return;
    const QDate d = date();
    // An empty or impossible date is written as kEmptyDate, not as null.
    source_.write(
        xbase::Value::date(d.isValid() ? static_cast<JulianDay>(d.toJulianDay()) : kEmptyDate));
}

void DateBox::openCalendar() {
    const QDate own = date();
    const QDate fromSource = sourceDate();
    if (!own.isValid() && fromSource.isValid()) return;
    QDate shown = fromSource;
    // With mindate 01.01.2024, a box holding 15.12.2023 and a source holding 10.01.2024, the
    // calendar starts from 10.01.2024. If neither date is usable it gets null.
    if (own.isValid() && within(own, mindate, maxdate)) shown = own;
    MonthOptions options{caption,
                         shown.isValid()
                             ? xbase::Value::date(static_cast<JulianDay>(shown.toJulianDay()))
                             : xbase::Value::null(),
                         mindate,
                         maxdate,
                         showtoday,
                         showweeknumbers,
                         starttoday};
    // Must stay a named local: it blocks closing until this method returns, which covers the
    // calendar's nested event loop and the write after it.
    MainWindowCloseGuard guard;
    popupopen_ = true;
    const std::optional<QDate> choice =
        calendar_ ? calendar_(options) : runMonthForm(options, window());
    popupopen_ = false;
    // No choice leaves both the box and its source as they were.
    if (!choice) return;
    setDate(*choice);
    writeBack();
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    // Keys on the number pad carry KeypadModifier; masking it out lets Alt with the pad's Down key
    // match too. Other extra modifiers, such as Shift, do not match.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Down && mods == Qt::AltModifier) ||
        (event->key() == Qt::Key_F4 && mods == Qt::NoModifier)) {
        event->accept();
        openCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class is not called, so a double click does not select text.
    event->accept();
    openCalendar();
}

}  // namespace portiva
