// The barcode types the designer knows, one row each: what a type is for the painter, the barcode
// dialog, the batch printer's check and every tool.
//
// A row names the type's number (the low 7 bits of `subcmd`), the German list text of the barcode
// dialog, the encoder that turns a value into a width pattern, the digit count the type always
// has (0 when the user chooses it) and the step of the dialog's digit field, whether the type has
// a wide/narrow ratio, how pattern digits become widths, the symbol-length rule and the check of
// a value before printing; a type drawn as modules (encoded by libzint, module_symbol.h) names its
// code and what its option is instead of the encoder and length rule. The rows are in the order of
// the dialog's list. Adding a type is one row plus its encoder. Plain C++, constant data; safe from
// any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "module_symbol.h"

namespace plenvo {

// What the type's option (the element's `fsize`) means for the types drawn as modules.
enum class SymbolOption { None, ErrorCorrection, Shape };

// How the digits "1" to "4" of a width pattern become widths: narrow and wide elements (a wide
// one is the ratio times the narrow width), or whole modules (digit k is k modules).
enum class BarWidths { NarrowWide, Modules };

struct Symbology {
    int type;
    std::string_view name;
    // The width pattern of a value: count n, check flag, single-byte value.
    std::string (*encode)(int n, bool check, std::string_view value);
    int fixedDigits;  // the count every symbol of the type has; 0 when the element's `len` counts
    int digitStep;    // step of the dialog's digit field (2 for pairs of digits)
    bool hasRatio;
    BarWidths widths;
    // Length along the code, inches, for count n, narrow width w inches and ratio r.
    double (*length)(int n, double w, double r);
    // Empty when the value encodes as it stands, otherwise a German reason.
    std::string (*problem)(int n, bool check, int option, std::string_view value);
    // The types drawn as modules (their values UTF-8, no pattern, no length rule): the code,
    // what its option means and the option of a new element.
    std::optional<ModuleCode> modules = std::nullopt;
    SymbolOption option = SymbolOption::None;
    int defaultOption = 0;

    // The count a symbol of this type carries for an element's `len`.
    int digits(int len) const { return fixedDigits > 0 ? fixedDigits : len; }
};

// Every known type, in the order of the barcode dialog's list.
std::span<const Symbology> Symbologies();
// The row of a type; nothing for a type this version does not know.
const Symbology* FindSymbology(int type);

// Length of a symbol along the code, inches, for a barcode type, n digits or characters, narrow
// width w inches and wide/narrow ratio r; 0 for an unknown type.
double SymbolLength(int type, int n, double w, double r);

}  // namespace plenvo
