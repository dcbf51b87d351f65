// The report and label layout model: what a layout table (.frx/.frt, .lbx/.lbt) says, as plain
// values that the engine runs and the layout designer edits.
//
// A `Layout` is one layout file in memory: its page set-up (the header record), its bands in
// layout order, its objects in drawing (z-) order, its report variables, and every record the
// model does not know (comments, font resources, object groups, the data environment, records
// of other platforms), kept as they were read. The model is a plain value owned by whoever read
// or made it; nothing in it refers to a file, and it is used by one thread at a time.
//
// Units: every position and size is in FRU, 1/10000 inch, as the table stores it.
//
// Where an object is: `LayoutObject::top` is absolute, from the top of the whole layout as the
// designer shows it, the bands one below the other, each followed by its separator bar of 20
// designer pixels (96 per inch). Band k starts at pixel Σ_{j<k} (trunc(height_j · 96 / 10000) +
// 20). `bandStart` gives that start in FRU, and `placeOn` the `top` for an offset within a band;
// layout_geometry.h assigns stored objects to their bands as the platform's run time does.
//
// Groups: band records of type GroupHeader, outermost first, each with its expression, and the
// GroupFooter records innermost first; group n (1-based) is the n-th header, and its footer is
// the (count − n + 1)-th footer. `groupCount`, `groupHeader(n)` and `groupFooter(n)` find them.
//
// Variables and calculated fields reset at the end of the report (`Reset::Report`), page,
// column, or of a group: `resetGroup(n)` gives the stored code 5 + n.
//
// Kept records and columns: each band, object and variable read from a file carries its record
// as it was read (`Stored`), and the layout keeps the source's column list; writing starts from
// those bytes and changes only the columns whose meaning in the model differs, so a layout read
// and written back unchanged keeps every record and column as it was (memo blocks are written
// anew). Elements made in memory have an empty `Stored` and get the blank record.
//
// A fresh report: `emptyReport()` (page header, detail, page footer, A4 portrait, one column).
// A fresh label layout: `emptyLabel()` (3 across × 8 down on A4, labels printed left to right,
// constant-height bands, whole page).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "xbase/expr/value.h"
#include "xbase/table/table.h"

namespace portiva::report {

enum class LayoutKind { Report, Label };

// OBJTYPE of a record.
namespace objtype {
inline constexpr int kComment = 0;
inline constexpr int kHeader = 1;
inline constexpr int kLabel = 5;
inline constexpr int kLine = 6;
inline constexpr int kBox = 7;
inline constexpr int kField = 8;
inline constexpr int kBand = 9;
inline constexpr int kObjectGroup = 10;
inline constexpr int kPicture = 17;
inline constexpr int kVariable = 18;
inline constexpr int kFontResource = 23;
inline constexpr int kDataEnvironment = 25;
inline constexpr int kCursor = 26;
}  // namespace objtype

// OBJCODE of a band record.
enum class BandType {
    Title = 0,
    PageHeader = 1,
    ColumnHeader = 2,
    GroupHeader = 3,
    Detail = 4,
    GroupFooter = 5,
    ColumnFooter = 6,
    PageFooter = 7,
    Summary = 8,
    DetailHeader = 9,
    DetailFooter = 10,
};

// TOTALTYPE.
enum class Calculation { None = 0, Count, Sum, Average, Lowest, Highest, StdDeviation, Variance };

// RESETTOTAL: 1 report, 2 page, 3 column, 5 + n group n.
namespace reset {
inline constexpr int kReport = 1;
inline constexpr int kPage = 2;
inline constexpr int kColumn = 3;
inline constexpr int resetGroup(int group) {
    return 5 + group;
}
// The group of a reset code, or 0 when it is not a group's.
inline constexpr int groupOf(int code) {
    return code > 5 && code < 80 ? code - 5 : 0;
}
}  // namespace reset

// FONTSTYLE bits.
namespace fontstyle {
inline constexpr int kBold = 1;
inline constexpr int kItalic = 2;
inline constexpr int kUnderline = 4;
inline constexpr int kStrikeOut = 128;
}  // namespace fontstyle

// A record as it was read: its bytes in the source's column list, and its memo contents by
// column index (the pointers in the bytes belong to the source's memo file).
struct Stored {
    std::string bytes;
    std::vector<std::pair<int, std::string>> memos;
    bool empty() const { return bytes.empty(); }
};

// 0-255 each; -1 = the default colour (black pen, white fill).
struct Colour {
    int red = -1, green = -1, blue = -1;
    bool isDefault() const { return red < 0 || green < 0 || blue < 0; }
    friend bool operator==(const Colour&, const Colour&) = default;
};

struct Font {
    std::string face = "Arial";
    int size = 10;  // points
    int style = 0;  // fontstyle bits
    int charSet = 0;
    friend bool operator==(const Font&, const Font&) = default;
};

// PENPAT: 0 none, 1 dotted, 2 dashed, 3 dash-dot, 4 dash-dot-dot, 8 solid.
struct Pen {
    int size = 0;  // points; 0 = hairline
    int pattern = 8;
    Colour colour;
};

// FILLPAT: 0 none, 1 solid, 2-7 hatches.
struct Fill {
    int pattern = 0;
    Colour colour;
};

// The header record: page set-up, columns and default font.
struct PageSetup {
    int columns = 1;           // VPOS
    double leftMargin = 0;     // HPOS
    double columnSpacing = 0;  // HEIGHT
    double columnWidth = -1;   // WIDTH (-1 in a fresh report, 0 in a fresh label layout)
    bool wholePage = false;    // TOP: measured from the paper edge, not the printable area
    bool acrossFirst = false;  // BOTTOM: columns filled left to right ("label style")
    // EXPR: name=value lines (ORIENTATION, PAPERSIZE, PAPERLENGTH, PAPERWIDTH, COLOR, ...),
    // kept as text; `setting`/`setSetting` read and change one line.
    std::string printerSettings;
    std::string printerOverrides;  // PICTURE: further pairs
    std::string deviceNames;       // TAG, binary
    std::string deviceMode;        // TAG2, binary
    Font font{"Courier New", 10, 0, 0};
    Stored stored;

    std::optional<std::string> setting(const std::string& name) const;
    void setSetting(const std::string& name, const std::string& value);
    bool landscape() const;
    // Paper size in FRU: from PAPERWIDTH/PAPERLENGTH (0.1 mm) when given, else PAPERSIZE
    // (9 A4, 1 letter, 5 legal, 8 A3, 11 A5; A4 otherwise), turned for landscape.
    std::pair<double, double> paperSize() const;
};

struct Band {
    BandType type = BandType::Detail;
    double height = 0;
    bool constantHeight = false;  // PLAIN
    std::string expression;       // group header: the group expression
    bool newPage = false;         // PAGEBREAK (group, title, summary)
    bool newColumn = false;       // COLBREAK
    bool resetPage = false;       // RESETPAGE: page number back to 1
    bool reprintHeader = false;   // NOREPEAT on a group header: repeated on each page
    double newPageWhenLess = 0;   // WIDTH: start the group on a new page when less room is left
    bool withPageHeader = false;  // EJECTBEFOR on the summary
    bool withPageFooter = false;  // EJECTAFTER on the summary
    std::string onEntry, onExit;  // TAG, TAG2
    Stored stored;
};

enum class ObjectKind { Label, Line, Box, Field, Picture };
// OFFSET of a field.
enum class Align { Left = 0, Right = 1, Centre = 2 };
// OFFSET of a picture.
enum class PictureSource { File = 0, GeneralField = 1, Expression = 2 };
// GENERAL of a picture.
enum class PictureScale { Clip = 0, KeepShape = 1, Stretch = 2 };

// Print When (SUPALWAYS, SUPOVFLOW, SUPRPCOL, SUPGROUP, SUPVALCHNG, SUPEXPR).
struct PrintWhen {
    bool repeatedValues = true;      // SUPALWAYS: print repeated values
    bool onOverflow = false;         // SUPOVFLOW
    int firstBand = 0;               // SUPRPCOL: 3 = first whole band of a new page/column
    int onGroupChange = 0;           // SUPGROUP: 5 + n = when group n changes
    bool onValueChange = false;      // SUPVALCHNG
    std::string expression;          // SUPEXPR; empty = always
    bool removeLineIfBlank = false;  // NOREPEAT of an object
};

struct LayoutObject {
    ObjectKind kind = ObjectKind::Label;
    double top = 0, left = 0, height = 0, width = 0;  // FRU; top absolute (see above)
    std::string text;                                 // Label: the caption, unquoted
    std::string expression;  // Field: the expression; Picture (Expression/GeneralField): source
    // Field: format clause unquoted ("@$ 999.99"); Label: "@I" centred, "@J" right;
    // Picture: the file name.
    std::string picture;
    Align align = Align::Left;
    char dataType = 'C';  // FILLCHAR of a field: C, N, D
    Calculation calculation = Calculation::None;
    int resetAt = reset::kReport;
    PictureSource pictureSource = PictureSource::File;
    PictureScale pictureScale = PictureScale::Clip;
    bool horizontal = true;  // Line: OFFSET 1 horizontal, 0 vertical
    int curvature = 0;       // Box: OFFSET, corner curvature in percent
    Font font;
    Pen pen;
    Fill fill;
    bool transparent = true;        // MODE 1, as the designer makes text objects
    bool floating = false;          // FLOAT
    bool stretch = false;           // STRETCH: stretch with overflow
    bool fixToTop = false;          // TOP
    bool fixToBottom = false;       // BOTTOM
    bool stretchToTallest = false;  // STRETCHTOP
    PrintWhen printWhen;
    std::string comment;
    Stored stored;
};

struct ReportVariable {
    std::string name;
    std::string value;          // EXPR: evaluated as the record pointer moves
    std::string initial;        // TAG
    bool releaseAfter = false;  // UNIQUE
    Calculation calculation = Calculation::None;
    int resetAt = reset::kReport;
    Stored stored;
};

// A record the model does not know, kept in place: `after` = the number of header, band,
// object and variable records that stood before it in the source.
struct KeptRecord {
    int after = 0;
    Stored stored;
};

struct Layout {
    LayoutKind kind = LayoutKind::Report;
    PageSetup page;
    std::vector<Band> bands;
    std::vector<LayoutObject> objects;
    std::vector<ReportVariable> variables;
    std::vector<KeptRecord> kept;
    // The source's columns (empty: the standard 75); fields unknown to the model included.
    std::vector<xbase::FieldSpec> columns;
    std::uint8_t codePageMark = 0x03;

    int groupCount() const;
    const Band* groupHeader(int group) const;
    const Band* groupFooter(int group) const;
    const Band* band(BandType type) const;
    // Start of band index i in FRU, on the designer's pixel grid.
    double bandStart(std::size_t i) const;
    // `top` for an object at offset FRU below the start of band index i.
    double placeOn(std::size_t i, double offset) const;
    // Appends a group: header before the detail band, footer after it (innermost inside).
    void addGroup(const std::string& expression, double headerHeight, double footerHeight);
};

// A report with page header, detail and page footer on A4 portrait.
Layout emptyReport();
// A label layout of 3 × 8 labels on A4 (70 × 37.125 mm each), across then down.
Layout emptyLabel();

// FRU per millimetre and per designer pixel.
inline constexpr double kFruPerMm = 10000.0 / 25.4;
inline constexpr double kFruPerPixel = 10000.0 / 96.0;

}  // namespace portiva::report
