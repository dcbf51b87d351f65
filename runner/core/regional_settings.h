// The regional settings the runner takes from the system at start: decimal point, thousands
// separator and the short date pattern ("dd.MM.yyyy") from which the date format is chosen.
//
// Read from the system locale (LC_ALL / LC_NUMERIC / LC_TIME / LANG) through QLocale; tests and
// tools pass their own. A plain value, copied into the runner's context.
#pragma once

#include <string>

namespace portiva {

struct RegionalSettings {
    std::string decimalPoint = ".";
    std::string thousandsSeparator = ",";
    std::string shortDatePattern = "dd.MM.yyyy";
};

RegionalSettings systemRegionalSettings();

}  // namespace portiva
