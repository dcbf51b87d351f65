/*
 * Builds filter conditions as expression text, each with a short heading text, from the bounds and
 * codes in the global filter settings, and writes both back into the same settings. Product groups
 * and suppliers share `textRange`, which compares codes as text, while branches compare numeric
 * values; `singleCode` serves them all when a range comes down to one code. The filters over
 * single branches and collections gather their codes and join them through `alternatives`.
 * Condition and text are assigned before a message appears or false is returned.
 */
#include "runner/merch/range_filters.h"

#include <string>
#include <vector>

#include "runner/core/runner_context.h"
#include "runner/merch/table_lookup.h"
#include "runner/util/number_text.h"
#include "xbase/expr/expr_format.h"
#include "xbase/expr/quote.h"

namespace portiva {
namespace {

constexpr double kMessageSeconds = 60;
const std::string kLowestCode = "  0";  // excludes blank codes

// An empty string counts as blank too; other white space, such as a tab, does not.
bool blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

std::string q(const std::string& code) {
    return xbase::quoteText(code);
}

// The four strings are references into the global filter settings, so filling `condition` and
// `text` changes the globals directly, even through a const `CodeRange`. The callers fill the
// fields by position, so their order must stay.
struct CodeRange {
    const char* table;
    const char* field;
    std::string& from;
    std::string& to;
    std::string& condition;
    std::string& text;
    const char* unknownMessage;
    const char* invertedMessage;
};

// The code with the first 15 characters of its description, or nothing when unknown.
std::optional<std::string> describedCode(RunnerContext& ctx, const char* table,
                                         const std::string& code) {
    const auto d = lookupRecord(ctx, {table, "codnr"}, xbase::Value::character(code),
                                [](xbase::WorkArea& a) { return storedField(a, "codbez"); });
    if (!d) return std::nullopt;
    return code + " " + d->substr(0, 15);
}

// Looks only at `from`. For an unknown code the condition is still set, and the bare code becomes
// the heading.
bool singleCode(RunnerContext& ctx, const CodeRange& r) {
    r.condition = std::string(r.field) + " == " + q(r.from);
    const auto described = describedCode(ctx, r.table, r.from);
    r.text = described.value_or(r.from);
    if (!described) ctx.ui().statusMessage(r.unknownMessage, kMessageSeconds);
    return described.has_value();
}

bool textRange(RunnerContext& ctx, const CodeRange& r, bool canEmpty) {
    const std::string f = r.field;
    // Has to come first: two blank bounds may also be equal and would otherwise be looked up as a
    // single code.
    if (blank(r.from) && blank(r.to)) {
        r.condition = canEmpty ? ".T." : "!EMPTY(" + f + ")";
        r.text = "Alle";
        return true;
    }
    // A lower bound alone means exactly that code, not everything from it upwards.
    if (r.from == r.to || blank(r.to)) return singleCode(ctx, r);
    if (blank(r.from)) {
        r.condition = f + " >= " + q(kLowestCode) + " .AND. " + f + " <= " + q(r.to);
        r.text = "bis " + r.to;
        return true;
    }
    r.condition = f + " >= " + q(r.from) + " .AND. " + f + " <= " + q(r.to);
    r.text = "von " + r.from + " bis " + r.to;
    // The bounds are compared character by character: "  9" to " 10" is in order because a blank
    // sorts below "1", but "9" to "10" counts as inverted.
    if (r.to < r.from) {
        ctx.ui().statusMessage(r.invertedMessage, kMessageSeconds);
        return false;
    }
    return true;
}

std::string numberText(double n) {
    return xbase::quoteValue(xbase::Value::numeric(n));
}

// Alternatives "field == code" joined by .OR. in parentheses, and the codes each with a blank.
void alternatives(const std::vector<std::string>& codes, const char* field, std::string& condition,
                  std::string& text) {
    condition.clear();
    text.clear();
    for (const std::string& code : codes) {
        // An empty condition marks the first code, which opens the parenthesis. The parentheses
        // keep the alternatives together when a caller adds its own part with .AND., which binds
        // tighter than .OR.
        condition += (condition.empty() ? "(" : " .OR. ") + std::string(field) + " == " + q(code);
        text += code + " ";
    }
    if (!condition.empty()) condition += ")";
}

}  // namespace

bool filt_war(RunnerContext& ctx, bool canEmpty) {
    RangeFilters& g = ctx.globals().filters;
    return textRange(
        ctx,
        {"prowar", "warengr", g.vonwar, g.biswar, g.wafilter, g.xwar,
         "Warengruppe nicht in den Stammdaten!", "Warengruppenbereich falsch gew\xE4hlt!"},
        canEmpty);
}

bool filt_lief(RunnerContext& ctx, bool canEmpty) {
    RangeFilters& g = ctx.globals().filters;
    return textRange(
        ctx,
        {"prolief", "lieferant", g.vonlie, g.bislie, g.lifilter, g.xlief,
         "Lieferant nicht in den Stammdaten!", "Lieferantenbereich falsch gew\xE4hlt!"},
        canEmpty);
}

bool filt_fil(RunnerContext& ctx) {
    RangeFilters& g = ctx.globals().filters;
    const CodeRange r{"profil",
                      "filiale",
                      g.vonfil,
                      g.bisfil,
                      g.fifilter,
                      g.xfil,
                      "Filiale nicht in den Stammdaten!",
                      "Filialbereich falsch gew\xE4hlt!"};
    if (blank(g.vonfil) && blank(g.bisfil)) {
        g.fifilter = ".T.";
        g.xfil = "Alle";
        return true;
    }
    if (g.vonfil == g.bisfil || blank(g.bisfil)) return singleCode(ctx, r);
    // Branches are compared by value, so "9" to "10" is a proper range here although it would be
    // inverted as text.
    const double to = readNumber(g.bisfil);
    if (blank(g.vonfil)) {
        // The lower bound is a text comparison because VAL of a blank branch is 0 and would pass
        // the upper bound.
        g.fifilter = "filiale >= " + q(kLowestCode) + " .AND. VAL(filiale) <= " + numberText(to);
        g.xfil = "bis " + g.bisfil;
        return true;
    }
    const double from = readNumber(g.vonfil);
    g.fifilter = "VAL(filiale) >= " + numberText(from) + " .AND. VAL(filiale) <= " + numberText(to);
    g.xfil = "von " + g.vonfil + " bis " + g.bisfil;
    if (to < from) {
        ctx.ui().statusMessage(r.invertedMessage, kMessageSeconds);
        return false;
    }
    return true;
}

bool filt_fil2(RunnerContext& ctx) {
    std::vector<std::string> codes;
    for (int i = 1; i <= 6; ++i) {
        // A variable that is missing, holds no text or is blank is skipped, so gaps between the
        // six do no harm.
        const xbase::Value* v = ctx.session().variable("fili" + std::to_string(i));
        if (v && v->isCharacter() && !blank(v->text())) codes.push_back(v->text());
    }
    RangeFilters& g = ctx.globals().filters;
    alternatives(codes, "filiale", g.fifilter, g.xfil);
    // Without codes the condition stays an empty text, not ".T." as in `filt_koll`; a caller must
    // leave it out when joining conditions with .AND.
    if (codes.empty()) g.xfil = "Alle";
    return true;
}

bool filt_koll(RunnerContext& ctx) {
    RangeFilters& g = ctx.globals().filters;
    std::vector<std::string> codes;
    for (const std::string* k :
         {&g.koll1, &g.koll2, &g.koll3, &g.koll4, &g.koll5, &g.koll6, &g.koll7, &g.koll8}) {
        if (!blank(*k)) codes.push_back(*k);
    }
    alternatives(codes, "kollektion", g.kofilter, g.xkoll);
    if (codes.empty()) {
        g.kofilter = ".T.";
        g.xkoll = "Alle";
    }
    return true;
}

}  // namespace portiva
