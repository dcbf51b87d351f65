// Environment references in settings: "%NAME%" replaced by the variable's value.
//
// Settings come from Windows installations, where paths such as "%APPDATA%\TALDOR" are common.
// A reference to a variable that is not set stays as written (as Windows does); "%%" and a lone
// "%" stay too. The result is cut to 254 characters. Reads the process environment only.
#pragma once

#include <string>
#include <string_view>

namespace portiva {

std::string ExpEnvString(std::string_view text);

}  // namespace portiva
