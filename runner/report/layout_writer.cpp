/*
 * Writes a Layout as a new table beside the target and then renames it into place. Each element
 * passes through a RecordBuilder, which starts from the element's stored bytes, or from a blank
 * record, and takes the model's values from one of the put functions. Memo texts wait in the
 * builder until append, because their blocks must be made anew in the new memo file. RecordStream
 * sets the order: page, bands, objects, variables, with the kept records slipped in at their
 * counted positions.
 */
#include "runner/report/layout_writer.h"

#include <chrono>
#include <cmath>
#include <memory>

#include "runner/report/layout_columns.h"
#include "runner/report/layout_reader.h"
#include "xbase/base/error.h"
#include "xbase/file/path_util.h"
#include "xbase/table/field_codec.h"

namespace portiva::report {

namespace {

// One record being built from its stored bytes; puts change a column only when its meaning
// differs.
class RecordBuilder {
  public:
    // Stored bytes are used only if their length equals the new table's record length, because
    // field offsets are applied to them directly. Otherwise the record starts blank and counts as
    // fresh, and the stored memos are ignored too.
    RecordBuilder(xbase::Table& table, const Stored& stored) : table_(table) {
        const auto& s = table.structure();
        memos_.resize(s.fields.size());
        if (!stored.empty() && stored.bytes.size() == s.recordLength) {
            bytes_ = stored.bytes;
            for (const auto& [index, text] : stored.memos)
                if (index >= 0 && static_cast<std::size_t>(index) < memos_.size())
                    memos_[static_cast<std::size_t>(index)] = text;
        } else {
            bytes_ = table.blankRecord();
            fresh_ = true;
        }
        // The first byte of a table record is its deletion mark, so whatever the stored bytes
        // held, the record goes out as live.
        bytes_[0] = xbase::kLiveMark;
    }

    bool fresh() const { return fresh_; }

    void number(const char* name, double value) {
        const xbase::Field* f = field(name);
        if (!f || f->isMemo()) return;
        if (f->type == 'N' || f->type == 'F') {
            const double now = xbase::parseNumber(bytes_.data() + f->offset, f->length);
            // Leaves the original digits alone when the value is the same within 0.0005, so a
            // number that merely went through a double is not reformatted. A fresh record skips
            // this test; otherwise a 0 would stay a blank column.
            if (!fresh_ && std::fabs(now - value) < 0.0005) return;
            // Gives up decimals until the number fits the column. In a column 8 wide with 3
            // decimals, 12345.678 needs 9 characters, so it is stored as 12345.68. Only a number
            // that does not fit even without decimals raises the error.
            for (int d = f->decimals; d >= 0; --d)
                if (xbase::formatNumber(value, f->length, d, bytes_.data() + f->offset)) return;
            throw xbase::Error(xbase::err::kNumericOverflow, "Zahl passt nicht in Feld " + f->name +
                                                                 ": " + std::to_string(value));
        }
        table_.setValue(bytes_, *f, xbase::Value::numeric(value));
    }
    void flag(const char* name, bool value) {
        const xbase::Field* f = field(name);
        if (!f || f->type != 'L') return;
        xbase::Value now;
        table_.getValue(bytes_, *f, now);
        // In a fresh record the value is written even if the blank column already reads as false,
        // so the column holds an explicit F.
        if (!fresh_ && now.isLogical() && now.logical() == value) return;
        bytes_[f->offset] = value ? 'T' : 'F';
    }
    // Character or memo text; trailing blanks of a character column do not count.
    void text(const char* name, const std::string& value) {
        const xbase::Field* f = field(name);
        if (!f) return;
        if (f->isMemo()) {
            // Memo text is only noted here; append stores it and sets the pointer in the record.
            memos_[index(*f)] = value;
            return;
        }
        xbase::Value now;
        table_.getValue(bytes_, *f, now);
        std::string current = now.isCharacter() ? now.text() : std::string();
        current.erase(current.find_last_not_of(' ') + 1);
        if (current == value) return;
        // Text longer than the column is cut at the column's width without an error.
        table_.setValue(bytes_, *f, xbase::Value::character(value.substr(0, f->length)));
    }
    // A text stored quoted: kept when the stored form unquotes to it.
    void quoted(const char* name, const std::string& value) {
        // Nothing stored and nothing to store: the column stays blank instead of receiving a pair
        // of quotes.
        if (value.empty() && stored(name).empty()) return;
        // Keeps the stored spelling, including its kind of quote and any line end after it, as
        // long as it stands for the same text. A stored [Total] is therefore not rewritten with
        // double quotes.
        if (unquoteStored(stored(name)) == value && !stored(name).empty()) return;
        // Takes the first kind of quote that does not occur in the text: a caption 5" pipe is
        // stored between single quotes, and one holding both kinds goes into brackets.
        const char open = value.find('"') == std::string::npos    ? '"'
                          : value.find('\'') == std::string::npos ? '\''
                                                                  : '[';
        text(name, open + value + (open == '[' ? ']' : open));
    }

    // Writes the memo contents and appends the record.
    void append() {
        const auto& fields = table_.structure().fields;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!fields[i].isMemo()) continue;
            // The pointer still refers to a block of the source's memo file. It is cleared first
            // so that a memo which is now empty does not point at some unrelated block in the new
            // file.
            xbase::setMemoBlock(table_.structure(), fields[i], bytes_.data(), 0);
            if (!memos_[i].empty())
                table_.setValue(bytes_, fields[i], xbase::Value::character(memos_[i]));
        }
        table_.append(bytes_);
    }

  private:
    const xbase::Field* field(const char* name) const { return table_.structure().find(name); }
    // Works by pointer distance, so the field must be an element of the table's own field list; a
    // copy of a Field would give a meaningless index.
    std::size_t index(const xbase::Field& f) const {
        return static_cast<std::size_t>(&f - table_.structure().fields.data());
    }
    // Gives the column as it stands now, in its raw form, so an earlier put on the same builder is
    // already reflected.
    std::string stored(const char* name) const {
        const xbase::Field* f = field(name);
        if (!f) return {};
        if (f->isMemo()) return memos_[index(*f)];
        std::string s = bytes_.substr(f->offset, f->length);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }

    xbase::Table& table_;
    std::string bytes_;
    std::vector<std::string> memos_;
    bool fresh_ = false;
};

void putKind(RecordBuilder& r, int type, int code) {
    // Only new records are marked. A record read with a blank platform, which the reader accepts
    // as Windows, keeps it blank.
    if (r.fresh()) r.text("PLATFORM", "WINDOWS");
    r.number("OBJTYPE", type);
    r.number("OBJCODE", code);
}

void putFont(RecordBuilder& r, const Font& f) {
    r.text("FONTFACE", f.face);
    r.number("FONTSIZE", f.size);
    r.number("FONTSTYLE", f.style);
    r.number("RESOID", f.charSet);
}

// The names fit objects only; putHeader passes page values through the same four columns.
void putBox(RecordBuilder& r, double top, double left, double height, double width) {
    r.number("VPOS", top);
    r.number("HPOS", left);
    r.number("HEIGHT", height);
    r.number("WIDTH", width);
}

void putHeader(RecordBuilder& r, const PageSetup& p) {
    putKind(r, objtype::kHeader, 53);
    // Here VPOS takes the number of columns, HPOS the left margin, HEIGHT the column spacing and
    // WIDTH the column width, as readHeader expects.
    putBox(r, p.columns, p.leftMargin, p.columnSpacing, p.columnWidth);
    r.flag("TOP", p.wholePage);
    r.flag("BOTTOM", p.acrossFirst);
    r.text("EXPR", p.printerSettings);
    r.text("PICTURE", p.printerOverrides);
    r.text("TAG", p.deviceNames);
    r.text("TAG2", p.deviceMode);
    putFont(r, p.font);
}

// Does not go through putBox, because a band has no position of its own in the model: VPOS and
// HPOS keep what the record held. WIDTH carries the room a group needs to start on the page, not a
// width.
void putBand(RecordBuilder& r, const Band& b) {
    putKind(r, objtype::kBand, static_cast<int>(b.type));
    r.number("HEIGHT", b.height);
    r.number("WIDTH", b.newPageWhenLess);
    r.flag("PLAIN", b.constantHeight);
    r.text("EXPR", b.expression);
    r.flag("PAGEBREAK", b.newPage);
    r.flag("COLBREAK", b.newColumn);
    r.flag("RESETPAGE", b.resetPage);
    r.flag("NOREPEAT", b.reprintHeader);
    r.flag("EJECTBEFOR", b.withPageHeader);
    r.flag("EJECTAFTER", b.withPageFooter);
    r.text("TAG", b.onEntry);
    r.text("TAG2", b.onExit);
}

int typeOf(ObjectKind k) {
    switch (k) {
        case ObjectKind::Label:
            return objtype::kLabel;
        case ObjectKind::Line:
            return objtype::kLine;
        case ObjectKind::Box:
            return objtype::kBox;
        case ObjectKind::Field:
            return objtype::kField;
        case ObjectKind::Picture:
            return objtype::kPicture;
    }
    // Reached only by a value outside the enumerators; the switch covers every kind.
    return objtype::kLabel;
}

// Counterpart of the switch in readObject; the two must change together. A label does not touch
// OFFSET, so that column keeps its stored value.
void putKindSpecific(RecordBuilder& r, const LayoutObject& o) {
    switch (o.kind) {
        case ObjectKind::Label:
            r.quoted("EXPR", o.text);
            break;
        case ObjectKind::Field:
            r.text("EXPR", o.expression);
            r.quoted("PICTURE", o.picture);
            r.number("OFFSET", static_cast<int>(o.align));
            r.text("FILLCHAR", std::string(1, o.dataType));
            break;
        case ObjectKind::Line:
            r.number("OFFSET", o.horizontal ? 1 : 0);
            break;
        case ObjectKind::Box:
            r.number("OFFSET", o.curvature);
            break;
        case ObjectKind::Picture:
            r.number("OFFSET", static_cast<int>(o.pictureSource));
            r.number("GENERAL", static_cast<int>(o.pictureScale));
            r.text("NAME", o.expression);
            r.quoted("PICTURE", o.picture);
            break;
    }
}

void putObject(RecordBuilder& r, const LayoutObject& o) {
    putKind(r, typeOf(o.kind), o.kind == ObjectKind::Box ? 4 : 0);
    putBox(r, o.top, o.left, o.height, o.width);
    putKindSpecific(r, o);
    // Totals are written for fields and fonts for labels and fields only. For other kinds these
    // columns keep what the record held, even if the model's members were changed.
    if (o.kind == ObjectKind::Field) {
        r.number("TOTALTYPE", static_cast<int>(o.calculation));
        r.number("RESETTOTAL", o.resetAt);
    }
    if (o.kind == ObjectKind::Label || o.kind == ObjectKind::Field) putFont(r, o.font);
    r.number("PENSIZE", o.pen.size);
    r.number("PENPAT", o.pen.pattern);
    // The default colour is written as -1 in all three parts, which reads back as the default.
    r.number("PENRED", o.pen.colour.red);
    r.number("PENGREEN", o.pen.colour.green);
    r.number("PENBLUE", o.pen.colour.blue);
    r.number("FILLPAT", o.fill.pattern);
    r.number("FILLRED", o.fill.colour.red);
    r.number("FILLGREEN", o.fill.colour.green);
    r.number("FILLBLUE", o.fill.colour.blue);
    r.number("MODE", o.transparent ? 1 : 0);
    r.flag("FLOAT", o.floating);
    r.flag("STRETCH", o.stretch);
    r.flag("STRETCHTOP", o.stretchToTallest);
    r.flag("TOP", o.fixToTop);
    r.flag("BOTTOM", o.fixToBottom);
    const PrintWhen& w = o.printWhen;
    r.flag("SUPALWAYS", w.repeatedValues);
    r.flag("SUPOVFLOW", w.onOverflow);
    r.number("SUPRPCOL", w.firstBand);
    r.number("SUPGROUP", w.onGroupChange);
    r.flag("SUPVALCHNG", w.onValueChange);
    r.text("SUPEXPR", w.expression);
    r.flag("NOREPEAT", w.removeLineIfBlank);
    r.text("COMMENT", o.comment);
}

// Shares columns with other records under different meanings: TAG is the initial value here but
// the entry expression in a band, and UNIQUE says whether the variable is released afterwards.
void putVariable(RecordBuilder& r, const ReportVariable& v) {
    putKind(r, objtype::kVariable, 0);
    r.text("NAME", v.name);
    r.text("EXPR", v.value);
    r.text("TAG", v.initial);
    r.flag("UNIQUE", v.releaseAfter);
    r.number("TOTALTYPE", static_cast<int>(v.calculation));
    r.number("RESETTOTAL", v.resetAt);
}

// Writes every record into the open table, kept ones in their places.
class RecordStream {
  public:
    RecordStream(xbase::Table& table, const Layout& layout) : table_(table), layout_(layout) {}

    // Kept records due at this point go out first, then the element, and only then does the count
    // rise. Elements with usable stored bytes keep their UNIQUEID; fresh ones get a new one.
    template <typename Element, typename Put>
    void write(const Element& e, Put&& put) {
        flushKept();
        RecordBuilder r(table_, e.stored);
        if (r.fresh()) r.text("UNIQUEID", freshId());
        put(r, e);
        r.append();
        ++written_;
    }
    void finish() {
        // Lifts the count above any real position, so the remaining kept records all go out,
        // including those whose position lies beyond the end because elements were removed from
        // the layout.
        written_ = 1 << 30;
        flushKept();
    }

  private:
    void flushKept() {
        // A record kept with 3 is written once three elements are out, before the fourth. The scan
        // stops at the first later position, so `kept` must be in ascending order of `after`, as
        // the reader builds it.
        while (next_ < layout_.kept.size() && layout_.kept[next_].after <= written_) {
            RecordBuilder r(table_, layout_.kept[next_].stored);
            r.append();
            ++next_;
        }
    }
    // Builds an underscore and nine base-36 digits, lowest digit first: 37 would give _110000000.
    // Higher digits of the number are dropped.
    std::string freshId() {
        static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        // The running count keeps ids apart when several records are made within one clock tick.
        std::uint64_t n = static_cast<std::uint64_t>(
                              std::chrono::system_clock::now().time_since_epoch().count()) +
                          ++made_;
        std::string id = "_";
        for (int i = 0; i < 9; ++i, n /= 36)
            id += kDigits[n % 36];
        return id;
    }

    xbase::Table& table_;
    const Layout& layout_;
    std::size_t next_ = 0;
    int written_ = 0;
    std::uint64_t made_ = 0;
};

// The order within each vector becomes record order, which readLayout turns back into the same
// band order and drawing order.
void writeRecords(xbase::Table& table, const Layout& layout) {
    RecordStream out(table, layout);
    out.write(layout.page, putHeader);
    for (const Band& b : layout.bands)
        out.write(b, putBand);
    for (const LayoutObject& o : layout.objects)
        out.write(o, putObject);
    for (const ReportVariable& v : layout.variables)
        out.write(v, putVariable);
    out.finish();
}

}  // namespace

void writeLayout(xbase::FileSystem& fs, const std::string& path, const Layout& layout) {
    const std::string folder = xbase::pathFolder(path);
    const std::string temporary = folder + ".~" + xbase::pathName(path);
    xbase::CreateOptions options;
    options.layout = xbase::Layout::Vfp;
    options.codePageMark = layout.codePageMark;
    options.memoBlockSize = 64;
    // Using the source's own columns keeps the record length the same, which lets RecordBuilder
    // accept the stored bytes. A layout made in memory has no columns and gets the standard ones.
    const auto& columns = layout.columns.empty() ? standardColumns() : layout.columns;
    xbase::Table::create(fs, temporary, columns, options, true);
    {
        // The inner block lets go of the table before the renames, since Windows can refuse to
        // rename a file that is still open. If a value does not fit and writeRecords throws, the
        // files at the target path have not been touched.
        auto table =
            xbase::Table::open(fs, temporary, xbase::Access::Exclusive, std::chrono::seconds(2));
        writeRecords(*table, layout);
        table->flush();
    }
    const std::string memoExt = xbase::memoExtensionFor(path);
    const std::string memo = xbase::siblingPath(path, memoExt);
    // Looks for an old memo file whose name differs only in case, such as SALES.FRT beside
    // sales.frt. On a case-sensitive file system the rename would not replace it, and two memo
    // files would remain.
    if (auto old = fs.findNoCase(memo); old && *old != memo) fs.remove(*old);
    // The temporary name ends like the target's, so its memo file has the same extension and can
    // be found from the temporary path.
    fs.rename(xbase::siblingPath(temporary, memoExt), memo);
    fs.rename(temporary, path);
}

}  // namespace portiva::report
