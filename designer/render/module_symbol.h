// Barcodes drawn as modules: the symbologies encoded by libzint (Code 128, GS1-128, QR code,
// DataMatrix, PDF417) turned into rows of dark and light modules for the painter.
//
// A value is UTF-8. Code 128 chooses its subsets itself; GS1-128 takes application identifiers
// in square brackets ("[01]04006381333931[10]ABC") and starts with FNC1; a QR code carries text
// outside ASCII as UTF-8 (with its ECI) and has the error correction level 1 to 4 (L, M, Q, H) as
// option; DataMatrix is ECC 200, square (option 0) or rectangular (option 1); PDF417 chooses its
// columns and rows itself. A symbol knows its quiet zone, in modules on every side (linear codes:
// before and after the bars only). Plain C++ over libzint; stateless, safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plenvo {

enum class ModuleCode { Code128, Gs1_128, Qr, DataMatrix, Pdf417 };

// Codes of one row of bars, whose height the element gives.
inline bool isLinear(ModuleCode code) {
    return code == ModuleCode::Code128 || code == ModuleCode::Gs1_128;
}

struct ModuleSymbol {
    int columns = 0;              // modules along the code
    std::vector<int> rowHeights;  // modules per row; a linear code's one row has height 0 (the
                                  // element's bar height)
    std::vector<std::vector<bool>> dark;  // rows × columns
    int quiet = 0;                        // quiet zone, modules
    std::string text;                     // human-readable text, UTF-8
    std::string error;                    // German reason when the value cannot be encoded

    bool ok() const { return error.empty() && columns > 0; }
    bool linear() const { return rowHeights.size() == 1 && rowHeights[0] == 0; }
    // Height in modules of the rows (0 for a linear code).
    int height() const;
};

// The band under a symbol that holds its human-readable text, inches.
inline constexpr double kTextBandInch = 0.11;

// A symbol's extent with its quiet zones, inches, along the code and across it, for a module
// size: a linear code is `barHeight` high across (its text band within it), a matrix its rows
// and quiet zones and, when shown, the text band below.
struct SymbolExtent {
    double along = 0, across = 0;
};
SymbolExtent ModuleExtent(const ModuleSymbol& symbol, double module, double barHeight, bool text);

// The symbol of a value; `error` says why there is none ("ist zu lang für QR-Code", ...).
ModuleSymbol EncodeModules(ModuleCode code, int option, std::string_view utf8);

}  // namespace plenvo
