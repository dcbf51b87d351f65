// One band of a layout for one record: which objects print, where, with what text or picture,
// and how high the band becomes; then its drawing with QPainter.
//
// `PreparedObject` is an object of the layout ready for a run: its band and offset, its parsed
// expressions, its font, its running total when it is a calculated field, and its picture
// when that comes from a file. Expressions that do not parse, and evaluations that fail, are
// reported once per object through `Problems` with the object's kind, band and position; the
// object then prints empty and the run goes on.
//
// `renderBand` evaluates the band's objects against the context (record pointer where the run
// put it) and lays them out, all in FRU relative to the band's top left corner:
// - Print When: an object whose condition is not .T., or whose value repeats while repeated
//   values are off, is left out; labels, lines, boxes and pictures repeat as fields do.
// - Remove line if blank: an object so marked that prints nothing (empty text, left out) and
//   shares no line with another printed object gives its height back: the objects below move
//   up and the band shrinks.
// - Stretch: a field with stretch grows to hold its whole text, wrapped at its width; floating
//   objects below it move down by its growth; the band grows to hold everything. Bands of
//   constant height neither stretch nor shrink.
// - Wrap: a field whose frame holds two lines or more wraps its words at its width and shows
//   the lines its frame holds; a field of one line shows that line, cut at its side.
// Measuring uses the font metrics of the fonts themselves, not of a device, so a run lays out
// the same pages whatever it draws on.
//
// `paintBand` draws the part [from, to) of a rendered band (FRU below its top) with the band's
// top at a position on the page; `lineBreakBefore` finds where a band that overflows its page
// can be cut between two lines of its text.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runner/report/layout_model.h"
#include "runner/report/report_context.h"
#include "runner/report/report_totals.h"
#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"

namespace portiva::report {

// Collects the run's problems, one line each, in German.
class Problems {
  public:
    explicit Problems(std::function<void(const std::string&)> notify = {})
        : notify_(std::move(notify)) {}
    void add(const std::string& line);
    // "Fehler <number> in <what>: <message>"; with `reported`, only the first time.
    void error(const std::string& what, const xbase::Error& e);
    void errorOnce(bool& reported, const std::string& what, const xbase::Error& e);
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::function<void(const std::string&)> notify_;
    std::vector<std::string> lines_;
};

struct PreparedObject {
    const LayoutObject* object = nullptr;
    std::size_t band = 0;
    double offset = 0;
    std::optional<xbase::Expression> expression;
    std::optional<xbase::Expression> when;
    std::optional<Total> total;  // calculated fields
    QFont font;
    QImage fileImage;         // Picture from a file
    std::string folder;       // where relative picture names are
    std::string lastPicture;  // Picture by expression: the file named last, and its image
    QImage lastImage;
    std::string where;    // for messages
    bool failed = false;  // reported already
    bool hasLast = false;
    std::string last;  // the value printed last (repeated values off)
};

// Prepares every object of the layout. folder: where picture files with a relative name are.
std::vector<PreparedObject> prepareObjects(const Layout& layout, const std::string& folder,
                                           Problems& problems);

struct RenderedItem {
    const PreparedObject* prepared = nullptr;
    QRectF rect;
    QString text;
    QImage image;
};

struct RenderedBand {
    double height = 0;
    std::vector<RenderedItem> items;
};

// Renders band `band` (an index into layout.bands). remember: note printed values for the
// repeated-values rule (false while a run only measures ahead).
RenderedBand renderBand(const Layout& layout, std::size_t band,
                        std::vector<PreparedObject>& objects, ReportContext& ctx,
                        Problems& problems, bool remember = true);

void paintBand(QPainter& painter, const RenderedBand& band, QPointF at, double from, double to);

// The lowest cut at or above `limit` that no line of text crosses; `limit` when every cut
// above it would be at or above `from` (a line taller than the room left).
double lineBreakBefore(const RenderedBand& band, double from, double limit);

// The text of a value after a format clause (empty: as the value shows).
std::string formatValue(const xbase::Value& v, const std::string& picture, ReportContext& ctx);

// Called when a new page or column begins and when a group changes: values print again.
void forgetRepeats(std::vector<PreparedObject>& objects, int groupChanged);

// What the objects of a band with repeated values off printed last, so that a render that
// only measured (the band then moves to the next page or column) can be taken back.
using RepeatMemory = std::vector<std::pair<bool, std::string>>;
RepeatMemory repeatMemory(const std::vector<PreparedObject>& objects, std::size_t band);
void restoreRepeats(std::vector<PreparedObject>& objects, std::size_t band,
                    const RepeatMemory& memory);

}  // namespace portiva::report
