// Open items of the cash point (invoices, credit notes and the like that stay open until
// paid): their kind codes, numbers and texts.
//
// An open-item number carries the cash point in its millions: cash point × 1000000 + running
// number. An open-item text marks the start of its name, telephone, account and bank parts
// with the bytes 17, 18, 19 and 20; other bytes below 32 are separators. A text without
// markers may hold a name, a CR and a telephone number.
//
// `opkennf` maps a kind letter to its two-letter code; "O" needs the amount to tell a credit
// note ("GS", negative) from an invoice ("RG") and gives "??" without one. The caller passes
// the amount, or else the value of its variable `opbetrag` or `opsaldo` when numeric
// (`amountFromVariables`). Stateless; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xbase/expr/eval_context.h"

namespace portiva {

std::string opkennf(std::string_view kind, std::optional<double> amount);
// The numeric value of `opbetrag`, else of `opsaldo`, among the caller's variables.
std::optional<double> amountFromVariables(xbase::EvalContext& caller);

// Below 1000000 with a cash point above 0: the cash point right-aligned in 2, "-", the number
// right-aligned in 6; below 1000000 without: the number right-aligned in 9; from 1000000 on:
// the millions in 2, "-", the rest in 6. `OpNumToStr` gives the same parts without blanks.
std::string OpNum2Str(double number, double cashpoint = 0);
std::string OpNumToStr(double number, double cashpoint = 0);

// The text on one line: every byte below 32 becomes " / ", dropped while the result is still
// empty or blank.
std::string Plain_OpText(std::string_view text);

struct OpTextParts {
    std::string name, telephone, account, bank;
};
OpTextParts Extract_OpText(std::string_view text);

}  // namespace portiva
