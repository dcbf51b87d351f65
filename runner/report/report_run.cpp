#include "runner/report/report_run.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "runner/report/band_render.h"
#include "runner/report/filter_clause.h"
#include "runner/report/layout_reader.h"
#include "runner/report/record_position.h"
#include "runner/report/report_context.h"
#include "xbase/base/error.h"
#include "xbase/file/path_util.h"

namespace portiva::report {

namespace {

constexpr double kFitTolerance = 1.0;  // FRU: rounding of stored heights
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool mentions(const std::string& text, const std::string& upperName) {
    std::string u(text);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u.find(upperName) != std::string::npos;
}

bool usesPageTotal(const Layout& l) {
    const std::string name = "_PAGETOTAL";
    for (const LayoutObject& o : l.objects)
        if (mentions(o.expression, name) || mentions(o.printWhen.expression, name)) return true;
    for (const ReportVariable& v : l.variables)
        if (mentions(v.value, name) || mentions(v.initial, name)) return true;
    return false;
}

// A report variable during a run.
struct Variable {
    const ReportVariable* def;
    std::size_t slot;
    std::optional<xbase::Expression> value, initial;
    Total total;
    bool failed = false;
};

// Band indices of the layout by role.
struct Bands {
    std::size_t title = kNone, pageHeader = kNone, columnHeader = kNone, detail = kNone,
                columnFooter = kNone, pageFooter = kNone, summary = kNone;
    std::vector<std::size_t> groupHeader, groupFooter;  // by group, 0 = group 1

    explicit Bands(const Layout& l) {
        std::vector<std::size_t> footers;
        for (std::size_t i = 0; i < l.bands.size(); ++i) {
            switch (l.bands[i].type) {
                case BandType::Title:
                    title = i;
                    break;
                case BandType::PageHeader:
                    pageHeader = i;
                    break;
                case BandType::ColumnHeader:
                    columnHeader = i;
                    break;
                case BandType::Detail:
                    if (detail == kNone) detail = i;
                    break;
                case BandType::ColumnFooter:
                    columnFooter = i;
                    break;
                case BandType::PageFooter:
                    pageFooter = i;
                    break;
                case BandType::Summary:
                    summary = i;
                    break;
                case BandType::GroupHeader:
                    groupHeader.push_back(i);
                    break;
                case BandType::GroupFooter:
                    footers.push_back(i);
                    break;
                default:
                    break;
            }
        }
        // Footers are stored innermost first.
        groupFooter.assign(groupHeader.size(), kNone);
        for (std::size_t k = 0; k < footers.size() && k < groupHeader.size(); ++k)
            groupFooter[groupHeader.size() - 1 - k] = footers[k];
    }
};

class Pass {
  public:
    Pass(const Layout& layout, xbase::Session& session, PageSink* sink, const RunOptions& options,
         const FilterClause& clause, Problems& problems, int pageTotal)
        : layout_(layout),
          ctx_(session),
          area_(session.current()),
          sink_(sink),
          options_(options),
          clause_(clause),
          problems_(problems),
          bands_(layout) {
        objects_ = prepareObjects(layout, options.folder, problems);
        pageNo_ = ctx_.declare("_PAGENO", xbase::Value::numeric(0, 0));
        ctx_.declare("_PAGETOTAL", xbase::Value::numeric(pageTotal, 0));
        prepareVariables();
        prepareGroups();
        prepareGeometry();
        accumulates_ = !vars_.empty() ||
                       std::any_of(objects_.begin(), objects_.end(),
                                   [](const PreparedObject& p) { return p.total.has_value(); });
    }

    RunResult run();

  private:
    // Set-up.
    void prepareVariables();
    void prepareGroups();
    void prepareGeometry();
    std::optional<xbase::Expression> parse(const std::string& text, const std::string& what);
    // Values.
    void resetAt(int code);
    void resetVariable(Variable& v);
    void accumulate();
    std::vector<xbase::Value> groupKeys();
    int changedLevel(const std::vector<xbase::Value>& keys) const;
    // Bands and pages.
    double height(std::size_t band) const { return band == kNone ? 0 : layout_.bands[band].height; }
    bool across() const { return layout_.page.acrossFirst && columns_ > 1; }
    double columnX(int c) const { return left_ + c * (columnWidth_ + layout_.page.columnSpacing); }
    void openPage();
    void closePage();
    void pageBreak();
    void nextColumn();
    void endColumn(int column);
    template <class F>
    void onLastPrinted(F&& f);
    void finishRow();
    bool ensureRoom(double h);
    void placeFixed(std::size_t band, double x, double y, double clip);
    void placeFlowing(std::size_t band, bool detail);
    void placeWide(std::size_t band);
    void overflow(const RenderedBand& r, double x);
    void repeatOnOverflow(const RenderedBand& r, double done, double x);
    void draw(const RenderedBand& r, double x, double y, double clip);
    void footers(int level);
    void headers(int level);
    void detail();
    void summary();
    void keepVariables();

    const Layout& layout_;
    ReportContext ctx_;
    xbase::WorkArea& area_;
    PageSink* sink_;
    const RunOptions& options_;
    const FilterClause& clause_;
    Problems& problems_;
    Bands bands_;
    std::vector<PreparedObject> objects_;
    std::vector<Variable> vars_;
    struct Group {
        std::optional<xbase::Expression> expression;
        bool failed = false;
    };
    std::vector<Group> groups_;
    std::vector<xbase::Value> keys_;
    bool accumulates_ = false;
    std::size_t pageNo_ = 0;
    // Geometry (FRU on the paper).
    double paperWidth_ = 0, paperHeight_ = 0;
    double top_ = 0, bottom_ = 0, left_ = 0;
    int columns_ = 1;
    double columnWidth_ = 0;
    // Cursor.
    QPainter* painter_ = nullptr;
    int page_ = 0;
    bool pageOpen_ = false;
    bool resetPageNumber_ = false;
    bool bareHeader_ = false, bareFooter_ = false;  // the summary's page without them
    bool firstPage_ = true;
    double bodyTop_ = 0, bodyBottom_ = 0, y_ = 0, rowHeight_ = 0;
    int column_ = 0;
    bool bodyEmpty_ = true;
    bool broke_ = false;  // a page or column break since the last look
    std::uint32_t lastPrinted_ = 0;
    RunResult result_;
};

std::optional<xbase::Expression> Pass::parse(const std::string& text, const std::string& what) {
    if (text.empty()) return std::nullopt;
    try {
        return xbase::Expression::parse(text);
    } catch (const xbase::Error& e) {
        problems_.error(what, e);
        return std::nullopt;
    }
}

void Pass::prepareVariables() {
    for (const ReportVariable& v : layout_.variables) {
        const std::string what = "Variable " + xbase::messageText(v.name);
        Variable var{&v, ctx_.declare(v.name), parse(v.value, what), parse(v.initial, what),
                     Total(v.calculation)};
        vars_.push_back(std::move(var));
    }
    for (Variable& v : vars_)
        resetVariable(v);
}

void Pass::prepareGroups() {
    for (std::size_t g = 0; g < bands_.groupHeader.size(); ++g) {
        const Band& b = layout_.bands[bands_.groupHeader[g]];
        groups_.push_back({parse(b.expression, "Gruppe " + std::to_string(g + 1))});
    }
}

void Pass::prepareGeometry() {
    const PageSetup& p = layout_.page;
    const auto [w, h] = p.paperSize();
    paperWidth_ = w;
    paperHeight_ = h;
    const QPointF origin = p.wholePage || !sink_ ? QPointF() : sink_->printableOrigin();
    top_ = origin.y();
    bottom_ = paperHeight_ - origin.y();
    left_ = origin.x() + p.leftMargin;
    columns_ = std::max(1, p.columns);
    columnWidth_ = p.columnWidth > 0
                       ? p.columnWidth
                       : (paperWidth_ - 2 * left_ - (columns_ - 1) * p.columnSpacing) / columns_;
}

void Pass::resetVariable(Variable& v) {
    v.total.reset();
    xbase::Value initial =
        v.def->calculation == Calculation::None ? xbase::Value::numeric(0) : v.total.result();
    if (v.initial) {
        try {
            initial = v.initial->evaluateCopy(ctx_);
        } catch (const xbase::Error& e) {
            problems_.errorOnce(v.failed, "Variable " + xbase::messageText(v.def->name), e);
        }
    }
    ctx_.value(v.slot) = std::move(initial);
}

void Pass::resetAt(int code) {
    for (Variable& v : vars_)
        if (v.def->resetAt == code) resetVariable(v);
    for (PreparedObject& p : objects_)
        if (p.total && p.object->resetAt == code) p.total->reset();
}

void Pass::accumulate() {
    for (Variable& v : vars_) {
        if (!v.value) continue;
        try {
            const xbase::Value& x = v.value->evaluate(ctx_);
            if (v.def->calculation == Calculation::None) {
                ctx_.value(v.slot) = x;
            } else {
                v.total.add(x);
                ctx_.value(v.slot) = v.total.result();
            }
        } catch (const xbase::Error& e) {
            problems_.errorOnce(v.failed, "Variable " + xbase::messageText(v.def->name), e);
        }
    }
    for (PreparedObject& p : objects_) {
        if (!p.total || !p.expression) continue;
        try {
            p.total->add(p.expression->evaluate(ctx_));
        } catch (const xbase::Error& e) {
            problems_.errorOnce(p.failed, p.where, e);
        }
    }
}

std::vector<xbase::Value> Pass::groupKeys() {
    std::vector<xbase::Value> keys(groups_.size());
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        Group& group = groups_[g];
        if (!group.expression) continue;
        try {
            keys[g] = group.expression->evaluate(ctx_);
        } catch (const xbase::Error& e) {
            problems_.errorOnce(group.failed, "Gruppe " + std::to_string(g + 1), e);
        }
    }
    return keys;
}

// The outermost group (1-based) whose key changed, 0 when none did.
int Pass::changedLevel(const std::vector<xbase::Value>& keys) const {
    for (std::size_t g = 0; g < keys.size(); ++g)
        if (!(keys[g] == keys_[g])) return static_cast<int>(g) + 1;
    return 0;
}

void Pass::draw(const RenderedBand& r, double x, double y, double clip) {
    if (painter_) paintBand(*painter_, r, QPointF(x, y), 0, clip);
}

void Pass::placeFixed(std::size_t band, double x, double y, double clip) {
    if (band == kNone) return;
    const RenderedBand r = renderBand(layout_, band, objects_, ctx_, problems_);
    draw(r, x, y, std::min(clip, r.height));
}

void Pass::openPage() {
    page_ = resetPageNumber_ ? 1 : page_ + 1;
    resetPageNumber_ = false;
    ctx_.value(pageNo_) = xbase::Value::numeric(page_, 0);
    if (sink_) painter_ = &sink_->beginPage();
    pageOpen_ = true;
    y_ = top_;
    if (firstPage_ && bands_.title != kNone && !layout_.bands[bands_.title].newPage) {
        const RenderedBand r = renderBand(layout_, bands_.title, objects_, ctx_, problems_);
        draw(r, left_, y_, r.height);
        y_ += r.height;
    }
    firstPage_ = false;
    if (bands_.pageHeader != kNone && !bareHeader_) {
        const RenderedBand r = renderBand(layout_, bands_.pageHeader, objects_, ctx_, problems_);
        draw(r, left_, y_, bottom_ - y_);
        y_ += r.height;
    }
    for (int c = 0; c < columns_ && bands_.columnHeader != kNone && !bareHeader_; ++c)
        placeFixed(bands_.columnHeader, columnX(c), y_, height(bands_.columnHeader));
    if (!bareHeader_) y_ += height(bands_.columnHeader);
    bodyTop_ = y_;
    bodyBottom_ =
        bareFooter_ ? bottom_ : bottom_ - height(bands_.pageFooter) - height(bands_.columnFooter);
    column_ = 0;
    rowHeight_ = 0;
    bodyEmpty_ = true;
    forgetRepeats(objects_, 0);
    for (std::size_t g = 0; g < bands_.groupHeader.size() && !keys_.empty(); ++g)
        if (layout_.bands[bands_.groupHeader[g]].reprintHeader)
            placeFlowing(bands_.groupHeader[g], false);
}

// The column footer of a column at the bottom of the body, and the column's totals reset.
// Columns filled across (labels) end together with their page.
void Pass::endColumn(int column) {
    if (!bareFooter_)
        placeFixed(bands_.columnFooter, columnX(column), bodyBottom_, height(bands_.columnFooter));
    resetAt(reset::kColumn);
}

void Pass::closePage() {
    if (!pageOpen_) return;
    finishRow();
    if (across()) {
        for (int c = 0; c < columns_ && bands_.columnFooter != kNone && !bareFooter_; ++c)
            placeFixed(bands_.columnFooter, columnX(c), bodyBottom_, height(bands_.columnFooter));
        resetAt(reset::kColumn);
    } else {
        // The column in progress and those the page leaves empty.
        for (int c = column_; c < columns_; ++c)
            endColumn(c);
    }
    if (!bareFooter_)
        placeFixed(bands_.pageFooter, left_, bottom_ - height(bands_.pageFooter),
                   height(bands_.pageFooter));
    resetAt(reset::kPage);
    if (sink_) sink_->endPage();
    painter_ = nullptr;
    pageOpen_ = false;
    ++result_.pages;
    if (options_.progress && sink_) options_.progress(result_.pages, result_.records);
}

// Runs f with the record pointer on the last record printed: footers show the records above
// them, not the one that no longer fits.
template <class F>
void Pass::onLastPrinted(F&& f) {
    const std::uint32_t here = area_.eof() ? 0 : area_.recno();
    const bool back = lastPrinted_ != 0 && here != 0 && here != lastPrinted_;
    if (back) area_.goTo(lastPrinted_);
    f();
    if (back) area_.goTo(here);
}

// A new page, with the footers evaluated on the last record printed.
void Pass::pageBreak() {
    onLastPrinted([this] { closePage(); });
    openPage();
    broke_ = true;
}

// The next column of the page, filled down.
void Pass::nextColumn() {
    onLastPrinted([this] { endColumn(column_); });
    ++column_;
    y_ = bodyTop_;
    broke_ = true;
    forgetRepeats(objects_, 0);
}

void Pass::finishRow() {
    if (!across() || column_ == 0) return;
    y_ += rowHeight_;
    column_ = 0;
    rowHeight_ = 0;
}

// Makes room for a band of height h at the cursor: the next column or page when it does not
// fit. False when it does not fit even on a fresh page or column: it is then cut.
bool Pass::ensureRoom(double h) {
    if (across() && column_ > 0) return true;
    if (y_ + h <= bodyBottom_ + kFitTolerance) return true;
    if (!across() && columns_ > 1 && column_ + 1 < columns_ && !bodyEmpty_) {
        nextColumn();
    } else if (!bodyEmpty_) {
        pageBreak();
    }
    return y_ + h <= bodyBottom_ + kFitTolerance;
}

// A detail or group band in the column flow.
void Pass::placeFlowing(std::size_t band, bool isDetail) {
    if (band == kNone) return;
    if (!isDetail) finishRow();
    const bool acrossDetail = across() && isDetail;
    // A detail band is measured before its record counts in the totals, so that a page footer
    // that a lack of room brings first does not hold it yet; then drawn with it.
    const bool accumulating = isDetail && accumulates_;
    const RepeatMemory memory = accumulating ? RepeatMemory() : repeatMemory(objects_, band);
    RenderedBand r = renderBand(layout_, band, objects_, ctx_, problems_, !accumulating);
    broke_ = false;
    // A band stretched taller than a whole page starts where its unstretched height fits.
    const double nominal = layout_.bands[band].height;
    const bool overflowing = !acrossDetail && r.height > nominal + kFitTolerance &&
                             r.height > bodyBottom_ - bodyTop_ + kFitTolerance;
    ensureRoom(overflowing ? nominal : r.height);
    if (accumulating) accumulate();
    if (broke_ && !accumulating) {
        // The measuring render printed nothing: its values are taken back, and the new page
        // or column lets the objects so marked print again.
        restoreRepeats(objects_, band, memory);
        forgetRepeats(objects_, 0);
    }
    if (accumulating || broke_) r = renderBand(layout_, band, objects_, ctx_, problems_);
    const double x = acrossDetail || columns_ > 1 ? columnX(column_) : left_;
    if (!acrossDetail && r.height > nominal + kFitTolerance &&
        y_ + r.height > bodyBottom_ + kFitTolerance) {
        overflow(r, x);
        return;
    }
    const double clip = std::max(0.0, bodyBottom_ - y_);
    draw(r, x, y_, std::min(r.height, clip));
    bodyEmpty_ = false;
    if (acrossDetail) {
        rowHeight_ = std::max(rowHeight_, std::min(r.height, clip));
        if (++column_ >= columns_) finishRow();
    } else {
        y_ += std::min(r.height, clip);
    }
}

// A band that stretched past the page: its part that fits, cut between two lines of text, and
// the rest on the next pages (each page takes at least a line, so this ends). Each part after
// the first begins with the objects marked to print when the band overflows.
void Pass::overflow(const RenderedBand& r, double x) {
    // The band's record is on this page already: the footers of its pages show it.
    if (!area_.eof()) lastPrinted_ = area_.recno();
    double done = 0;
    for (;;) {
        if (done > 0) repeatOnOverflow(r, done, x);
        const double room = std::max(0.0, bodyBottom_ - y_);
        const double cut =
            done + room >= r.height ? r.height : lineBreakBefore(r, done, done + room);
        if (painter_) paintBand(*painter_, r, QPointF(x, y_ - done), done, cut);
        bodyEmpty_ = false;
        if (cut >= r.height) {
            y_ += cut - done;
            return;
        }
        done = cut;
        if (room <= kFitTolerance && y_ <= bodyTop_ + kFitTolerance) return;  // no room at all
        if (columns_ > 1 && column_ + 1 < columns_) {
            nextColumn();
        } else {
            pageBreak();
        }
    }
}

// The objects of an overflowing band printed already above `done` that print again when it
// overflows, at the top of its next part, the rest of the band below them; left out when they
// would take the whole room.
void Pass::repeatOnOverflow(const RenderedBand& r, double done, double x) {
    RenderedBand again;
    double top = 0, bottom = 0;
    for (const RenderedItem& item : r.items) {
        if (!item.prepared->object->printWhen.onOverflow || item.rect.bottom() > done + 0.5)
            continue;
        top = again.items.empty() ? item.rect.top() : std::min(top, item.rect.top());
        bottom = std::max(bottom, item.rect.bottom());
        again.items.push_back(item);
    }
    if (again.items.empty()) return;
    const double h = bottom - top;
    if (y_ + h >= bodyBottom_) return;
    draw(again, x, y_ - top, bottom);
    y_ += h;
}

// Title on a page of its own, or the summary: the whole width, in the flow.
void Pass::placeWide(std::size_t band) {
    finishRow();
    const RenderedBand r = renderBand(layout_, band, objects_, ctx_, problems_);
    ensureRoom(r.height);
    const double clip = std::max(0.0, bodyBottom_ - y_);
    draw(r, left_, y_, std::min(r.height, clip));
    y_ += std::min(r.height, clip);
    bodyEmpty_ = false;
}

void Pass::footers(int level) {
    for (int g = static_cast<int>(groups_.size()); g >= level; --g) {
        placeFlowing(bands_.groupFooter[static_cast<std::size_t>(g - 1)], false);
        resetAt(reset::resetGroup(g));
    }
}

void Pass::headers(int level) {
    for (int g = level; g <= static_cast<int>(groups_.size()); ++g) {
        const std::size_t index = bands_.groupHeader[static_cast<std::size_t>(g - 1)];
        const Band& b = layout_.bands[index];
        if (b.resetPage) resetPageNumber_ = true;
        if ((b.newPage || b.resetPage) && !bodyEmpty_)
            pageBreak();
        else if (b.newColumn && !bodyEmpty_ && columns_ > 1 && !across())
            ensureRoom(1e12);
        else if (b.newPageWhenLess > 0 && bodyBottom_ - y_ < b.newPageWhenLess && !bodyEmpty_)
            pageBreak();
        if (b.resetPage && page_ != 1) {  // the page was fresh already
            page_ = 1;
            ctx_.value(pageNo_) = xbase::Value::numeric(1, 0);
        }
        resetPageNumber_ = false;
        forgetRepeats(objects_, g);
        placeFlowing(index, false);
    }
}

// The summary; on a page of its own, that page has the page header and footer only when the
// summary asks for them.
void Pass::summary() {
    if (bands_.summary == kNone) return;
    const Band& b = layout_.bands[bands_.summary];
    if (b.newPage && !bodyEmpty_) {
        closePage();
        bareHeader_ = !b.withPageHeader;
        bareFooter_ = !b.withPageFooter;
        openPage();
    }
    placeWide(bands_.summary);
}

// Variables not released after the report stay as the session's variables.
void Pass::keepVariables() {
    if (!sink_) return;
    for (const Variable& v : vars_)
        if (!v.def->releaseAfter) ctx_.session().setVariable(v.def->name, ctx_.value(v.slot));
}

RunResult Pass::run() {
    RecordWalk walk(clause_, area_, ctx_);
    const bool any = walk.first();
    if (bands_.title != kNone && layout_.bands[bands_.title].newPage) {
        // The title alone on the first page.
        page_ = 1;
        ctx_.value(pageNo_) = xbase::Value::numeric(1, 0);
        if (sink_) painter_ = &sink_->beginPage();
        pageOpen_ = true;
        placeFixed(bands_.title, left_, top_, bottom_ - top_);
        if (sink_) sink_->endPage();
        pageOpen_ = false;
        ++result_.pages;
        firstPage_ = false;
        if (layout_.bands[bands_.title].resetPage) resetPageNumber_ = true;
    }
    openPage();
    for (bool more = any; more; more = walk.next()) {
        if (options_.cancelled && options_.cancelled()) {
            result_.cancelled = true;
            break;
        }
        const std::uint32_t recno = area_.recno();
        std::vector<xbase::Value> keys = groupKeys();
        const int level = keys_.empty() ? 1 : changedLevel(keys);
        if (!keys_.empty() && level > 0) {
            area_.goTo(lastPrinted_);
            footers(level);
            area_.goTo(recno);
        }
        keys_ = std::move(keys);
        if (level > 0) headers(level);
        placeFlowing(bands_.detail, true);
        if (bands_.detail == kNone && accumulates_) accumulate();
        lastPrinted_ = recno;
        ++result_.records;
    }
    if (lastPrinted_ != 0) {
        area_.goTo(lastPrinted_);
        if (!result_.cancelled) footers(1);
    }
    if (!result_.cancelled) summary();
    closePage();
    keepVariables();
    return result_;
}

void finishQuietly(PageSink& sink) {
    try {
        sink.finish();
    } catch (...) {
        // The run's own error is the one to report; the sink's after it would hide it.
    }
}

}  // namespace

RunResult runLayout(const Layout& layout, xbase::Session& session, PageSink& sink,
                    const RunOptions& options) {
    const FilterClause clause = FilterClause::parse(options.clause);
    Problems problems(options.problem);
    int pageTotal = 0;
    if (usesPageTotal(layout)) {
        const RecordPosition start(session);
        Problems counting;
        pageTotal = Pass(layout, session, nullptr, options, clause, counting, 0).run().pages;
        start.restore();
    }
    PageFormat format;
    format.paper = QSizeF(layout.page.paperSize().first, layout.page.paperSize().second);
    format.landscape = layout.page.landscape();
    format.title = options.title;
    RunResult result;
    try {
        sink.begin(format);
        result = Pass(layout, session, &sink, options, clause, problems, pageTotal).run();
    } catch (...) {
        finishQuietly(sink);
        throw;
    }
    sink.finish();
    result.problems = problems.lines();
    return result;
}

RunResult runLayoutFile(const std::string& path, xbase::Session& session, PageSink& sink,
                        RunOptions options) {
    const Layout layout = readLayout(session.fileSystem(), path);
    if (options.folder.empty()) options.folder = xbase::pathFolder(path);
    return runLayout(layout, session, sink, options);
}

}  // namespace portiva::report
