/*
 * Carries a date between the control and one field of a table's current record, in both
 * directions. Showing the control reads the field, and a later change of the date writes it back
 * and repaints the window. Both directions look the field up afresh by name and do nothing while
 * the column name is blank or no session exists.
 */
#include "runner/forms/date_picker.h"

#include "runner/forms/control_errors.h"
#include "runner/forms/form_context.h"
#include "runner/forms/month_form.h"
#include "xbase/session/session.h"

namespace portiva {

DatePicker::DatePicker(FormContext& context, QWidget* parent)
    : QDateEdit(parent), context_(context) {
    setObjectName(QStringLiteral("DatePicker"));
    setCalendarPopup(true);
    setLocale(QLocale(QLocale::German, QLocale::Germany));
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    connect(this, &QDateEdit::dateChanged, this, [this](QDate d) {
        if (!reading_) writeField(d);
    });
}

std::pair<xbase::WorkArea*, std::string> DatePicker::binding() const {
    xbase::Session* session = context_.session();
    if (!session) throw xbase::Error(xbase::err::kAliasNotFound, "Keine Tabelle offen");
    return boundField(*session, column_);
}

std::optional<xbase::Error> DatePicker::bindingError() const {
    if (column_.trimmed().isEmpty() || !context_.session()) return std::nullopt;
    try {
        binding();
        return std::nullopt;
    } catch (const xbase::Error& e) {
        return e;
    }
}

void DatePicker::readField() {
    runGuarded(&context_, ErrorRoute::Global, this, "DATEPICKER.SHOW", [this] {
        if (column_.trimmed().isEmpty() || !context_.session()) return;
        auto [area, field] = binding();
        const QDate d = dateOfValue(area->value(field));
        // A value that yields no valid date leaves the control on the date it showed before.
        if (!d.isValid()) return;
        // `setDate` emits `dateChanged` before it returns, and the handler from the constructor
        // would write the field. With the flag set, reading 17.03.2024 passes through 01.03.2024
        // and the record stays untouched.
        reading_ = true;
        setDate(QDate(d.year(), d.month(), 1));
        setDate(d);
        reading_ = false;
    });
}

void DatePicker::writeField(QDate date) {
    runGuarded(&context_, ErrorRoute::Global, this, "DATEPICKER.CHANGE", [&] {
        if (column_.trimmed().isEmpty() || !context_.session()) return;
        auto [area, field] = binding();
        area->replace(field, xbase::Value::date(static_cast<std::int32_t>(date.toJulianDay())));
        if (window()) window()->update();
    });
}

void DatePicker::showEvent(QShowEvent* event) {
    readField();
    QDateEdit::showEvent(event);
}

}  // namespace portiva
