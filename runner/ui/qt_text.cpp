/*
 * Converts text between Windows-1252 bytes and QString by way of UTF-8; only toQt changes line
 * breaks.
 */
#include "runner/ui/qt_text.h"

#include "xbase/base/codepage.h"

namespace portiva {

QString toQt(std::string_view cp1252) {
    QString text = QString::fromStdString(xbase::cp1252ToUtf8(cp1252));
    // Pairs go first; otherwise "\r\n" would become two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::string fromQt(const QString& text) {
    return xbase::utf8ToCp1252(text.toStdString());
}

}  // namespace portiva
