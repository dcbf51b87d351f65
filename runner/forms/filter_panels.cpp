/*
 * Builds the input panels for branches, product groups, suppliers, collections and sales dates,
 * and turns their inputs into a filter condition and a text for the reader. The boxes of the code
 * panels are bound straight to the process-wide filter values; `CheckFilter` copies these into the
 * panel and runs the shared filter function through `onOwnInputs`. The date panel keeps its own
 * dates and composes the condition itself. In each case the results are in `cfilterexpr` and
 * `cfiltertext` after `CheckFilter`.
 */
#include "runner/forms/filter_panels.h"

#include <QLabel>
#include <QPushButton>

#include "runner/core/runner_context.h"
#include "runner/forms/date_box.h"
#include "runner/forms/form_context.h"
#include "runner/merch/range_filters.h"
#include "runner/util/byte_text.h"
#include "runner/util/date_texts.h"

namespace portiva {

namespace {

constexpr int kBoxTop = 11;
constexpr int kBoxHeight = 22;
constexpr double kMessageSeconds = 60;

// Runs a range filter on the panel's own inputs and takes its condition and text, leaving the
// process-wide filter values as they were.
template <class Apply>
bool onOwnInputs(RunnerContext& ctx, Apply apply, FilterValue condition, FilterValue text,
                 cwInp& panel) {
    RangeFilters& g = ctx.globals().filters;
    // The filter functions write their results into the same shared structure that holds the
    // inputs, so the whole of it is copied and put back.
    const RangeFilters kept = g;
    const bool ok = apply(g);
    // The results must be taken before the old values return, as `g = kept` overwrites them. They
    // are taken even when the filter reports false.
    panel.cfilterexpr = g.*condition;
    panel.cfiltertext = g.*text;
    g = kept;
    return ok;
}

JulianDay julian(QDate d) {
    return static_cast<JulianDay>(d.toJulianDay());
}

}  // namespace

cwInp::cwInp(FormContext& context, QWidget* parent) : QFrame(parent), context_(context) {
    setObjectName(QStringLiteral("cwInp"));
    setFixedSize(560, 44);
    // A child widget fills its background with the palette's window colour only when this is on.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 210));
    setPalette(p);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
}

QLabel* cwInp::addLabel(const QString& text, int x, int width) {
    auto* label = new QLabel(text, this);
    label->setGeometry(x, kBoxTop, width, kBoxHeight);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void cwInp::addClearButton(const QString& caption, const QString& tip, int x) {
    clear_ = new QPushButton(caption, this);
    clear_->setObjectName(QStringLiteral("cmdAlle"));
    clear_->setToolTip(tip);
    clear_->setGeometry(x, kBoxTop - 1, 90, kBoxHeight + 2);
    connect(clear_, &QPushButton::clicked, this, [this] { clearInputs(); });
}

CodePanel::CodePanel(FormContext& context, QWidget* parent, const char* table, int length)
    : cwInp(context, parent), length_(length) {
    // Without a runner there is no code table to read: `rows_` stays empty and the panel can still
    // be laid out.
    if (!context.runner) return;
    ArrayDat codes(*context.runner);
    codes.addfree = true;
    codes.tabname = table;
    codes.SetValues();
    rows_ = codes.codarr;
}

// `boxes_` and `inputs_` grow together, so one index serves both. The panel keeps the pointer and
// writes through it when cleared, so the string must outlive the panel; it may be null when no
// runner exists. The boxes are named "cbo1", "cbo2" and so on in the order they are added.
cwFilterBox* CodePanel::addBox(std::string* input, int x, int width) {
    auto* box = new cwFilterBox(context(), this, length_);
    box->setObjectName(QStringLiteral("cbo%1").arg(boxes_.size() + 1));
    box->setGeometry(x, kBoxTop, width, kBoxHeight);
    box->setRows(rows_);
    box->bind(input);
    boxes_.push_back(box);
    inputs_.push_back(input);
    return box;
}

void CodePanel::clearInputs() {
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        // An empty input is a string of blanks at full code length, such as three blanks for
        // length 3, not a string of length zero. Binding again hands the box the changed value.
        if (inputs_[i]) inputs_[i]->assign(length_, ' ');
        boxes_[i]->bind(inputs_[i]);
    }
}

RangePanel::RangePanel(FormContext& context, QWidget* parent, const RangePanelKind& kind)
    : CodePanel(context, parent, kind.table, 3), kind_(kind) {
    setObjectName(QString::fromLatin1(kind.name));
    RangeFilters* g = context.runner ? &context.runner->globals().filters : nullptr;
    // All positions follow from the label width. For 96, the first box starts at 104, "bis:" at
    // 180 and the second box at 224, ending at 294.
    const int labelWidth = kind.labelWidth;
    addLabel(QString::fromUtf8(kind.label), 4, labelWidth);
    addBox(g ? &(g->*kind.from) : nullptr, labelWidth + 8, 70);
    addLabel(QStringLiteral("bis:"), labelWidth + 84, 40);
    addBox(g ? &(g->*kind.to) : nullptr, labelWidth + 128, 70);
    addClearButton(QStringLiteral("Alle"), QString::fromUtf8(kind.tip), 460);
}

bool RangePanel::CheckFilter(bool canempty) {
    if (!context().runner) return false;
    RunnerContext& ctx = *context().runner;
    // Copies of the bounds stay in the panel, so `von` and `bis` still tell what the condition was
    // built from after the shared values change.
    von = ctx.globals().filters.*kind_.from;
    bis = ctx.globals().filters.*kind_.to;
    return onOwnInputs(
        ctx,
        [&](RangeFilters& g) {
            g.*kind_.from = von;
            g.*kind_.to = bis;
            return kind_.apply(ctx, canempty);
        },
        kind_.condition, kind_.text, *this);
}

// The entries pair the two input members with the two result members that `apply` fills, so all
// four must belong to the same filter. The lambda drops the second argument, so `canempty` has no
// effect for branches.
const RangePanelKind kBranches{"cwFil",
                               "profil",
                               "Filiale von:",
                               96,
                               &RangeFilters::vonfil,
                               &RangeFilters::bisfil,
                               &RangeFilters::fifilter,
                               &RangeFilters::xfil,
                               "Alle Filialen",
                               [](RunnerContext& ctx, bool) { return filt_fil(ctx); }};
const RangePanelKind kProductGroups{"cwWar",
                                    "prowar",
                                    "Warengruppe von:",
                                    116,
                                    &RangeFilters::vonwar,
                                    &RangeFilters::biswar,
                                    &RangeFilters::wafilter,
                                    &RangeFilters::xwar,
                                    "Alle Warengruppen",
                                    &filt_war};
const RangePanelKind kSuppliers{"cwLie",
                                "prolief",
                                "Lieferant von:",
                                96,
                                &RangeFilters::vonlie,
                                &RangeFilters::bislie,
                                &RangeFilters::lifilter,
                                &RangeFilters::xlief,
                                "Alle Lieferanten",
                                &filt_lief};

// The inputs of the collection panel: the process-wide values when a runner runs, else none.
#define PANEL_INPUT(name) (context.runner ? &context.runner->globals().filters.name : nullptr)

// The four boxes are 60 wide and 66 apart. Their codes have two characters, against three in the
// range panels.
cwKol::cwKol(FormContext& context, QWidget* parent) : CodePanel(context, parent, "prokoll", 2) {
    setObjectName(QStringLiteral("cwKol"));
    addLabel(QStringLiteral("Kollektionen:"), 4, 96);
    addBox(PANEL_INPUT(koll1), 104, 60);
    addBox(PANEL_INPUT(koll2), 170, 60);
    addBox(PANEL_INPUT(koll3), 236, 60);
    addBox(PANEL_INPUT(koll4), 302, 60);
    addClearButton(QStringLiteral("Alle"), QStringLiteral("Alle Kollektionen"), 460);
}

#undef PANEL_INPUT

// With a runner this returns true whatever `filt_koll` reports; having chosen nothing is a valid
// state.
bool cwKol::CheckFilter(bool) {
    if (!context().runner) return false;
    RunnerContext& ctx = *context().runner;
    const RangeFilters& in = ctx.globals().filters;
    koll1 = in.koll1, koll2 = in.koll2, koll3 = in.koll3, koll4 = in.koll4;
    std::vector<std::string> chosen;
    for (const std::string* k : {&koll1, &koll2, &koll3, &koll4}) {
        if (!trim(*k).empty()) chosen.push_back(*k);
    }
    onOwnInputs(
        ctx,
        [&](RangeFilters& g) {
            g.koll1 = koll1, g.koll2 = koll2, g.koll3 = koll3, g.koll4 = koll4;
            // The panel offers four codes, but the shared filter values hold eight. Blanking the
            // other four keeps codes set elsewhere out of this condition; `onOwnInputs` restores
            // them afterwards.
            g.koll5 = g.koll6 = g.koll7 = g.koll8 = "  ";
            return filt_koll(ctx);
        },
        &RangeFilters::kofilter, &RangeFilters::xkoll, *this);
    // The text from the shared filter gives way to a plain list of the chosen codes. Choices of
    // "01", blank, "03" and blank give "01, 03", and no choice gives "Alle".
    cfiltertext.clear();
    for (const std::string& k : chosen) {
        cfiltertext += (cfiltertext.empty() ? "" : ", ") + rtrim(k);
    }
    if (chosen.empty()) cfiltertext = "Alle";
    return true;
}

cwAus::cwAus(FormContext& context, QWidget* parent)
    : cwInp(context, parent), from_(new DateBox(context, this)), to_(new DateBox(context, this)) {
    setObjectName(QStringLiteral("cwAus"));
    addLabel(QStringLiteral("Verkaufszeitraum:"), 4, 116);
    from_->setObjectName(QStringLiteral("date1"));
    from_->caption = QStringLiteral("Anfangs-Datum");
    from_->showweeknumbers = true;
    from_->setGeometry(124, kBoxTop, 90, kBoxHeight);
    addLabel(QStringLiteral("bis:"), 220, 40);
    to_->setObjectName(QStringLiteral("date2"));
    to_->caption = QStringLiteral("End-Datum");
    to_->starttoday = true;
    to_->setGeometry(264, kBoxTop, 90, kBoxHeight);
    // Each source works on the panel's own date member through a reference, so `CheckFilter` sees
    // what was entered without asking the box. The capture refers to the member itself and stays
    // valid after `bind` returns. An invalid date is passed to the box as null.
    const auto bind = [](QDate& field) {
        return DateBox::Source{[&field] {
                                   return field.isValid() ? xbase::Value::date(julian(field))
                                                          : xbase::Value::null();
                               },
                               [&field](const xbase::Value& v) { field = dateOfValue(v); }};
    };
    from_->setSource(bind(date1));
    to_->setSource(bind(date2));
    addClearButton(QStringLiteral("Gesamtzeit"), QStringLiteral("Gesamtzeit"), 460);
}

void cwAus::clearInputs() {
    // Clearing enters two limit dates instead of emptying the fields. `CheckFilter` treats them
    // like typed dates, so valid limits give a range condition and not ".T.".
    date1 = alltimemin;
    date2 = alltimemax;
    from_->setDate(date1);
    to_->setDate(date2);
}

bool cwAus::CheckFilter(bool) {
    // Works without a runner too, with German dates as the fallback.
    const xbase::DateFormat format =
        context().runner ? context().runner->dateFormat() : xbase::DateFormat::German;
    const auto literal = [&](QDate d) { return "{" + DateString(julian(d), "", format) + "}"; };
    const auto shown = [&](QDate d) { return formatDate(julian(d), format); };
    const bool from = date1.isValid(), to = date2.isValid();
    // A missing date leaves its side open: none gives ".T.", which accepts every record, and one
    // gives a single comparison. Both bounds are inclusive.
    if (!from && !to) {
        cfilterexpr = ".T.";
        cfiltertext = "Gesamtzeit";
    } else if (!to) {
        cfilterexpr = "ausgang >= " + literal(date1);
        cfiltertext = "ab " + shown(date1);
    } else if (!from) {
        cfilterexpr = "ausgang <= " + literal(date2);
        cfiltertext = "bis " + shown(date2);
    } else {
        cfilterexpr = "ausgang >= " + literal(date1) + " .AND. ausgang <= " + literal(date2);
        cfiltertext = "vom " + shown(date1) + " bis " + shown(date2);
        // A reversed range is refused, while two equal dates pass as a single day. Condition and
        // text are already set at this point, so a caller has to go by the return value. The
        // message appears only with a runner.
        if (date1 > date2) {
            if (context().runner) {
                context().runner->ui().statusMessage("Falscher Datumsbereich!", kMessageSeconds);
            }
            return false;
        }
    }
    return true;
}

}  // namespace portiva
