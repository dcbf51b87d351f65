// Regional settings on request: `SetDecimalPoint`, `GetRegionData`, `GetUserRegionData`.
//
// `SetDecimalPoint` takes the language of the keyboard layout: the X keyboard map's first
// layout (`setxkbmap -query`, when a display is there) or else the language of LC_ALL /
// LC_NUMERIC / LANG. German of Germany, Austria, Liechtenstein and Luxembourg and Spanish (the
// layouts de, at, es; the languages de_DE, de_AT, de_LI, de_LU, es_ES) give "," and "."; Swiss
// German (layout ch, language de_CH) "." and "'"; every other "." and ",". It sets the
// runner's globals and the session's settings.
//
// `GetRegionData` answers for the locale identifiers of the installation's countries (1031
// German, 3079 Austrian, 2055 Swiss, 4103 Luxembourg, 5127 Liechtenstein German; 1033, 2057
// English; 1036 French, 4108 Swiss French, 1040 Italian, 2064 Swiss Italian, 3082 Spanish, 1043
// Dutch, 2067 Belgian Dutch, 1045 Polish, 1029 Czech, 1038 Hungarian; 1024 and 2048 the
// user's and the system's default) and the information types it uses: 14 decimal separator,
// 15 thousands separator, 31 short date pattern, 20 currency symbol. The text is in the
// installation's code page and ends with a NUL, as the system's call returns it (at most 250
// characters); an unknown identifier or type gives an empty text.
#pragma once

#include <string>

namespace portiva {

class RunnerContext;

namespace localeinfo {
inline constexpr int kDecimal = 14;
inline constexpr int kThousand = 15;
inline constexpr int kCurrency = 20;
inline constexpr int kShortDate = 31;
}  // namespace localeinfo

// The language of the keyboard ("de_CH", "de", …), as the rules above read it.
std::string keyboardLanguage(RunnerContext& context);

void SetDecimalPoint(RunnerContext& context);

std::string GetRegionData(int localeId, int infoType);
std::string GetUserRegionData(int infoType);

}  // namespace portiva
