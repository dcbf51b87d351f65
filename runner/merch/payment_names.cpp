/*
 * Looks up German display names in fixed tables, by payment type or by weekday number. Input is
 * checked before it becomes an index, so a number outside the tables gives an empty text.
 */
#include "runner/merch/payment_names.h"

#include <array>
#include <cmath>
#include <string_view>

namespace portiva {

std::string PM_Group(double paymentType, bool longName) {
    struct Names {
        std::string_view brief, full;
    };
    static constexpr std::array<Names, 9> kGroups = {{
        {"BAR", "Barzahlung"},
        {"Scheck", "Scheck"},
        {"Kreditkarte", "Kreditkarte"},
        {"Gutschein", "Gutschein/Gutschrift"},
        {"Rechnung", "Rechnung"},
        {"Bankeinzug", "Bankeinzug"},
        {"Kundenkonto", "Kundenkonto"},
        {"Auswahl", "Auswahlrechnung"},
        {"Trennen", "Zahlarten-Trennung"},
    }};
    if (!std::isfinite(paymentType)) return {};
    double group = std::trunc(paymentType);
    // Divides only once: 403 gives 4, but 1234 gives 12 and so no name, as do 10 to 99.
    if (group > 99) group = std::trunc(group / 100);
    if (group < 1 || group > 9) return {};
    const Names& n = kGroups[static_cast<std::size_t>(group) - 1];
    return std::string(longName ? n.full : n.brief);
}

std::string wotag(double weekday) {
    static constexpr std::array<std::string_view, 8> kDays = {
        "Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
    // Written as a negated range so that NaN, which fails every comparison, is rejected too.
    if (!(weekday >= 0 && weekday <= 7) || weekday != std::trunc(weekday)) return {};
    return std::string(kDays[static_cast<std::size_t>(weekday)]);
}

}  // namespace portiva
