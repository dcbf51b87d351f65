// The one pair of functions where the runner's texts meet Qt.
//
// The runner works on bytes in Windows-1252 with the Windows line break "\r"; Qt shows QString.
// `toQt` converts and turns "\r\n" and "\r" into "\n"; `fromQt` converts back (characters
// without a Windows-1252 code become "?"). Stateless.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace portiva {

QString toQt(std::string_view cp1252);
std::string fromQt(const QString& text);

}  // namespace portiva
