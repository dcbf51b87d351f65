// The columns of the template table and the constants that give its values meaning.
//
// A template is one table: one record per element (static text, expression, barcode) drawn on
// every label, plus three settings records (label size, page layout, printer) that exist only in
// the template file. The 19 columns below, in this order, are also the order of the column
// definitions in the file. A column a record kind does not use holds null.
#pragma once

#include <QString>
#include <QVector>

namespace plenvo {

// Record kinds (column `action`).
enum : int {
    acNone = 0,         // no element; never stored
    acStaticText = 1,   // fixed text
    acExpression = 2,   // text whose value comes from the record source for every label
    acBarcode = 3,      // barcode of the value of its content expression
    acGraphic = 4,      // reserved; never created
    acPicture = 5,      // reserved; never created
    acLabelSize = 97,   // settings: label width and height
    acPageLayout = 98,  // settings: sheet layout
    acPrinter = 99,     // settings: printer
};

// Records of this kind or above are settings, never drawn, hit-tested or edited as elements.
inline constexpr int kFirstSettingsKind = 90;

// Barcode types (low 7 bits of `subcmd`).
enum : int {
    bcInterleaved25 = 1,
    bcEan8 = 2,
    bcEan13 = 3,
    bcCode39 = 4,
    bcCode128 = 5,
    bcGs1_128 = 6,
    bcQrCode = 7,
    bcDataMatrix = 8,
    bcPdf417 = 9,
};

// Flag bits (column `flags`), by record kind.
namespace flag {
inline constexpr int kExprCentre = 0x40;        // acExpression: "mittig zentriert"
inline constexpr int kExprRight = 0x80;         // acExpression: "rechtsbündig"
inline constexpr int kBarcodeCheck = 0x04;      // acBarcode: compute and append the check digit
inline constexpr int kBarcodeText = 0x08;       // acBarcode drawn as modules: human-readable text
inline constexpr int kLayoutByColumn = 0x08;    // acPageLayout: "Senkrecht-Waagerecht"
inline constexpr int kLayoutCutPreview = 0x40;  // acPageLayout: cut marks in the preview
inline constexpr int kLayoutCutPrint = 0x80;    // acPageLayout: cut marks on the printed page
inline constexpr int kPrnStorePrinter = 0x01;   // acPrinter: name, driver and port stored
inline constexpr int kPrnStoreAll = 0x02;       // acPrinter: the device-mode block stored
inline constexpr int kPrnPause = 0x08;          // acPrinter: pause before every printed page
inline constexpr int kPrnNoDialog = 0x10;       // acPrinter: print without the print dialog
}  // namespace flag

// Font style bits (column `fstyle`).
namespace fontstyle {
inline constexpr int kBold = 0x01;
inline constexpr int kItalic = 0x02;
inline constexpr int kUnderline = 0x04;
inline constexpr int kStrikeOut = 0x08;
}  // namespace fontstyle

// What a column holds in memory.
enum class ColumnKind { Integer, Text, Blob, Other };

// One column definition as the template file declares it.
struct ColumnDef {
    QString name;       // attrname
    QString fieldType;  // fieldtype: i2, i4, string, bin.hex, ...
    QString subType;    // SUBTYPE, e.g. Binary; may be empty
    int width = 0;      // WIDTH of text columns, 0 otherwise
    ColumnKind kind = ColumnKind::Other;
};

// Column names, so that no string literal for a column is spelled twice.
namespace col {
inline const QString version = QStringLiteral("version");
inline const QString action = QStringLiteral("action");
inline const QString subcmd = QStringLiteral("subcmd");
inline const QString flags = QStringLiteral("flags");
inline const QString posx = QStringLiteral("posx");
inline const QString posy = QStringLiteral("posy");
inline const QString sizex = QStringLiteral("sizex");
inline const QString sizey = QStringLiteral("sizey");
inline const QString len = QStringLiteral("len");
inline const QString fname = QStringLiteral("fname");
inline const QString fstyle = QStringLiteral("fstyle");
inline const QString fsize = QStringLiteral("fsize");
inline const QString fwidth = QStringLiteral("fwidth");
inline const QString fcolor = QStringLiteral("fcolor");
inline const QString fchset = QStringLiteral("fchset");
inline const QString orient = QStringLiteral("orient");
inline const QString align = QStringLiteral("align");
inline const QString text = QStringLiteral("text");
inline const QString blob = QStringLiteral("blob");
}  // namespace col

// The kind of a column from its file type name (i1 … ui4 integers, string texts, bin.hex blobs).
ColumnKind columnKindOf(const QString& fieldType);

// The 19 columns of a template, in their order.
const QVector<ColumnDef>& templateColumns();

}  // namespace plenvo
