#include "runner/core/regional_settings.h"

#include <QLocale>

#include "xbase/base/codepage.h"

namespace portiva {
namespace {

// One character in Windows-1252; a character the code page lacks gives the fallback.
std::string oneByte(const QString& text, const char* fallback) {
    const std::string bytes = xbase::utf8ToCp1252(text.toUtf8().toStdString());
    return bytes.size() == 1 && bytes != "?" ? bytes : fallback;
}

}  // namespace

RegionalSettings systemRegionalSettings() {
    const QLocale locale = QLocale::system();
    RegionalSettings r;
    r.decimalPoint = oneByte(locale.decimalPoint(), ".");
    r.thousandsSeparator = oneByte(locale.groupSeparator(), ",");
    r.shortDatePattern = locale.dateFormat(QLocale::ShortFormat).toStdString();
    return r;
}

}  // namespace portiva
