/*
 * Sorts the type names of a template file into kinds of cell and supplies the built-in column
 * list. The list is built once, on the first call, and handed out by reference afterwards. It
 * names its kinds itself instead of asking columnKindOf, so the two have to agree: "i2" is Integer
 * in both.
 */
#include "template_columns.h"

namespace plenvo {

ColumnKind columnKindOf(const QString& fieldType) {
    static const QStringList integers = {"i1", "i2", "i4", "i8", "ui1", "ui2", "ui4", "ui8"};
    const QString t = fieldType.toLower();
    if (integers.contains(t)) return ColumnKind::Integer;
    if (t == "string" || t == "string.uni") return ColumnKind::Text;
    if (t == "bin.hex") return ColumnKind::Blob;
    // An unknown type is no error: the reader keeps such a column and its values as text.
    return ColumnKind::Other;
}

const QVector<ColumnDef>& templateColumns() {
    static const QVector<ColumnDef> columns = [] {
        auto integer = [](const QString& name, const char* type) {
            return ColumnDef{name, type, {}, 0, ColumnKind::Integer};
        };
        auto text = [](const QString& name, int width) {
            return ColumnDef{name, "string", {}, width, ColumnKind::Text};
        };
        // Type, subtype and width reappear in the FIELD elements, so a change here changes the
        // files.
        return QVector<ColumnDef>{
            integer(col::version, "i2"),
            integer(col::action, "i2"),
            integer(col::subcmd, "i2"),
            integer(col::flags, "i4"),
            integer(col::posx, "i4"),
            integer(col::posy, "i4"),
            integer(col::sizex, "i4"),
            integer(col::sizey, "i4"),
            integer(col::len, "i4"),
            text(col::fname, 32),
            integer(col::fstyle, "i2"),
            integer(col::fsize, "i2"),
            integer(col::fwidth, "i2"),
            integer(col::fcolor, "i4"),
            integer(col::fchset, "i2"),
            integer(col::orient, "i2"),
            integer(col::align, "i4"),
            text(col::text, 254),
            ColumnDef{col::blob, "bin.hex", "Binary", 0, ColumnKind::Blob},
        };
    }();
    return columns;
}

}  // namespace plenvo
