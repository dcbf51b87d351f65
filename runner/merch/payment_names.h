// Names of payment groups and weekdays for cash-point texts.
//
// `PM_Group` names the group of a payment type; a type above 99 is a sub-type and belongs to
// the group of its integer part ÷ 100 (403 → group 4, "Gutschein", long "Gutschein/Gutschrift").
// Unknown groups give the empty text. `wotag` names the weekday of 0 … 7 (0 and 7 Sunday);
// anything else gives the empty text. Stateless; safe from any thread.
#pragma once

#include <string>

namespace portiva {

std::string PM_Group(double paymentType, bool longName = false);
std::string wotag(double weekday);

}  // namespace portiva
