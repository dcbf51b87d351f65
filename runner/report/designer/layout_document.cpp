/*
 * Holds the report layout being edited and turns it into what a design surface shows: bands, and
 * objects placed relative to their band. Edits work on a copy of the layout, which change() wraps
 * with the current one in an undo command; pushing that command installs the copy through
 * restore() and emits changed(). Objects are addressed by their 1-based position in the layout, so
 * ids hold only until objects are removed or an undo or redo alters the list. Stored tops count
 * over the whole layout, so edits that alter bands go through changeBands(), which notes each
 * object's band and offset first and works out its top again afterwards.
 */
#include "runner/report/designer/layout_document.h"

#include <QUndoCommand>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>

#include "runner/report/designer/design_units.h"
#include "runner/report/designer/dialog_parts.h"
#include "runner/report/layout_columns.h"
#include "runner/report/layout_geometry.h"
#include "xbase/base/codepage.h"
#include "xbase/table/field_codec.h"

namespace portiva::report::designer {

namespace {

// One undo step as two complete layouts, so any edit can be reversed without code of its own.
// QUndoStack::push() calls redo() at once, which means that pushing the command is also what first
// applies the edit.
class SnapshotCommand : public QUndoCommand {
  public:
    SnapshotCommand(LayoutDocument* document, Layout before, Layout after, const QString& what,
                    QString joinKey)
        : QUndoCommand(what),
          document_(document),
          before_(std::move(before)),
          after_(std::move(after)),
          joinKey_(std::move(joinKey)) {}
    void undo() override { document_->restore(before_); }
    void redo() override { document_->restore(after_); }
    // Steps that may join share one id; whether they do is up to their keys.
    int id() const override { return joinKey_.isEmpty() ? -1 : 1; }
    // Called by the stack only when both ids are equal and not -1. The cast therefore relies on no
    // other command class on this stack using id 1. Merging keeps the older before_ and takes the
    // newer after_, so ten joined key presses are undone in one go.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const SnapshotCommand*>(other);
        if (next->joinKey_ != joinKey_) return false;
        after_ = next->after_;
        return true;
    }

  private:
    // Not owned; the document has to outlive the command, since undo and redo write into it.
    LayoutDocument* document_;
    Layout before_;
    Layout after_;
    // Empty means that the step stands alone and is never merged.
    QString joinKey_;
};

QFont qtFont(const Font& f) {
    QFont font(qtText(f.face));
    // Qt accepts only point sizes above zero, so a font stored without a size is shown at 10
    // points.
    font.setPointSizeF(f.size > 0 ? f.size : 10);
    font.setBold(f.style & fontstyle::kBold);
    font.setItalic(f.style & fontstyle::kItalic);
    font.setUnderline(f.style & fontstyle::kUnderline);
    font.setStrikeOut(f.style & fontstyle::kStrikeOut);
    return font;
}

Qt::Alignment qtAlign(Align a) {
    switch (a) {
        case Align::Right:
            return Qt::AlignRight;
        case Align::Centre:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignLeft;
    }
}

// The text drawn inside an object: a label's own text, a field's expression, and for a picture its
// file or the expression that supplies it. Lines and boxes have none.
QString shownText(const LayoutObject& o) {
    switch (o.kind) {
        case ObjectKind::Label:
            return qtText(o.text);
        case ObjectKind::Field:
            return qtText(o.expression);
        case ObjectKind::Picture:
            return qtText(o.pictureSource == PictureSource::File ? o.picture : o.expression);
        default:
            return {};
    }
}

// Columns of stored records and where each begins in a record.
struct ColumnAt {
    std::size_t offset;
    int length;
    int decimals;
};
// Computes the offsets by adding up column lengths, falling back to the standard columns when the
// layout brings none. With lengths 8, 10 and 3 the columns begin at 1, 9 and 19. The result is a
// copy and stays usable while the layout is being edited.
std::vector<std::pair<std::string, ColumnAt>> columnOffsets(const Layout& layout) {
    const auto& columns = layout.columns.empty() ? standardColumns() : layout.columns;
    std::vector<std::pair<std::string, ColumnAt>> out;
    std::size_t at = 1;  // after the deletion mark
    for (const xbase::FieldSpec& c : columns) {
        out.push_back({c.name, {at, c.length, c.decimals}});
        at += static_cast<std::size_t>(c.length);
    }
    return out;
}

// Returns the raw characters including any padding. An unknown name, or a record too short to hold
// the whole column, gives an empty string rather than a partial value.
std::string columnText(const std::vector<std::pair<std::string, ColumnAt>>& columns,
                       const std::string& bytes, const std::string& name) {
    for (const auto& [n, c] : columns)
        if (n == name && c.offset + c.length <= bytes.size())
            return bytes.substr(c.offset, c.length);
    return {};
}

// Blank, absent or non-numeric columns count as 0, because atof finds no number in them. Callers
// cannot tell that from a stored 0.
double columnNumber(const std::vector<std::pair<std::string, ColumnAt>>& columns,
                    const std::string& bytes, const std::string& name) {
    return std::atof(columnText(columns, bytes, name).c_str());
}

// Record types that stand for nothing on a band: comment, header, the old work-area and index
// records, object groups, printer driver, font resources, the data environment.
bool placeless(int objtype) {
    static const std::set<int> kinds = {0, 1, 2, 3, 4, 10, 21, 23, 25, 26};
    return kinds.contains(objtype);
}

// The band and offset of a kept record that stands on a band; nullopt for the others.
std::optional<report::Placement> keptPlacement(
    const Layout& layout, const std::vector<std::pair<std::string, ColumnAt>>& columns,
    const KeptRecord& kept) {
    const std::string& bytes = kept.stored.bytes;
    const std::string platform = columnText(columns, bytes, "PLATFORM");
    const int type = static_cast<int>(columnNumber(columns, bytes, "OBJTYPE"));
    // rfind with position 0 tests the prefix only, so trailing blanks in the column do not matter.
    // The check for empty bands comes before placeTop(), which needs a band to place the record
    // on.
    if (platform.rfind("WINDOWS", 0) != 0 || placeless(type) || layout.bands.empty())
        return std::nullopt;
    return placeTop(layout, columnNumber(columns, bytes, "VPOS"));
}

// Writes `value` into a numeric column of stored record bytes; false when it does not fit.
bool setColumnNumber(const std::vector<std::pair<std::string, ColumnAt>>& columns,
                     std::string& bytes, const std::string& name, double value) {
    for (const auto& [n, c] : columns)
        if (n == name && c.offset + c.length <= bytes.size()) {
            // Gives up decimals one at a time until the number fits the column width. In a column
            // of 9 characters with 3 decimals, 123456.789 needs 10 characters and is written as
            // 123456.79 instead. Only when even the whole number is too wide does the write fail.
            for (int d = c.decimals; d >= 0; --d)
                if (xbase::formatNumber(value, c.length, d, bytes.data() + c.offset)) return true;
            return false;
        }
    return false;
}

// A group reset or print-when code after the groups were renumbered (0 = the group is gone).
int renumbered(int code, const std::vector<int>& newGroupOf, int gone) {
    const int g = reset::groupOf(code);
    if (g == 0 || g > static_cast<int>(newGroupOf.size())) return code;
    return newGroupOf[g - 1] > 0 ? reset::resetGroup(newGroupOf[g - 1]) : gone;
}

// Bands that come ahead of the group headers. Together with detailBlock() this defines the band
// order that regroupBands() builds.
bool before(BandType t) {
    return t == BandType::Title || t == BandType::PageHeader || t == BandType::ColumnHeader;
}
bool detailBlock(BandType t) {
    return t == BandType::Detail || t == BandType::DetailHeader || t == BandType::DetailFooter;
}

}  // namespace

DesignKind designKind(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Label:
            return DesignKind::Label;
        case ObjectKind::Line:
            return DesignKind::Line;
        case ObjectKind::Box:
            return DesignKind::Box;
        case ObjectKind::Field:
            return DesignKind::Field;
        case ObjectKind::Picture:
            return DesignKind::Picture;
    }
    return DesignKind::Unknown;
}

// Builds an object with the defaults for its kind but without position or size, which insert()
// fills in. The page font is used only if it names a face. Kinds without a case of their own,
// Unknown included, become transparent labels.
LayoutObject newObject(const Layout& layout, DesignKind kind) {
    LayoutObject o;
    o.font = layout.page.font.face.empty() ? Font{} : layout.page.font;
    switch (kind) {
        case DesignKind::Line:
            o.kind = ObjectKind::Line;
            o.pen.size = 1;
            break;
        case DesignKind::Box:
            o.kind = ObjectKind::Box;
            o.pen.size = 1;
            break;
        case DesignKind::Field:
            o.kind = ObjectKind::Field;
            break;
        case DesignKind::Picture:
            o.kind = ObjectKind::Picture;
            o.pictureScale = PictureScale::KeepShape;
            break;
        default:
            o.kind = ObjectKind::Label;
            o.transparent = true;
            break;
    }
    return o;
}

// `band` must be a valid index, as it is not checked here. Group bands are numbered by counting
// those of the same type up to and including this one.
QString bandTitle(const Layout& layout, std::size_t band) {
    const Band& b = layout.bands[band];
    int headers = 0, footers = 0;
    for (std::size_t i = 0; i <= band; ++i) {
        headers += layout.bands[i].type == BandType::GroupHeader;
        footers += layout.bands[i].type == BandType::GroupFooter;
    }
    switch (b.type) {
        case BandType::Title:
            return QStringLiteral("Titel");
        case BandType::PageHeader:
            return QStringLiteral("Seitenkopf");
        case BandType::ColumnHeader:
            return QStringLiteral("Spaltenkopf");
        case BandType::GroupHeader:
            return QStringLiteral("Gruppenkopf %1: %2").arg(headers).arg(qtText(b.expression));
        case BandType::Detail:
            return QStringLiteral("Detail");
        case BandType::GroupFooter: {
            // Footers stand innermost first, so their count runs against the group number. With 3
            // groups the first footer belongs to group 3 and the third to 3 - 3 + 1 = 1.
            const int group = layout.groupCount() - footers + 1;
            const Band* header = layout.groupHeader(group);
            return QStringLiteral("Gruppenfuß %1: %2")
                .arg(group)
                .arg(header ? qtText(header->expression) : QString());
        }
        case BandType::ColumnFooter:
            return QStringLiteral("Spaltenfuß");
        case BandType::PageFooter:
            return QStringLiteral("Seitenfuß");
        case BandType::Summary:
            return QStringLiteral("Zusammenfassung");
        case BandType::DetailHeader:
            return QStringLiteral("Detailkopf");
        case BandType::DetailFooter:
            return QStringLiteral("Detailfuß");
    }
    return QStringLiteral("Bereich");
}

LayoutDocument::LayoutDocument(Layout layout, QObject* parent)
    : QObject(parent), layout_(std::move(layout)) {}

QString LayoutDocument::bandName(std::size_t band) const {
    return bandTitle(layout_, band);
}

// Builds a fresh description on every call. Objects get positive ids from their list position,
// while placeholders() adds the kept records with negative ids, so the two ranges cannot collide.
DesignContent LayoutDocument::content() const {
    DesignContent c;
    for (std::size_t b = 0; b < layout_.bands.size(); ++b)
        c.bands.push_back({bandName(b), layout_.bands[b].height});
    // The result runs parallel to layout_.objects: entry k gives the band of object k and its
    // offset from that band's top.
    const auto places = placeObjects(layout_);
    for (std::size_t k = 0; k < layout_.objects.size(); ++k) {
        const LayoutObject& o = layout_.objects[k];
        DesignObject d;
        d.id = static_cast<int>(k) + 1;
        d.kind = designKind(o.kind);
        d.band = static_cast<int>(places[k].band);
        d.rect = QRectF(o.left, places[k].offset, o.width, o.height);
        d.text = shownText(o);
        d.font = qtFont(o.font);
        d.alignment = qtAlign(o.align);
        if (!o.pen.colour.isDefault())
            d.colour = QColor(o.pen.colour.red, o.pen.colour.green, o.pen.colour.blue);
        c.objects.push_back(d);
    }
    placeholders(c);
    const PageSetup& page = layout_.page;
    const double paper = page.paperSize().first;
    // With several columns the design area is one column wide. Otherwise it is the paper without
    // the left margin, but at least half the paper: for paper 80000 and margin 50000 the remaining
    // 30000 is raised to 40000, so a large margin cannot shrink the area to nothing.
    c.widthFru = page.columns > 1 && page.columnWidth > 0
                     ? page.columnWidth
                     : std::max(paper - page.leftMargin, paper / 2);
    return c;
}

// Shows records the model does not interpret as locked boxes, reading their geometry straight from
// the stored bytes. Their negative ids are rejected by object(), so the editing methods that look
// ids up there skip them.
void LayoutDocument::placeholders(DesignContent& c) const {
    const auto columns = columnOffsets(layout_);
    int id = 0;
    for (const KeptRecord& k : layout_.kept) {
        // Counted down before the record can be skipped, so id -k always means kept[k - 1], even
        // when earlier records have no place on a band.
        --id;
        const auto at = keptPlacement(layout_, columns, k);
        if (!at) continue;
        const std::string& bytes = k.stored.bytes;
        DesignObject d;
        d.id = id;
        d.kind = DesignKind::Unknown;
        d.locked = true;
        d.band = static_cast<int>(at->band);
        d.rect =
            QRectF(columnNumber(columns, bytes, "HPOS"), at->offset,
                   columnNumber(columns, bytes, "WIDTH"), columnNumber(columns, bytes, "HEIGHT"));
        d.text = QStringLiteral("unbekanntes Objekt (Typ %1)")
                     .arg(static_cast<int>(columnNumber(columns, bytes, "OBJTYPE")));
        c.objects.push_back(d);
    }
}

// The one route by which edits here reach layout_. `edit` runs immediately on a copy, so lambdas
// may capture locals by reference. By the time this returns the new layout is installed and
// changed() has been emitted; pointers and references into the former layout must not be used any
// more.
void LayoutDocument::change(const QString& what, const std::function<void(Layout&)>& edit,
                            const QString& joinKey) {
    Layout after = layout_;
    edit(after);
    undo_.push(new SnapshotCommand(this, layout_, std::move(after), what, joinKey));
}

// Meant for SnapshotCommand: it replaces the layout without recording a step, so calling it
// directly would leave the undo history out of line with the document.
void LayoutDocument::restore(const Layout& layout) {
    layout_ = layout;
    emit changed();
}

// Maps ids 1 to n to the list and returns null for 0, placeholder ids and anything too large. The
// pointer refers into layout_ and lasts only until the next change.
const LayoutObject* LayoutDocument::object(int id) const {
    if (id < 1 || id > static_cast<int>(layout_.objects.size())) return nullptr;
    return &layout_.objects[static_cast<std::size_t>(id - 1)];
}

// Moves and resizes objects, taking each rect's top as an offset within its band. Entries with an
// unknown id or band are dropped, and if nothing is left or nothing would differ, no step is
// recorded.
void LayoutDocument::place(const std::vector<Placement>& placements, const QString& what,
                           bool stepwise) {
    std::vector<Placement> valid;
    QString joinKey;
    for (const Placement& p : placements)
        if (object(p.id) && p.band >= 0 && p.band < static_cast<int>(layout_.bands.size())) {
            valid.push_back(p);
            // The key becomes the action text followed by the ids, for instance ending in " 3 7".
            // Successive steps therefore join only for the same action on the same objects in the
            // same order; any other selection starts a new undo step.
            if (stepwise) joinKey += QStringLiteral(" %1").arg(p.id);
        }
    // A drag that snaps back to where the object was, or a key at the left edge, is no step.
    const bool moves = std::any_of(valid.begin(), valid.end(), [this](const Placement& p) {
        const LayoutObject& o = layout_.objects[static_cast<std::size_t>(p.id - 1)];
        return o.left != p.rect.left() || o.width != p.rect.width() ||
               o.height != p.rect.height() ||
               o.top != layout_.placeOn(static_cast<std::size_t>(p.band), p.rect.top());
    });
    if (!moves) return;
    if (stepwise) joinKey.prepend(what);
    change(
        what,
        [&](Layout& l) {
            for (const Placement& p : valid) {
                LayoutObject& o = l.objects[static_cast<std::size_t>(p.id - 1)];
                o.left = p.rect.left();
                // Only the top is stored, counted over the whole layout, so moving an object to
                // another band comes down to giving it a top inside that band.
                o.top = l.placeOn(static_cast<std::size_t>(p.band), p.rect.top());
                o.width = p.rect.width();
                o.height = p.rect.height();
                // A line has no separate direction control here; the longer side decides, and a
                // tie counts as horizontal.
                if (o.kind == ObjectKind::Line) o.horizontal = o.width >= o.height;
            }
        },
        joinKey);
}

// Runs a band edit and carries the contents along. `editBands` returns, for each new band, the
// index it had before or -1 for a new one. It may alter objects in place but must not add, remove
// or reorder objects or kept records, because the places noted beforehand are matched by position.
void LayoutDocument::changeBands(const QString& what,
                                 const std::function<std::vector<int>(Layout&)>& editBands) {
    change(what, [&](Layout& l) {
        // Has to be read before the edit: once bands change, an old top may fall into a different
        // band and the link between object and band is lost.
        const auto places = placeObjects(l);
        const auto columns = columnOffsets(l);
        std::vector<std::optional<report::Placement>> keptPlaces;
        for (const KeptRecord& k : l.kept)
            keptPlaces.push_back(keptPlacement(l, columns, k));
        const std::size_t oldCount = l.bands.size();
        const std::vector<int> oldOf = editBands(l);
        // Inverts the mapping. For three old bands and oldOf = {0, -1, 2}, newOf becomes {0, -1,
        // 2}: old band 1 is gone, and the new band in the middle has no predecessor. Old bands not
        // named in oldOf keep -1, which marks their contents for removal.
        std::vector<int> newOf(oldCount, -1);
        for (std::size_t i = 0; i < oldOf.size(); ++i)
            if (oldOf[i] >= 0) newOf[static_cast<std::size_t>(oldOf[i])] = static_cast<int>(i);
        std::vector<LayoutObject> objects;
        for (std::size_t k = 0; k < l.objects.size(); ++k) {
            // Without old bands newOf is empty and must not be indexed, so the objects are then
            // dropped like those of a removed band.
            const int band = oldCount == 0 ? -1 : newOf[places[k].band];
            if (band < 0) continue;
            LayoutObject o = l.objects[k];
            // The offset within the band stays the same while the top is computed from the new
            // bands, so objects below a heightened band move down with their own band.
            o.top = l.placeOn(static_cast<std::size_t>(band), places[k].offset);
            objects.push_back(std::move(o));
        }
        l.objects = std::move(objects);
        // Records the model keeps unread follow their band like the objects, and go with it;
        // the rest stay where they are.
        std::vector<KeptRecord> kept;
        for (std::size_t k = 0; k < l.kept.size(); ++k) {
            KeptRecord record = l.kept[k];
            if (const auto& at = keptPlaces[k]) {
                const int band = newOf[at->band];
                if (band < 0) continue;
                // A top too large for the column leaves the record where it was.
                setColumnNumber(columns, record.stored.bytes, "VPOS",
                                l.placeOn(static_cast<std::size_t>(band), at->offset));
            }
            kept.push_back(std::move(record));
        }
        l.kept = std::move(kept);
    });
}

// An unchanged height records no step, and a negative one becomes 0. The work is left to
// replaceBand() so that the contents of the bands below shift accordingly.
void LayoutDocument::setBandHeight(int band, double heightFru) {
    if (band < 0 || band >= static_cast<int>(layout_.bands.size())) return;
    if (layout_.bands[static_cast<std::size_t>(band)].height == heightFru) return;
    Band changed = layout_.bands[static_cast<std::size_t>(band)];
    changed.height = std::max(0.0, heightFru);
    replaceBand(band, changed);
}

void LayoutDocument::replaceBand(int band, const Band& properties) {
    if (band < 0 || band >= static_cast<int>(layout_.bands.size())) return;
    changeBands(QStringLiteral("Bereich"), [&](Layout& l) {
        l.bands[static_cast<std::size_t>(band)] = properties;
        // The identity mapping says that no band came or went, so changeBands() removes nothing
        // and only recomputes tops for the new heights.
        std::vector<int> same(l.bands.size());
        for (std::size_t i = 0; i < same.size(); ++i)
            same[i] = static_cast<int>(i);
        return same;
    });
}

// Adds the object at the end of the list and returns its id, or 0 when there is no band to hold
// it. A band index out of range is clamped to the first or last band instead of being refused.
int LayoutDocument::insert(LayoutObject object, const Placement& where) {
    if (layout_.bands.empty()) return 0;
    const auto band = static_cast<std::size_t>(
        std::clamp(where.band, 0, static_cast<int>(layout_.bands.size()) - 1));
    object.left = where.rect.left();
    object.top = layout_.placeOn(band, where.rect.top());
    object.width = where.rect.width();
    object.height = where.rect.height();
    if (object.kind == ObjectKind::Line) object.horizontal = object.width >= object.height;
    change(QStringLiteral("Einfügen"), [&](Layout& l) { l.objects.push_back(object); });
    // The change has already been applied, so the list size is the id of the object just appended.
    return static_cast<int>(layout_.objects.size());
}

void LayoutDocument::remove(const std::vector<int>& ids) {
    // The descending set drops duplicate ids and fixes the order of erasure. For ids 2 and 5,
    // object 5 goes first and object 2 is still at index 1; the other way round, 5 would have slid
    // to index 3.
    std::set<int, std::greater<>> doomed;
    for (int id : ids)
        if (object(id)) doomed.insert(id);
    if (doomed.empty()) return;
    change(QStringLiteral("Löschen"), [&](Layout& l) {
        for (int id : doomed)
            l.objects.erase(l.objects.begin() + (id - 1));
    });
}

void LayoutDocument::arrange(const std::vector<int>& ids, Arrangement how) {
    std::vector<int> valid;
    std::vector<QRectF> rects;
    for (int id : ids)
        if (const LayoutObject* o = object(id)) {
            valid.push_back(id);
            // These tops are layout-wide, not band offsets as in place(), so objects from
            // different bands can be aligned with each other.
            rects.push_back(QRectF(o->left, o->top, o->width, o->height));
        }
    // Arranging needs something to arrange against, so fewer than two known objects leave the
    // layout alone.
    if (valid.size() < 2) return;
    const auto arranged = designer::arrange(rects, how);
    change(QStringLiteral("Ausrichten"), [&](Layout& l) {
        for (std::size_t i = 0; i < valid.size(); ++i) {
            LayoutObject& o = l.objects[static_cast<std::size_t>(valid[i] - 1)];
            // Results are matched by index and kept from going above or left of the layout's
            // origin.
            o.left = std::max(0.0, arranged[i].left());
            o.top = std::max(0.0, arranged[i].top());
            o.width = arranged[i].width();
            o.height = arranged[i].height();
        }
    });
}

// Takes over the given object whole, position included; its top must already be layout-wide, as no
// band offset is applied here.
void LayoutDocument::replaceObject(int id, const LayoutObject& object) {
    if (!this->object(id)) return;
    change(QStringLiteral("Eigenschaften"),
           [&](Layout& l) { l.objects[static_cast<std::size_t>(id - 1)] = object; });
}

void LayoutDocument::setPage(const PageSetup& page) {
    change(QStringLiteral("Seite einrichten"), [&](Layout& l) { l.page = page; });
}

void LayoutDocument::setVariables(const std::vector<ReportVariable>& variables) {
    change(QStringLiteral("Variablen"), [&](Layout& l) { l.variables = variables; });
}

// Lists the groups in header order, outermost first, so entry i is group i + 1. The band index in
// each entry is what setGroups() later uses to recognise an existing group.
std::vector<GroupEntry> LayoutDocument::groups() const {
    std::vector<GroupEntry> out;
    for (std::size_t i = 0; i < layout_.bands.size(); ++i) {
        const Band& b = layout_.bands[i];
        if (b.type != BandType::GroupHeader) continue;
        out.push_back({static_cast<int>(i), b.expression, b.newPage, b.newColumn, b.resetPage,
                       b.reprintHeader});
    }
    return out;
}

namespace {

// The layout's groups as they stand: the header band of each, and the footer bands innermost
// first (the footer of group g of n is the (n − g + 1)-th).
struct OldGroups {
    std::vector<GroupEntry> groups;
    std::vector<int> footers;

    // The old group of a header band, or -1.
    int of(int headerBand) const {
        for (std::size_t g = 0; g < groups.size(); ++g)
            if (groups[g].band == headerBand) return static_cast<int>(g);
        return -1;
    }
    // Takes g counted from 0 and mirrors it: with 3 groups, group 0 has footer 2 and group 2 has
    // footer 0. Gives -1 if there are fewer footers than that.
    int footerOf(int g) const {
        const int at = static_cast<int>(groups.size()) - g - 1;
        return at >= 0 && at < static_cast<int>(footers.size()) ? footers[at] : -1;
    }
};

// Applied to header and footer alike, so both bands of a group carry the same break settings.
Band withFlags(Band b, const GroupEntry& e) {
    b.newPage = e.newPage;
    b.newColumn = e.newColumn;
    b.resetPage = e.resetPage;
    return b;
}

// Makes the layout's bands those of `entries` around the detail block: old groups keep their
// bands, new ones get a header and a footer of 2000 FRU. The old index of each new band (-1:
// new band).
std::vector<int> regroupBands(Layout& l, const std::vector<GroupEntry>& entries,
                              const OldGroups& old) {
    std::vector<Band> bands;
    std::vector<int> oldOf;
    auto take = [&](int index, Band b) {
        bands.push_back(std::move(b));
        oldOf.push_back(index);
    };
    auto other = [](BandType t) {
        return !before(t) && !detailBlock(t) && t != BandType::GroupHeader &&
               t != BandType::GroupFooter;
    };
    // The old bands are only read until the very end, so the indices recorded by take() stay valid
    // throughout. Within each pass, bands keep their previous order.
    for (std::size_t i = 0; i < l.bands.size(); ++i)
        if (before(l.bands[i].type)) take(static_cast<int>(i), l.bands[i]);
    for (const GroupEntry& e : entries) {
        Band h;
        h.type = BandType::GroupHeader;
        h.height = 2000;
        const int g = old.of(e.band);
        // An existing header keeps its height and other properties; only the expression and the
        // flags from the entry are overwritten. Groups with no entry are never taken, and that
        // absence is how changeBands() learns to drop their contents.
        if (g >= 0) h = l.bands[static_cast<std::size_t>(e.band)];
        h.expression = e.expression;
        h.reprintHeader = e.reprintHeader;
        take(g >= 0 ? e.band : -1, withFlags(h, e));
    }
    for (std::size_t i = 0; i < l.bands.size(); ++i)
        if (detailBlock(l.bands[i].type)) take(static_cast<int>(i), l.bands[i]);
    // Walks the entries backwards to put the innermost footer first, the order that footerOf() and
    // bandTitle() count on. An old group lacking a footer receives a new one.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        Band f;
        f.type = BandType::GroupFooter;
        f.height = 2000;
        const int g = old.of(e->band);
        const int band = g >= 0 ? old.footerOf(g) : -1;
        if (band >= 0) f = l.bands[static_cast<std::size_t>(band)];
        f.expression.clear();
        take(band, withFlags(f, *e));
    }
    for (std::size_t i = 0; i < l.bands.size(); ++i)
        if (other(l.bands[i].type)) take(static_cast<int>(i), l.bands[i]);
    l.bands = std::move(bands);
    return oldOf;
}

}  // namespace

// Replaces the grouping in one undo step, with the order of `entries` giving the new group
// numbers. An entry whose band is a current header continues that group; any other value creates a
// new one. Entries equal to the current groups record nothing.
void LayoutDocument::setGroups(const std::vector<GroupEntry>& entries) {
    if (entries == groups()) return;
    OldGroups old{groups(), {}};
    for (std::size_t i = 0; i < layout_.bands.size(); ++i)
        if (layout_.bands[i].type == BandType::GroupFooter)
            old.footers.push_back(static_cast<int>(i));
    // Holds the new number for each old group, 0 meaning removed. If groups A, B and C become C, A
    // and a new one, the table is {2, 0, 1}.
    std::vector<int> newGroupOf(old.groups.size(), 0);
    for (std::size_t e = 0; e < entries.size(); ++e)
        if (const int g = old.of(entries[e].band); g >= 0)
            newGroupOf[static_cast<std::size_t>(g)] = static_cast<int>(e) + 1;

    changeBands(QStringLiteral("Datengruppierung"), [&](Layout& l) {
        // `old` was gathered from layout_, but its band indices fit `l` as well, since `l` starts
        // as an unmodified copy.
        const std::vector<int> oldOf = regroupBands(l, entries, old);
        // Totals and print-when conditions follow their group; those of a removed group
        // reset at the end of the report and no longer wait for a group change.
        for (LayoutObject& o : l.objects) {
            o.resetAt = renumbered(o.resetAt, newGroupOf, reset::kReport);
            o.printWhen.onGroupChange = renumbered(o.printWhen.onGroupChange, newGroupOf, 0);
        }
        for (ReportVariable& v : l.variables)
            v.resetAt = renumbered(v.resetAt, newGroupOf, reset::kReport);
        return oldOf;
    });
}

// Stores copies with band and offset instead of pointers or ids, so the clipboard survives later
// edits and undo. Unknown ids are skipped, and a call with none valid still empties it.
void LayoutDocument::copy(const std::vector<int>& ids) {
    clipboard_.clear();
    const auto places = placeObjects(layout_);
    for (int id : ids)
        if (const LayoutObject* o = object(id))
            clipboard_.push_back({*o, places[static_cast<std::size_t>(id - 1)]});
}

// Appends the copied objects in one step and returns their ids so that the caller can select them.
// The shift of 2 mm keeps a copy from hiding its source; it is applied to the clipboard's position
// each time, so pasting twice gives the same spot.
std::vector<int> LayoutDocument::paste() {
    if (clipboard_.empty() || layout_.bands.empty()) return {};
    const int first = static_cast<int>(layout_.objects.size()) + 1;
    const double shift = std::round(mmToFru(2));
    change(QStringLiteral("Einfügen"), [&](Layout& l) {
        for (const auto& [source, at] : clipboard_) {
            LayoutObject o = source;
            o.stored = {};  // a new record, not a second copy of the old one
            // The layout may have fewer bands now than when the objects were copied; they then
            // land on the last one.
            const std::size_t band = std::min(at.band, l.bands.size() - 1);
            o.left += shift;
            o.top = l.placeOn(band, at.offset + shift);
            l.objects.push_back(std::move(o));
        }
    });
    std::vector<int> ids;
    for (int id = first; id <= static_cast<int>(layout_.objects.size()); ++id)
        ids.push_back(id);
    return ids;
}

}  // namespace portiva::report::designer
