/*
 * Has libzint encode a value and copies the result into a ModuleSymbol that no longer depends on
 * the library's structure. EncodeModules takes the symbology, display name and quiet zone from
 * infoOf, lets encodeOnce set the options and encode, and turns an error code into a German phrase
 * through reason. On success it unpacks the modules, row heights and text. ModuleExtent later
 * gives the size of such a symbol for a chosen module size.
 */
#include "module_symbol.h"

#include <zint.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

namespace plenvo {
namespace {

struct CodeInfo {
    int symbology;
    const char* name;
    int quiet;
};

CodeInfo infoOf(ModuleCode code) {
    switch (code) {
        case ModuleCode::Code128:
            return {BARCODE_CODE128, "Code 128", 10};
        case ModuleCode::Gs1_128:
            return {BARCODE_GS1_128, "GS1-128", 10};
        case ModuleCode::Qr:
            return {BARCODE_QRCODE, "QR-Code", 4};
        case ModuleCode::DataMatrix:
            return {BARCODE_DATAMATRIX, "DataMatrix", 1};
        case ModuleCode::Pdf417:
            return {BARCODE_PDF417, "PDF417", 2};
    }
    // Reached only by a value outside the enumerators, which is then treated as Code 128.
    return {BARCODE_CODE128, "Code 128", 10};
}

// The structure belongs to the library and has to go back through its own function, not through
// delete.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

bool isAscii(std::string_view v) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass as
    // ASCII.
    return std::all_of(v.begin(), v.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string reason(int result, ModuleCode code, const char* name) {
    const std::string n = name;
    switch (result) {
        case ZINT_ERROR_TOO_LONG:
            return "ist zu lang für " + n;
        case ZINT_ERROR_INVALID_CHECK:
            return "hat eine falsche Prüfziffer";
        case ZINT_ERROR_INVALID_DATA:
        case ZINT_ERROR_NONCOMPLIANT:
            if (code == ModuleCode::Gs1_128)
                return "ist keine gültige GS1-Angabe (Datenbezeichner in eckigen Klammern)";
            return "enthält Zeichen, die " + n + " nicht codieren kann";
        default:
            return "kann als " + n + " nicht codiert werden";
    }
}

// DataMatrix rectangles in zint's size numbers, smallest first (8 × 18 to 16 × 48).
constexpr int kDataMatrixRectangles[] = {25, 26, 27, 28, 29, 30};

// Expects a newly created symbol. A size of 0 leaves the choice to zint; a positive one is a
// DataMatrix size number and is ignored for the other codes.
int encodeOnce(zint_symbol* s, ModuleCode code, int option, std::string_view utf8, int size) {
    const CodeInfo info = infoOf(code);
    s->symbology = info.symbology;
    s->input_mode = code == ModuleCode::Gs1_128 ? GS1_MODE : UNICODE_MODE;
    s->show_hrt = 1;
    // GS1 data that breaks the standard (a wrong check digit, a date that does not exist) is
    // refused, not printed with a warning.
    if (code == ModuleCode::Gs1_128) s->warn_level = WARN_FAIL_ALL;
    if (code == ModuleCode::Qr) {
        // Options outside the four levels are pulled to the nearest: 0 becomes 1, 9 becomes 4.
        s->option_1 = std::clamp(option, 1, 4);
        if (!isAscii(utf8)) s->eci = 26;  // UTF-8
    }
    if (code == ModuleCode::DataMatrix) {
        // Limits zint's own choice to squares; a given size replaces this, since the rectangles
        // would contradict it.
        s->option_3 = DM_SQUARE;
        if (size > 0) {
            s->option_2 = size;
            s->option_3 = 0;
        }
    }
    return ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(utf8.data()),
                           static_cast<int>(utf8.size()));
}

}  // namespace

int ModuleSymbol::height() const {
    return std::accumulate(rowHeights.begin(), rowHeights.end(), 0);
}

// For a matrix of 21 × 21 modules with quiet zone 4 and a module of 0.02 inch, both directions
// take 29 modules, 0.58 inch; the text band makes it 0.69 across. A linear code ignores the text
// flag because its band lies within the bar height.
SymbolExtent ModuleExtent(const ModuleSymbol& symbol, double module, double barHeight, bool text) {
    SymbolExtent e;
    e.along = (symbol.columns + 2 * symbol.quiet) * module;
    e.across = symbol.linear()
                   ? barHeight
                   : (symbol.height() + 2 * symbol.quiet) * module + (text ? kTextBandInch : 0);
    return e;
}

ModuleSymbol EncodeModules(ModuleCode code, int option, std::string_view utf8) {
    const CodeInfo info = infoOf(code);
    ModuleSymbol out;
    out.quiet = info.quiet;
    if (utf8.empty()) {
        out.error = "ist leer";
        return out;
    }
    SymbolPtr s;
    int result = 0;
    if (code == ModuleCode::DataMatrix && option == 1) {
        // The smallest rectangle that holds the value; too long for the largest one is too long.
        for (int size : kDataMatrixRectangles) {
            s.reset(ZBarcode_Create());
            result = encodeOnce(s.get(), code, option, utf8, size);
            // Results below ZINT_ERROR are success or a warning, so the first size that holds the
            // value ends the search. If none does, the last size's error remains to be reported.
            if (result < ZINT_ERROR) break;
        }
    } else {
        s.reset(ZBarcode_Create());
        result = encodeOnce(s.get(), code, option, utf8, 0);
    }
    if (!s) {
        out.error = reason(ZINT_ERROR_MEMORY, code, info.name);
        return out;
    }
    if (result >= ZINT_ERROR) {
        out.error = reason(result, code, info.name);
        return out;
    }
    out.columns = s->width;
    const bool linear = isLinear(code);
    for (int r = 0; r < s->rows; ++r) {
        std::vector<bool> row(static_cast<std::size_t>(s->width));
        // Eight modules share a byte, lowest bit first: column 10 is bit 2 of byte 1.
        for (int c = 0; c < s->width; ++c)
            row[static_cast<std::size_t>(c)] = (s->encoded_data[r][c >> 3] >> (c & 7)) & 1;
        out.dark.push_back(std::move(row));
        // PDF417 rows are three modules high, the matrix codes' one.
        const int fallback = code == ModuleCode::Pdf417 ? 3 : 1;
        const int h = static_cast<int>(s->row_height[r] + 0.5f);
        // The 0 for a linear code is what ModuleSymbol::linear() looks for. For the others, a
        // height that rounds to 0 takes the fallback, so that no row vanishes.
        out.rowHeights.push_back(linear ? 0 : h > 0 ? h : fallback);
    }
    // Copies the text, which must happen before the symbol is released on return.
    out.text = reinterpret_cast<const char*>(s->text);
    return out;
}

}  // namespace plenvo
