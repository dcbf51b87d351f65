/*
 * Turns a layout table into a Layout in one pass, taking the records in file order. readLayout
 * checks the required columns, then sorts each live record by OBJTYPE and PLATFORM: it goes to one
 * of the read functions, or is kept raw with its position. The read functions see the columns
 * through a RecordView, which gives blank values for absent or unsuitable columns, so they need no
 * checks of their own. Modelled records also keep their raw bytes and memo texts, which the writer
 * starts from.
 */
#include "runner/report/layout_reader.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "runner/report/layout_columns.h"
#include "xbase/base/error.h"
#include "xbase/file/path_util.h"

namespace portiva::report {

namespace {

// One record of the layout table, read by column name; absent columns read blank.
class RecordView {
  public:
    // Holds a reference to the caller's buffer, not a copy. readLayout reuses one buffer for the
    // whole table, so a view is good only until the next record is read.
    RecordView(xbase::Table& table, const std::string& bytes) : table_(table), bytes_(bytes) {}

    // A memo column is turned away before decoding, and a value that is not a number gives 0, so
    // callers cannot tell an absent column from a stored zero.
    double number(const char* name) {
        const xbase::Field* f = table_.structure().find(name);
        if (!f || f->isMemo()) return 0;
        table_.getValue(bytes_, *f, scratch_);
        return scratch_.isNumber() ? scratch_.asDouble() : 0;
    }
    // Rounds to the nearest integer, halves away from zero: a stored 9.6 gives 10, where a plain
    // cast would give 9.
    int whole(const char* name) { return static_cast<int>(std::lround(number(name))); }
    bool flag(const char* name) {
        const xbase::Field* f = table_.structure().find(name);
        if (!f || f->type != 'L') return false;
        table_.getValue(bytes_, *f, scratch_);
        return scratch_.isLogical() && scratch_.logical();
    }
    std::string text(const char* name) {
        const xbase::Field* f = table_.structure().find(name);
        if (!f) return {};
        table_.getValue(bytes_, *f, scratch_);
        if (!scratch_.isCharacter()) return {};
        std::string s = scratch_.text();
        // A fixed-width column is padded with blanks, which are not part of the text. In an
        // all-blank column the search gives npos, and npos + 1 wraps to 0, so the whole string is
        // erased. Memo text keeps its trailing blanks, since some of it is binary (deviceNames,
        // deviceMode).
        if (!f->isMemo()) s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    // An absent column reads as 0, not -1, so a table without the colour columns gives explicit
    // black rather than the default colour.
    Colour colour(const char* red, const char* green, const char* blue) {
        return {whole(red), whole(green), whole(blue)};
    }

  private:
    xbase::Table& table_;
    const std::string& bytes_;
    xbase::Value scratch_;
};

// Copies the memo texts out because the block pointers inside the bytes mean something only in the
// source's memo file. Empty memos get no entry; RecordBuilder treats a missing entry as empty. The
// index counts positions in the table's full field list.
Stored storedRecord(xbase::Table& table, const std::string& bytes) {
    Stored s;
    s.bytes = bytes;
    const auto& fields = table.structure().fields;
    xbase::Value v;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i].isMemo()) continue;
        table.getValue(bytes, fields[i], v);
        if (v.isCharacter() && !v.text().empty())
            s.memos.emplace_back(static_cast<int>(i), v.text());
    }
    return s;
}

// Overwrites all the defaults of Font: blank or absent columns give an empty face and size 0, not
// Arial 10.
Font fontOf(RecordView& r) {
    Font f;
    f.face = r.text("FONTFACE");
    f.size = r.whole("FONTSIZE");
    f.style = r.whole("FONTSTYLE");
    f.charSet = r.whole("RESOID");
    return f;
}

// The header record reuses the position columns for page set-up, so VPOS is a column count here
// and not a distance. A blank or zero count becomes 1. The caller fills in `stored`.
PageSetup readHeader(RecordView& r) {
    PageSetup p;
    p.columns = std::max(1, r.whole("VPOS"));
    p.leftMargin = r.number("HPOS");
    p.columnSpacing = r.number("HEIGHT");
    p.columnWidth = r.number("WIDTH");
    p.wholePage = r.flag("TOP");
    p.acrossFirst = r.flag("BOTTOM");
    p.printerSettings = r.text("EXPR");
    p.printerOverrides = r.text("PICTURE");
    p.deviceNames = r.text("TAG");
    p.deviceMode = r.text("TAG2");
    p.font = fontOf(r);
    return p;
}

Band readBand(RecordView& r) {
    Band b;
    // The code is not checked against the enumerators. BandType is an int underneath, so an
    // unlisted code survives the cast and putBand writes the same number back.
    b.type = static_cast<BandType>(r.whole("OBJCODE"));
    b.height = r.number("HEIGHT");
    b.constantHeight = r.flag("PLAIN");
    b.expression = r.text("EXPR");
    b.newPage = r.flag("PAGEBREAK");
    b.newColumn = r.flag("COLBREAK");
    b.resetPage = r.flag("RESETPAGE");
    b.reprintHeader = r.flag("NOREPEAT");
    b.newPageWhenLess = r.number("WIDTH");
    b.withPageHeader = r.flag("EJECTBEFOR");
    b.withPageFooter = r.flag("EJECTAFTER");
    b.onEntry = r.text("TAG");
    b.onExit = r.text("TAG2");
    return b;
}

// Relies on the caller having filtered the type: readLayout sends only object types here, so the
// default case means a picture. A type newly accepted by isModelType needs its own case, or it
// will be read as a picture.
ObjectKind kindOf(int type) {
    switch (type) {
        case objtype::kLabel:
            return ObjectKind::Label;
        case objtype::kLine:
            return ObjectKind::Line;
        case objtype::kBox:
            return ObjectKind::Box;
        case objtype::kField:
            return ObjectKind::Field;
        default:
            return ObjectKind::Picture;
    }
}

PrintWhen readPrintWhen(RecordView& r) {
    PrintWhen w;
    w.repeatedValues = r.flag("SUPALWAYS");
    w.onOverflow = r.flag("SUPOVFLOW");
    w.firstBand = r.whole("SUPRPCOL");
    w.onGroupChange = r.whole("SUPGROUP");
    w.onValueChange = r.flag("SUPVALCHNG");
    w.expression = r.text("SUPEXPR");
    w.removeLineIfBlank = r.flag("NOREPEAT");
    return w;
}

// OFFSET means something different for each kind: alignment, line direction, corner curvature or
// picture source. It is therefore read once and interpreted in the switch, which putKindSpecific
// mirrors when writing.
LayoutObject readObject(RecordView& r, int type) {
    LayoutObject o;
    o.kind = kindOf(type);
    o.top = r.number("VPOS");
    o.left = r.number("HPOS");
    o.height = r.number("HEIGHT");
    o.width = r.number("WIDTH");
    const int offset = r.whole("OFFSET");
    switch (o.kind) {
        case ObjectKind::Label:
            o.text = unquoteStored(r.text("EXPR"));
            break;
        case ObjectKind::Field:
            o.expression = r.text("EXPR");
            o.picture = unquoteStored(r.text("PICTURE"));
            o.align = offset == 1 ? Align::Right : offset == 2 ? Align::Centre : Align::Left;
            break;
        case ObjectKind::Line:
            o.horizontal = offset != 0;
            break;
        case ObjectKind::Box:
            o.curvature = offset;
            break;
        case ObjectKind::Picture:
            // Clamping keeps the cast within the enumerators: a stored 7 becomes 2 (Expression)
            // and a negative value becomes 0 (File).
            o.pictureSource = static_cast<PictureSource>(std::clamp(offset, 0, 2));
            o.pictureScale = static_cast<PictureScale>(std::clamp(r.whole("GENERAL"), 0, 2));
            o.expression = r.text("NAME");
            o.picture = unquoteStored(r.text("PICTURE"));
            break;
    }
    const std::string type1 = r.text("FILLCHAR");
    // Only the first character counts, and a blank column means character data.
    o.dataType = type1.empty() ? 'C' : type1[0];
    o.calculation = static_cast<Calculation>(std::clamp(r.whole("TOTALTYPE"), 0, 7));
    o.resetAt = r.whole("RESETTOTAL");
    o.font = fontOf(r);
    o.pen = {r.whole("PENSIZE"), r.whole("PENPAT"), r.colour("PENRED", "PENGREEN", "PENBLUE")};
    o.fill = {r.whole("FILLPAT"), r.colour("FILLRED", "FILLGREEN", "FILLBLUE")};
    o.transparent = (r.whole("MODE") & 1) != 0;
    o.floating = r.flag("FLOAT");
    o.stretch = r.flag("STRETCH");
    o.stretchToTallest = r.flag("STRETCHTOP");
    o.fixToTop = r.flag("TOP");
    o.fixToBottom = r.flag("BOTTOM");
    o.printWhen = readPrintWhen(r);
    o.comment = r.text("COMMENT");
    return o;
}

ReportVariable readVariable(RecordView& r) {
    ReportVariable v;
    v.name = r.text("NAME");
    v.value = r.text("EXPR");
    v.initial = r.text("TAG");
    v.releaseAfter = r.flag("UNIQUE");
    v.calculation = static_cast<Calculation>(std::clamp(r.whole("TOTALTYPE"), 0, 7));
    // Taken over unclamped, since group codes have no fixed upper end: group 2 is stored as 7.
    v.resetAt = r.whole("RESETTOTAL");
    return v;
}

// Decides which records are interpreted and which are only kept. It must agree with the branches
// in readLayout, where everything that is not a header, band or variable is read as an object.
bool isModelType(int type) {
    switch (type) {
        case objtype::kHeader:
        case objtype::kLabel:
        case objtype::kLine:
        case objtype::kBox:
        case objtype::kField:
        case objtype::kBand:
        case objtype::kPicture:
        case objtype::kVariable:
            return true;
        default:
            return false;
    }
}

// The writer creates its table from these specs. They have to reproduce the source's record
// length, or the stored bytes will not be accepted as a starting point there.
xbase::FieldSpec specOf(const xbase::Field& f) {
    xbase::FieldSpec s;
    s.name = f.name;
    s.type = f.type;
    s.length = f.length;
    s.decimals = f.decimals;
    s.nullable = f.nullable();
    s.binary = (f.flags & 0x04) != 0;
    return s;
}

[[noreturn]] void notALayout(const std::string& path, const std::string& why) {
    throw xbase::Error(xbase::err::kNotATable, "kein Layout: " + path + " (" + why + ")");
}

}  // namespace

LayoutKind kindOfPath(const std::string& path) {
    const std::string name = xbase::pathName(path);
    // Searching the bare file name keeps a dot in a folder name from being taken for the
    // extension.
    const auto dot = name.rfind('.');
    return dot != std::string::npos && xbase::equalsNoCase(name.substr(dot + 1), "lbx")
               ? LayoutKind::Label
               : LayoutKind::Report;
}

std::string unquoteStored(const std::string& stored) {
    // Line ends are cut from a copy, so text that turns out not to be quoted is returned with its
    // line ends intact. The length check keeps a lone quote from serving as both opening and
    // closing mark. For example, [Total] followed by CR LF gives Total.
    std::string s = stored;
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    if (s.size() >= 2) {
        const char open = s.front();
        const char close = open == '[' ? ']' : open;
        if ((open == '"' || open == '\'' || open == '[') && s.back() == close)
            return s.substr(1, s.size() - 2);
    }
    return stored;
}

Layout readLayout(xbase::FileSystem& fs, const std::string& path) {
    auto table = xbase::Table::open(fs, path, xbase::Access::ReadOnly, std::chrono::seconds(2));
    const auto& structure = table->structure();
    for (std::string_view name : kRequiredColumns)
        if (!structure.find(name)) notALayout(path, "Feld " + std::string(name) + " fehlt");
    Layout layout;
    layout.kind = kindOfPath(path);
    layout.codePageMark = structure.codePageMark;
    for (const xbase::Field* f : structure.userFields())
        layout.columns.push_back(specOf(*f));
    layout.objects.reserve(structure.recordCount);
    bool header = false;
    int modelRecords = 0;
    std::string bytes;
    // Record numbers start at 1, and the loop ends when readRecord returns false.
    for (std::uint32_t recno = 1; table->readRecord(recno, bytes, true); ++recno) {
        if (table->isDeleted(bytes)) continue;
        RecordView r(*table, bytes);
        const int type = r.whole("OBJTYPE");
        std::string platform = r.text("PLATFORM");
        // A blank platform counts as Windows, so tables that leave the column empty are still read
        // into the model.
        const bool windows = xbase::equalsNoCase(platform, "WINDOWS") || platform.empty();
        // Only the first header sets up the page; a later one is kept raw instead of overwriting
        // it.
        if (!windows || !isModelType(type) || (type == objtype::kHeader && header)) {
            // The position is the number of modelled records so far: after a header and two bands,
            // a comment is kept with 3. Kept records do not raise the count, so neighbours share a
            // number and stay in order.
            layout.kept.push_back({modelRecords, storedRecord(*table, bytes)});
            continue;
        }
        ++modelRecords;
        if (type == objtype::kHeader) {
            header = true;
            layout.page = readHeader(r);
            layout.page.stored = storedRecord(*table, bytes);
        } else if (type == objtype::kBand) {
            layout.bands.push_back(readBand(r));
            layout.bands.back().stored = storedRecord(*table, bytes);
        } else if (type == objtype::kVariable) {
            layout.variables.push_back(readVariable(r));
            layout.variables.back().stored = storedRecord(*table, bytes);
        } else {
            layout.objects.push_back(readObject(r, type));
            layout.objects.back().stored = storedRecord(*table, bytes);
        }
    }
    // Also reached for a table without live records, since nothing has set the flag.
    if (!header) notALayout(path, "kein Kopfsatz");
    return layout;
}

}  // namespace portiva::report
