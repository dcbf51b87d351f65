// Suppliers' electronic delivery data (EDI): their article numbers and descriptions turned
// into the installation's own.
//
// `EDI_XLate_Art` keeps an own article number when there is one; otherwise the trimmed EDI
// number, with "-" and the colour code appended when the supplier (the current record of the
// caller's open `edi_fact`, or the one found there under `taldorlie`) appends colours to numbers
// up to its `farbsuffix` length and the number is not longer; cut to 18 characters.
// `EDI_XLate_Bez` gives the description to use; `EDI_UniqueSuppl` the own supplier code when
// `edi_fact` knows exactly one supplier that `prolief` has (its record pointer is kept).
#pragma once

#include <string>

namespace portiva {

class RunnerContext;

std::string EDI_XLate_Art(RunnerContext& ctx, const std::string& ediNumber,
                          const std::string& colour, const std::string& ownNumber,
                          const std::string& ownSupplier);
std::string EDI_XLate_Bez(RunnerContext& ctx, const std::string& ediNumber,
                          const std::string& colour, const std::string& ownNumber,
                          const std::string& ownSupplier, const std::string& ownGroup,
                          const std::string& description, const std::string& groupDescription);
std::string EDI_UniqueSuppl(RunnerContext& ctx);

}  // namespace portiva
