/*
 * Turns the objects of a report layout into positioned content and paints it, one band at a time.
 * prepareObjects comes first and parses expressions, builds fonts and loads file pictures.
 * renderBand then evaluates a band for the current record and settles heights and shifts,
 * lineBreakBefore finds a place to cut the result, and paintBand draws a slice of it.
 * PreparedObject carries state between records, such as the last shown value and whether a problem
 * was reported. Rendered items point to prepared objects, and these into the layout, so both must
 * stay in place meanwhile.
 */
#include "runner/report/band_render.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <utility>

#include "runner/report/layout_geometry.h"
#include "xbase/base/error.h"
#include "xbase/expr/expr_format.h"
#include "xbase/functions/functions.h"

namespace portiva::report {

namespace {

// Layout units per typographic point, at 10000 units to the inch: a 10 point font is about 1389
// units high.
constexpr double kFruPerPoint = 10000.0 / 72.0;

// Band names as they appear in problem messages. The switch has no default case, so a compiler can
// warn when a new band type is not named here; the last return covers values outside the
// enumeration.
const char* bandName(BandType t) {
    switch (t) {
        case BandType::Title:
            return "Titel";
        case BandType::PageHeader:
            return "Seitenkopf";
        case BandType::ColumnHeader:
            return "Spaltenkopf";
        case BandType::GroupHeader:
            return "Gruppenkopf";
        case BandType::Detail:
            return "Detail";
        case BandType::GroupFooter:
            return "Gruppenfuß";
        case BandType::ColumnFooter:
            return "Spaltenfuß";
        case BandType::PageFooter:
            return "Seitenfuß";
        case BandType::Summary:
            return "Zusammenfassung";
        case BandType::DetailHeader:
            return "Detailkopf";
        case BandType::DetailFooter:
            return "Detailfuß";
    }
    return "?";
}

const char* kindName(ObjectKind k) {
    switch (k) {
        case ObjectKind::Label:
            return "Text";
        case ObjectKind::Line:
            return "Linie";
        case ObjectKind::Box:
            return "Rechteck";
        case ObjectKind::Field:
            return "Feld";
        case ObjectKind::Picture:
            return "Bild";
    }
    return "?";
}

// One decimal with a comma, as the messages are in German.
std::string millimetres(double fru) {
    std::string s = xbase::fixedText(fru / kFruPerMm, 1, ',');
    return s + " mm";
}

// Builds the place given in problem messages, for example "Feld »name« im Band Detail bei 10,0 mm
// von links, 5,0 mm von oben". The offset counts from the top of the band. A band index outside
// the layout gives "?" instead of reading past the list.
std::string describe(const Layout& layout, const LayoutObject& o, std::size_t band, double offset) {
    std::string s = kindName(o.kind);
    if (!o.expression.empty()) s += " »" + xbase::messageText(o.expression) + "«";
    const char* name = band < layout.bands.size() ? bandName(layout.bands[band].type) : "?";
    return s + " im Band " + name + " bei " + millimetres(o.left) + " von links, " +
           millimetres(offset) + " von oben";
}

// QString::fromStdString expects UTF-8, so text in the layout's code page has to be converted
// first, or umlauts would be garbled.
QString qtext(const std::string& cp1252) {
    return QString::fromStdString(xbase::cp1252ToUtf8(cp1252));
}

QFont fontOf(const Font& f) {
    QFont q(QString::fromStdString(xbase::cp1252ToUtf8(f.face.empty() ? "Arial" : f.face)));
    // The size is set in pixels because one painter unit is one layout unit here. A point size
    // would depend on the resolution of the device, and text would be measured differently from
    // how it is drawn. Qt needs a size above zero, hence the minimum of 1.
    q.setPixelSize(
        std::max(1, static_cast<int>(std::lround((f.size > 0 ? f.size : 10) * kFruPerPoint))));
    q.setBold(f.style & fontstyle::kBold);
    q.setItalic(f.style & fontstyle::kItalic);
    q.setUnderline(f.style & fontstyle::kUnderline);
    q.setStrikeOut(f.style & fontstyle::kStrikeOut);
    return q;
}

// Finds a picture file regardless of upper and lower case and returns an empty path when there is
// none. A name without a leading slash is put directly behind the folder, so the folder must end
// with a slash.
std::string resolvePicture(const std::string& folder, const std::string& name) {
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (!path.empty() && path[0] != '/') path = folder + path;
    xbase::PosixFileSystem fs;
    if (auto found = fs.findNoCase(path)) return *found;
    return {};
}

// A missing file and a file that is no image get the same message, since both leave the image
// null. The failed flag then silences later errors of this object in errorOnce. p.object and
// p.where must be set before the call.
void loadFilePicture(PreparedObject& p, const std::string& folder, Problems& problems) {
    const LayoutObject& o = *p.object;
    const std::string path = resolvePicture(folder, o.picture);
    if (!path.empty()) p.fileImage.load(QString::fromStdString(path));
    if (p.fileImage.isNull()) {
        problems.add("Bilddatei fehlt oder ist kein Bild: " + xbase::messageText(o.picture) + " (" +
                     p.where + ")");
        p.failed = true;
    }
}

// Gives nothing both for an empty text and for one that does not parse; the second case is also
// reported. A print condition that fails to parse thus leaves the object without a condition, and
// it prints.
std::optional<xbase::Expression> parsed(const std::string& text, PreparedObject& p,
                                        Problems& problems) {
    if (text.empty()) return std::nullopt;
    try {
        return xbase::Expression::parse(text);
    } catch (const xbase::Error& e) {
        problems.errorOnce(p.failed, p.where, e);
        return std::nullopt;
    }
}

// Labels carry their alignment as a code in the picture text, fields in a property of their own,
// so the two are read from different places.
int alignmentOf(const LayoutObject& o) {
    if (o.kind == ObjectKind::Label) {
        if (o.picture.find("@I") != std::string::npos) return Qt::AlignHCenter;
        if (o.picture.find("@J") != std::string::npos) return Qt::AlignRight;
        return Qt::AlignLeft;
    }
    switch (o.align) {
        case Align::Right:
            return Qt::AlignRight;
        case Align::Centre:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignLeft;
    }
}

QColor colourOf(const Colour& c, const QColor& fallback) {
    return c.isDefault() ? fallback : QColor(c.red, c.green, c.blue);
}

QPen penOf(const Pen& p) {
    if (p.pattern == 0) return Qt::NoPen;
    QPen pen(colourOf(p.colour, Qt::black));
    // Size 0 or less gives a cosmetic pen of width 0, which Qt draws one device pixel wide at any
    // scale. Other sizes are points, so size 1 is about 139 units wide.
    pen.setWidthF(p.size <= 0 ? 0 : p.size * kFruPerPoint);
    pen.setCosmetic(p.size <= 0);
    switch (p.pattern) {
        case 1:
            pen.setStyle(Qt::DotLine);
            break;
        case 2:
            pen.setStyle(Qt::DashLine);
            break;
        case 3:
            pen.setStyle(Qt::DashDotLine);
            break;
        case 4:
            pen.setStyle(Qt::DashDotDotLine);
            break;
        default:
            pen.setStyle(Qt::SolidLine);
            break;
    }
    return pen;
}

QBrush brushOf(const Fill& f) {
    static constexpr Qt::BrushStyle kStyles[] = {
        Qt::NoBrush,      Qt::SolidPattern, Qt::HorPattern,   Qt::VerPattern,
        Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // The clamp keeps the index within the eight styles: 9 becomes 7 and -1 becomes 0, which means
    // no fill.
    const int i = std::clamp(f.pattern, 0, 7);
    return i == 0 ? QBrush() : QBrush(colourOf(f.colour, Qt::black), kStyles[i]);
}

// The picture an expression names (a file, beside the layout when relative) or holds (image
// bytes, as a general field does). The last file loaded is kept, for a logo on every record.
QImage imageOfValue(const xbase::Value& v, PreparedObject& p) {
    if (!v.isCharacter() || v.text().empty()) return {};
    std::string name = v.text();
    // Character fields are padded with blanks, which are not part of the file name. For a value of
    // blanks alone the search finds nothing, and adding 1 to that result gives 0, so the whole
    // text is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    // A long text or one with a zero byte cannot be a usable file name and is read as image data
    // right away. A short name whose file does not load is tried as image data too, and normally
    // ends as a null image.
    if (name.size() < 1024 && name.find('\0') == std::string::npos) {
        if (name == p.lastPicture) return p.lastImage;
        const std::string path = resolvePicture(p.folder, name);
        QImage image;
        if (!path.empty() && image.load(QString::fromStdString(path))) {
            p.lastPicture = name;
            p.lastImage = image;
            return image;
        }
    }
    QImage image;
    // Reads the untrimmed value, because trailing blanks may belong to the image data.
    image.loadFromData(reinterpret_cast<const uchar*>(v.text().data()),
                       static_cast<int>(v.text().size()));
    return image;
}

// What one object of the band shows for this record.
struct Work {
    PreparedObject* p = nullptr;
    bool printed = true;
    // Set for a text of nothing but white space and for a null image; lines and boxes stay false.
    bool blank = false;
    QString text;
    QImage image;
    // In layout units, with top counted from the upper edge of the band. The growth is kept apart
    // from the height so that the original lower edge can still be compared with the objects below
    // it.
    double top = 0, height = 0, grow = 0;
};

// Repeated values off: an object that shows what it showed last time is left out. A text
// shows its text; a picture its image; a line or box is the same every time, so it prints
// once until `forgetRepeats` lets it print again.
void leaveOutRepeat(Work& w, bool remember) {
    PreparedObject& p = *w.p;
    const ObjectKind kind = p.object->kind;
    // Stays empty for lines and boxes, so they equal their last showing. Copies of one QImage
    // share their cache key, so a picture taken again from the stored last image counts as a
    // repeat without a comparison of pixels.
    std::string shown;
    if (kind == ObjectKind::Field || kind == ObjectKind::Label)
        shown = w.text.toStdString();
    else if (kind == ObjectKind::Picture)
        shown = std::to_string(w.image.cacheKey());
    // hasLast is needed beside last because an empty text is itself a value that may have been
    // shown.
    if (p.hasLast && p.last == shown) w.printed = false;
    // With remember off the comparison still takes place but the stored value stays, so a band can
    // be rendered on trial without affecting the next rendering.
    if (remember) {
        p.hasLast = true;
        p.last = std::move(shown);
    }
}

// Works out whether an object prints and what it shows. A condition that is false or fails ends
// the work early, so the expression is not evaluated and the remembered value stays. An error in
// the value itself leaves the object printed but blank.
void evaluate(Work& w, ReportContext& ctx, Problems& problems, bool remember) {
    PreparedObject& p = *w.p;
    const LayoutObject& o = *p.object;
    try {
        if (p.when && !p.when->evaluateCondition(ctx)) w.printed = false;
    } catch (const xbase::Error& e) {
        problems.errorOnce(p.failed, p.where, e);
        w.printed = false;
    }
    if (!w.printed) return;
    try {
        if (o.kind == ObjectKind::Label) {
            std::string t = o.text;
            // Line ends at the end of a label would otherwise add empty lines to the laid-out
            // text.
            while (!t.empty() && (t.back() == '\r' || t.back() == '\n'))
                t.pop_back();
            w.text = qtext(t).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        } else if (o.kind == ObjectKind::Field) {
            std::string t;
            // A calculated field shows its accumulated result, not the value of its expression for
            // this record.
            if (p.total)
                t = formatValue(p.total->result(), o.picture, ctx);
            else if (p.expression)
                t = formatValue(p.expression->evaluate(ctx), o.picture, ctx);
            w.text = qtext(t);
        } else if (o.kind == ObjectKind::Picture) {
            if (o.pictureSource == PictureSource::File)
                w.image = p.fileImage;
            else if (p.expression)
                w.image = imageOfValue(p.expression->evaluate(ctx), p);
        }
    } catch (const xbase::Error& e) {
        problems.errorOnce(p.failed, p.where, e);
        w.text.clear();
        w.image = QImage();
    }
    // Runs once the value is known and before the band is arranged, so a left-out repeat can give
    // up its line just as a blank object does.
    if (!o.printWhen.repeatedValues) leaveOutRepeat(w, remember);
    if (o.kind == ObjectKind::Field || o.kind == ObjectKind::Label)
        w.blank = w.text.trimmed().isEmpty();
    if (o.kind == ObjectKind::Picture) w.blank = w.image.isNull();
}

// A text laid out in lines within a width, as it is measured, drawn and cut between pages.
// Fields that wrap (see `wraps`) break their words at the width; other texts keep their lines.
class TextLines {
  public:
    // QTextLayout lays out a single paragraph and breaks it at line separators, not at newlines,
    // so these are replaced before the text goes in. The lines are then stacked by hand, and their
    // heights add up to the height of the text.
    TextLines(QString text, const QFont& font, double width, int alignment, bool wrap)
        : layout_(text.replace(QLatin1Char('\n'), QChar::LineSeparator), font) {
        QTextOption option{Qt::Alignment(alignment)};
        option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        wrap_ = wrap;
        layout_.setTextOption(option);
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            // At least 1, so that an object of no width still gives Qt a usable line width.
            line.setLineWidth(std::max(1.0, width));
            line.setPosition(QPointF(0, height_));
            height_ += line.height();
        }
        layout_.endLayout();
    }
    double height() const { return height_; }
    int count() const { return layout_.lineCount(); }
    QTextLine line(int i) const { return layout_.lineAt(i); }
    // Draws the lines that lie wholly within [from, to) and that the frame, ending at `end`,
    // holds (all relative to `at`'s y): the first line always; a wrapped line when three
    // quarters of it lie within the frame; a line of a text that keeps its lines when it begins
    // within the frame, so that a frame lower than its lines still shows what of them it holds.
    void draw(QPainter& painter, QPointF at, double from, double to, double end) const {
        for (int i = 0; i < count(); ++i) {
            const QTextLine l = line(i);
            const double top = at.y() + l.y();
            const double held = wrap_ ? top + kHeldPart * l.height() : top;
            if (top + 0.5 >= from && top + l.height() <= to + 0.5 && (i == 0 || held < end))
                l.draw(&painter, at);
        }
    }
    // The part of a wrapped line a frame must hold for it to print.
    static constexpr double kHeldPart = 0.75;

  private:
    QTextLayout layout_;
    double height_ = 0;
    bool wrap_ = false;
};

// A field wraps its words when it stretches or when its frame holds a second line (as
// `TextLines::draw` counts it); a field of one line is cut at its side instead.
bool wraps(const PreparedObject& p) {
    const LayoutObject& o = *p.object;
    if (o.kind != ObjectKind::Field) return false;
    const double line = QFontMetricsF(p.font).lineSpacing();
    // Uses the designed height, not a grown one: with a line spacing of 160, a frame of 280 or
    // more wraps.
    return o.stretch || o.height >= (1 + TextLines::kHeldPart) * line;
}

// Lays the text out with the same width, alignment and wrapping as neededHeight, so the lines
// drawn and cut match the height the band was given.
TextLines linesOf(const RenderedItem& item) {
    const LayoutObject& o = *item.prepared->object;
    return TextLines(item.text, item.prepared->font, item.rect.width(), alignmentOf(o),
                     wraps(*item.prepared));
}

double neededHeight(const Work& w) {
    const LayoutObject& o = *w.p->object;
    return TextLines(w.text, w.p->font, o.width, alignmentOf(o), wraps(*w.p)).height();
}

// Removed lines as merged intervals, then each object's shift upwards.
double removeBlankLines(std::vector<Work>& work) {
    std::vector<std::pair<double, double>> strips;
    for (const Work& w : work) {
        if (!w.p->object->printWhen.removeLineIfBlank || (w.printed && !w.blank)) continue;
        const double a = w.top, b = w.top + w.height;
        // A line stays when any object that shows something overlaps it, even partly. Objects that
        // just touch its edge do not count, as the comparisons are strict.
        const bool shared = std::any_of(work.begin(), work.end(), [&](const Work& other) {
            return &other != &w && other.printed && !other.blank && other.top < b &&
                   other.top + other.height > a;
        });
        if (!shared) strips.emplace_back(a, b);
    }
    // Sorting by upper edge lets the merge look at the last interval alone. Merging keeps
    // overlapping strips from being counted twice: 0 to 100 and 50 to 150 remove 150, not 200.
    std::sort(strips.begin(), strips.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& s : strips) {
        if (!merged.empty() && s.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    double removed = 0;
    for (const auto& m : merged)
        removed += m.second - m.first;
    for (Work& w : work) {
        // An object moves up by the strips that end above it. After a removed strip from 0 to 150,
        // an object at 150 lands at 0, while one inside the strip stays.
        double up = 0;
        for (const auto& m : merged)
            if (m.second <= w.top + 0.5) up += m.second - m.first;
        w.top -= up;
    }
    return removed;
}

}  // namespace

void Problems::add(const std::string& line) {
    lines_.push_back(line);
    if (notify_) notify_(line);
}

void Problems::error(const std::string& what, const xbase::Error& e) {
    add("Fehler " + std::to_string(e.number()) + " in " + what + ": " + e.what());
}

// The flag belongs to the object, so an expression that fails on every record gives one message
// instead of one per record.
void Problems::errorOnce(bool& reported, const std::string& what, const xbase::Error& e) {
    if (reported) return;
    reported = true;
    error(what, e);
}

std::vector<PreparedObject> prepareObjects(const Layout& layout, const std::string& folder,
                                           Problems& problems) {
    const auto placements = placeObjects(layout);
    // Sized at once and matched to the layout by index. Each entry keeps a pointer into
    // layout.objects, so that list must not change while the entries are in use.
    std::vector<PreparedObject> out(layout.objects.size());
    for (std::size_t i = 0; i < layout.objects.size(); ++i) {
        PreparedObject& p = out[i];
        const LayoutObject& o = layout.objects[i];
        p.object = &o;
        p.band = placements[i].band;
        p.offset = placements[i].offset;
        // Set before any parsing or loading, because those steps name this place in their
        // messages.
        p.where = describe(layout, o, p.band, p.offset);
        p.folder = folder;
        p.font = fontOf(o.font);
        // Pictures from a file need no expression: they are loaded once below and reused for every
        // record.
        if (o.kind == ObjectKind::Field ||
            (o.kind == ObjectKind::Picture && o.pictureSource != PictureSource::File))
            p.expression = parsed(o.expression, p, problems);
        p.when = parsed(o.printWhen.expression, p, problems);
        if (o.kind == ObjectKind::Field && o.calculation != Calculation::None)
            p.total.emplace(o.calculation);
        if (o.kind == ObjectKind::Picture && o.pictureSource == PictureSource::File)
            loadFilePicture(p, folder, problems);
    }
    return out;
}

// Gives the text of a value, through the registered TRANSFORM function when there is a picture, or
// in plain display form when there is none or the function is missing. Trailing blanks go for
// character values alone, so a formatted number keeps its width.
std::string formatValue(const xbase::Value& v, const std::string& picture, ReportContext& ctx) {
    if (picture.empty()) {
        std::string t = xbase::displayText(v, ctx.settings());
        if (v.isCharacter()) t.erase(t.find_last_not_of(' ') + 1);
        return t;
    }
    const xbase::FunctionEntry* transform = ctx.functions().find("TRANSFORM");
    if (!transform) return xbase::displayText(v, ctx.settings());
    const xbase::Value pic = xbase::Value::character(picture);
    const xbase::Value* args[] = {&v, &pic};
    xbase::Value out;
    transform->body(xbase::Args(args, 2), ctx, out);
    std::string t = out.isCharacter() ? out.text() : xbase::displayText(out, ctx.settings());
    if (v.isCharacter()) t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

// Evaluates the objects of one band and arranges them. Evaluation has to be complete before
// anything moves, because removing a blank line depends on what the neighbours show. Then blank
// lines close up, fields stretch, floating objects move down, and last the shapes and bottom
// objects follow the new height. Items keep the order of the objects, which is also the painting
// order.
RenderedBand renderBand(const Layout& layout, std::size_t band,
                        std::vector<PreparedObject>& objects, ReportContext& ctx,
                        Problems& problems, bool remember) {
    const Band& b = layout.bands[band];
    std::vector<Work> work;
    for (PreparedObject& p : objects) {
        if (p.band != band) continue;
        Work w;
        w.p = &p;
        w.top = p.offset;
        w.height = p.object->height;
        evaluate(w, ctx, problems, remember);
        work.push_back(std::move(w));
    }
    RenderedBand out;
    double height = b.height;
    // A band of constant height skips all arranging: nothing moves or grows, and its height stays
    // as designed.
    if (!b.constantHeight) {
        height -= removeBlankLines(work);
        for (Work& w : work)
            if (w.printed && w.p->object->stretch && w.p->object->kind == ObjectKind::Field)
                w.grow = std::max(0.0, neededHeight(w) - w.height);
        for (Work& w : work) {
            if (!w.p->object->floating) continue;
            // The largest growth above counts, not the sum: with fields above that grow by 100 and
            // by 300, the object moves down by 300.
            double down = 0;
            for (const Work& s : work)
                if (s.grow > 0 && s.top + s.height <= w.top + 0.5) down = std::max(down, s.grow);
            w.top += down;
        }
        // Starts at the height left after blank lines were removed, so the band gets no lower than
        // that. In a band of 500, a field at 100 with height 200 that grows by 400 gives a bottom
        // of 700 and a growth of 200.
        double bottom = height;
        for (const Work& w : work)
            if (w.printed) bottom = std::max(bottom, w.top + w.height + w.grow);
        const double growth = std::max(0.0, bottom - height);
        for (Work& w : work) {
            const LayoutObject& o = *w.p->object;
            // Boxes and lines that stretch take up the growth of the band in their own height, so
            // a frame still encloses its content. Other objects bound to the bottom keep their
            // height and move down.
            const bool shape = o.kind == ObjectKind::Box || o.kind == ObjectKind::Line;
            if (shape && (o.stretch || o.stretchToTallest))
                w.grow += growth;
            else if (o.fixToBottom)
                w.top += growth;
        }
        height = std::max(0.0, bottom);
    }
    out.height = height;
    // Text and image are moved out of the work entries, which must not be read afterwards.
    for (Work& w : work) {
        if (!w.printed || (w.blank && w.p->object->kind != ObjectKind::Line &&
                           w.p->object->kind != ObjectKind::Box))
            continue;
        const LayoutObject& o = *w.p->object;
        out.items.push_back({w.p, QRectF(o.left, w.top, o.width, w.height + w.grow),
                             std::move(w.text), std::move(w.image)});
    }
    return out;
}

namespace {

// Only whole lines within [from, to) of the band are drawn, so a band cut between pages shows
// each line on one page and no text of another page hides under the clip; lines that begin
// below the object's frame are left out, a line taller than the frame is cut by it. A field
// is cut at its frame's sides too; a label shows its whole line, as the designer sizes labels
// to their text in its own fonts.
void paintText(QPainter& painter, const RenderedItem& item, double from, double to) {
    const LayoutObject& o = *item.prepared->object;
    if (!o.transparent && !o.fill.colour.isDefault())
        painter.fillRect(item.rect, colourOf(o.fill.colour, Qt::white));
    painter.setPen(colourOf(o.pen.colour, Qt::black));
    painter.save();
    QRectF frame = item.rect;
    // Widens the clip sideways far beyond any page, so a label is limited by its frame in height
    // but not in width.
    if (o.kind == ObjectKind::Label) frame.adjust(-1e6, 0, 1e6, 0);
    painter.setClipRect(frame, Qt::IntersectClip);
    linesOf(item).draw(painter, item.rect.topLeft(), from, to, item.rect.bottom());
    painter.restore();
}

void paintShape(QPainter& painter, const RenderedItem& item) {
    const LayoutObject& o = *item.prepared->object;
    painter.setPen(penOf(o.pen));
    const QRectF& r = item.rect;
    // Lines run through the middle of their rectangle, so the thickness of the frame does not
    // shift their ends.
    if (o.kind == ObjectKind::Line) {
        if (o.horizontal)
            painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        else
            painter.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        return;
    }
    painter.setBrush(brushOf(o.fill));
    if (o.curvature > 0) {
        // Curvature is a percentage of the largest possible radius, half the shorter side: for a
        // box of 200 by 400 and curvature 50 the radius is 50.
        const double radius = std::min(r.width(), r.height()) / 2 * o.curvature / 100.0;
        painter.drawRoundedRect(r, radius, radius);
    } else {
        painter.drawRect(r);
    }
}

void paintPicture(QPainter& painter, const RenderedItem& item) {
    const LayoutObject& o = *item.prepared->object;
    const QImage& image = item.image;
    const QRectF& r = item.rect;
    painter.save();
    painter.setClipRect(r, Qt::IntersectClip);
    QRectF target = r;
    if (o.pictureScale == PictureScale::Clip) {
        // Clipped pictures keep their natural size, worked out from their own resolution. Without
        // one, 3780 dots per metre is assumed, about 96 per inch, so 378 pixels become 100 mm.
        // What exceeds the frame is cut by the clip above.
        const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 3780;
        const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 3780;
        target.setSize(QSizeF(image.width() / dpmX * 1000 * kFruPerMm,
                              image.height() / dpmY * 1000 * kFruPerMm));
    } else if (o.pictureScale == PictureScale::KeepShape) {
        // Fits the picture into the frame without distortion, starting at the upper left corner.
        // In the remaining case it fills the whole frame.
        QSizeF s = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        target = QRectF(r.topLeft(), s);
    }
    painter.drawImage(target, image);
    painter.restore();
}

}  // namespace

// Paints the slice from "from" to "to" of a band whose upper left corner lies at "at". Both limits
// count from the top of the band, so the slice itself appears at at.y() + from.
void paintBand(QPainter& painter, const RenderedBand& band, QPointF at, double from, double to) {
    painter.save();
    painter.translate(at);
    // The clip limits the height only, its sides being far outside. Intersecting keeps a clip the
    // caller has set, and a slice that ends before it begins becomes empty.
    painter.setClipRect(QRectF(-1e6, from, 2e6, std::max(0.0, to - from)), Qt::IntersectClip);
    for (const RenderedItem& item : band.items) {
        switch (item.prepared->object->kind) {
            case ObjectKind::Label:
            case ObjectKind::Field:
                paintText(painter, item, from, to);
                break;
            case ObjectKind::Line:
            case ObjectKind::Box:
                paintShape(painter, item);
                break;
            case ObjectKind::Picture:
                paintPicture(painter, item);
                break;
        }
    }
    painter.restore();
}

double lineBreakBefore(const RenderedBand& band, double from, double limit) {
    double cut = limit;
    for (const RenderedItem& item : band.items) {
        const ObjectKind kind = item.prepared->object->kind;
        if ((kind != ObjectKind::Field && kind != ObjectKind::Label) || item.text.isEmpty())
            continue;
        const QRectF& r = item.rect;
        // Compares with the cut as already moved, so a text that now lies wholly below it is
        // passed over.
        if (r.top() >= cut || r.bottom() <= cut) continue;
        const TextLines lines = linesOf(item);
        for (int i = 0; i < lines.count(); ++i) {
            const double top = r.top() + lines.line(i).y();
            if (top < cut && top + lines.line(i).height() > cut) {
                cut = top;
                break;
            }
        }
    }
    // The cut has to lie more than one unit below the start of the slice. Otherwise a line higher
    // than the space left would bring paging to a standstill, so limit is used then.
    return cut > from + 1 ? cut : limit;
}

void forgetRepeats(std::vector<PreparedObject>& objects, int groupChanged) {
    for (PreparedObject& p : objects) {
        const PrintWhen& w = p.object->printWhen;
        // The group level is onGroupChange less 5: a value of 7 stands for level 2 and forgets
        // when groupChanged is 1 or 2, but not when it is 3. With groupChanged 0, firstBand
        // decides instead.
        if (groupChanged == 0 ? w.firstBand == 3
                              : (w.onGroupChange > 5 && w.onGroupChange - 5 >= groupChanged))
            p.hasLast = false;
    }
}

namespace {

// The one filter for saving and restoring. The memory holds no object names, so both sides must
// pick the same objects in the same order.
bool remembers(const PreparedObject& p, std::size_t band) {
    return p.band == band && !p.object->printWhen.repeatedValues;
}

}  // namespace

// Copies what the objects of a band last showed, so that a caller can render the band and then
// undo the effect on repeated values.
RepeatMemory repeatMemory(const std::vector<PreparedObject>& objects, std::size_t band) {
    RepeatMemory memory;
    for (const PreparedObject& p : objects)
        if (remembers(p, band)) memory.emplace_back(p.hasLast, p.last);
    return memory;
}

void restoreRepeats(std::vector<PreparedObject>& objects, std::size_t band,
                    const RepeatMemory& memory) {
    std::size_t i = 0;
    for (PreparedObject& p : objects) {
        // The size check stops a memory shorter than the list of objects from being read past its
        // end; the objects beyond it keep their current state.
        if (!remembers(p, band) || i >= memory.size()) continue;
        p.hasLast = memory[i].first;
        p.last = memory[i].second;
        ++i;
    }
}

}  // namespace portiva::report
