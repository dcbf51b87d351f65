/*
 * Keeps the barcode types in one constant table and answers lookups from it. Callers find a row by
 * type number and call through its function pointers, so a type's check and length rule are chosen
 * by data. Small adapters give checks with differing parameters the one signature the table needs.
 */
#include "symbology.h"

#include <algorithm>

#include "barcode_check.h"
#include "barcode_encoder.h"

namespace plenvo {
namespace {

// Start 4 narrow, 3 narrow + 2 wide per digit, stop wide + 3 narrow.
double interleaved25Length(int n, double w, double r) {
    // For n = 6, w = 1 and r = 2.5 this is 25 + 2.5 * 13 = 57.5.
    return ((3.0 * n + 7) + r * (2.0 * n + 1)) * w;
}
double ean8Length(int, double w, double) {
    return 67 * w;
}
double ean13Length(int, double w, double) {
    return 95 * w;
}
// n characters and start and stop, 3 wide + 7 narrow each, no last gap.
double code39Length(int n, double w, double r) {
    // The 13 is the 7 + 7 of start and stop less the dropped gap; n = 3, w = 1 and r = 2 give 39 +
    // 12 + 13 = 64.
    return ((3 * r + 7) * n + 6 * r + 13) * w;
}

std::string interleaved25Problem(int n, bool check, int, std::string_view v) {
    return DigitProblem(n, check, false, v);
}
std::string ean8Problem(int, bool check, int, std::string_view v) {
    return DigitProblem(8, check, true, v);
}
std::string ean13Problem(int, bool check, int, std::string_view v) {
    return DigitProblem(13, check, true, v);
}
std::string code39Problem(int n, bool check, int, std::string_view v) {
    return Code39Problem(n, check, v);
}

// Runs the full encoder and keeps only its error text; the count and the check flag play no part.
template <ModuleCode code>
std::string moduleProblem(int, bool, int option, std::string_view v) {
    return EncodeModules(code, option, v).error;
}

// Leaves the encoder and the length rule null, so code that uses a row must test these pointers
// before calling them.
template <ModuleCode code>
constexpr Symbology moduleRow(int type, std::string_view name,
                              SymbolOption option = SymbolOption::None, int defaultOption = 0) {
    return {
        type, name,   nullptr,      0, 1, false, BarWidths::Modules, nullptr, moduleProblem<code>,
        code, option, defaultOption};
}

constexpr Symbology kSymbologies[] = {
    {1, "2-of-5-Interleaved", EncodeInterleaved25, 0, 2, true, BarWidths::NarrowWide,
     interleaved25Length, interleaved25Problem},
    {2, "EAN-8", EncodeEan8, 8, 1, false, BarWidths::Modules, ean8Length, ean8Problem},
    {3, "EAN-13", EncodeEan13, 13, 1, false, BarWidths::Modules, ean13Length, ean13Problem},
    {4, "Code39", EncodeCode39, 0, 1, true, BarWidths::NarrowWide, code39Length, code39Problem},
    moduleRow<ModuleCode::Code128>(5, "Code128"),
    moduleRow<ModuleCode::Gs1_128>(6, "GS1-128"),
    moduleRow<ModuleCode::Qr>(7, "QR-Code", SymbolOption::ErrorCorrection, 2),
    moduleRow<ModuleCode::DataMatrix>(8, "DataMatrix", SymbolOption::Shape, 0),
    moduleRow<ModuleCode::Pdf417>(9, "PDF417"),
};

}  // namespace

std::span<const Symbology> Symbologies() {
    return kSymbologies;
}

const Symbology* FindSymbology(int type) {
    const auto* row = std::find_if(std::begin(kSymbologies), std::end(kSymbologies),
                                   [type](const Symbology& s) { return s.type == type; });
    return row == std::end(kSymbologies) ? nullptr : row;
}

// The types drawn as modules have no length rule and also give 0.
double SymbolLength(int type, int n, double w, double r) {
    const Symbology* s = FindSymbology(type);
    return s && s->length ? s->length(n, w, r) : 0;
}

}  // namespace plenvo
