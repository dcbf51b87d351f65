// DoLsEntry, StoreArtik and FndLiefSch (new_ware.h).
#include "runner/core/runner_context.h"
#include "runner/core/table_catalog.h"
#include "runner/core/used_table.h"
#include "runner/merch/keyed_search.h"
#include "runner/merch/new_ware.h"
#include "runner/merch/new_ware_tables.h"
#include "xbase/base/error.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {

using xbase::Value;
using xbase::WorkArea;
using namespace new_ware_tables;

namespace {

// A variable that is missing or of another type reads as empty text here, as the empty date or 0
// in the two readers below, so a booking goes on with an empty field instead of stopping on a type
// error.
std::string textVariable(RunnerContext& ctx, const char* name) {
    const Value* v = ctx.session().variable(name);
    return v && v->isCharacter() ? v->text() : std::string();
}
JulianDay dateVariable(RunnerContext& ctx, const char* name) {
    const Value* v = ctx.session().variable(name);
    return v && v->type() == xbase::ValueType::Date ? v->julianDay() : kEmptyDate;
}
double numberVariable(RunnerContext& ctx, const char* name) {
    const Value* v = ctx.session().variable(name);
    return v && v->isNumber() ? v->asDouble() : 0;
}

// A lock not had: the table stays as it was and the handler tells the user.
double refused(RunnerContext& ctx, const char* table) {
    ctx.reportError(xbase::Error(xbase::err::kRecordInUse,
                                 std::string("Satz wird von anderem benutzt: ") + table));
    // 0 doubles as the failure result: `DoLsEntry` hands it on in place of a note number, and
    // `StoreArtik` compares it with 0 to get false.
    return 0;
}

}  // namespace

// Books a delivery on its note, widening the one that matches or appending a new one, and returns
// the note's `refnum`, or 0 when nothing was booked. Supplier, branch and dates come from session
// variables, not parameters, so the caller must have set `lieferant`, `filiale`, `lsdatum` and
// `eingang` before the call; a new note also reads `ordernr`, `transnum` and `kassenr`.
double DoLsEntry(RunnerContext& ctx, const std::string& origin, const std::string& number,
                 const std::string& firstIdent, const std::string& lastIdent, double quantity,
                 double value, const std::string* curcode, std::optional<double> foreignAmount) {
    TableCatalog catalog(ctx.session(), ctx.globals());
    UsedTable notes(catalog, "liefschn", TableOpen::shared("refnum"));
    WorkArea& ls = notes.area();
    const std::string supplier = textVariable(ctx, "lieferant");
    const std::string branch = textVariable(ctx, "filiale");
    const JulianDay date = dateVariable(ctx, "lsdatum");
    const JulianDay received = dateVariable(ctx, "eingang");
    double refnum = 0;
    const std::vector<std::uint32_t> found = matchingRecords(
        ls, {{kNoteKey, noteKey(supplier, date)}},
        [&](WorkArea& a) {
            // The key covers only supplier and note date. Two deliveries of one supplier on one
            // date share it, so note number and day of receipt decide here whether it is the same
            // note.
            return same(a, "lieferant", supplier) && a.value("lsdatum").julianDay() == date &&
                   same(a, "lsnummer", number) && a.value("eingang").julianDay() == received;
        },
        1);
    const std::optional<std::uint32_t> match =
        found.empty() ? std::nullopt : std::optional(found.front());
    if (match) {
        std::optional<xbase::RecordLock> lock;
        // The lock has to be had before the first field changes; a refusal leaves the note as it
        // was.
        if (!recordLock(ls, *match, lock)) return refused(ctx, "liefschn");
        widenNote(ls, firstIdent, lastIdent, quantity, value);
        // A note shared by several branches belongs to none: a note of branch "001" booked again
        // from "002" gets three blanks, and a later booking from "001" leaves it blank.
        if (!same(ls, "filiale", branch)) ls.replace("filiale", Value::character("   "));
        refnum = new_ware_tables::number(ls, "refnum");
    } else {
        std::optional<xbase::HeaderLock> lock;
        // Claiming the number and appending the record both happen under the header lock, so it
        // comes first; a number that cannot be claimed ends the booking before a record is added.
        if (!headerLock(ls, lock)) return refused(ctx, "liefschn");
        const auto claimed = claimNoteNumber(ctx, ls);
        if (!claimed) return 0;
        const NoteValues v{supplier,
                           branch,
                           number,
                           date,
                           numberVariable(ctx, "ordernr"),
                           received,
                           origin,
                           numberVariable(ctx, "transnum")};
        appendNote(ls, *claimed, v, numberVariable(ctx, "kassenr"));
        // `NoteValues` carries no ident range, quantity or value; a new note gets them the same
        // way as an existing one.
        widenNote(ls, firstIdent, lastIdent, quantity, value);
        if (hasField(ls, "curcode") && hasField(ls, "foreigncur") && curcode && foreignAmount)
            ls.replace({{"curcode", Value::character(*curcode)},
                        {"foreigncur", Value::numeric(*foreignAmount, 2)}});
        refnum = *claimed;
    }
    ls.flush();
    return refnum;
}

bool StoreArtik(RunnerContext& ctx, const std::string& supplier, const std::string& group,
                const std::string& number, const std::string& description, const std::string& type,
                bool neverOut) {
    TableCatalog catalog(ctx.session(), ctx.globals());
    UsedTable articles(catalog, "artikel", TableOpen::shared("LWART"));
    std::optional<xbase::HeaderLock> lock;
    // The lock comes before the search, not just before the append: otherwise two stations could
    // both miss the article and each add it.
    if (!headerLock(articles.area(), lock)) return refused(ctx, "artikel") != 0;
    ArticleValues v{supplier, group, number, description, type, "", neverOut, {}, kEmptyDate};
    // The date comes from the evaluation context's clock, not the system's, so it follows a clock
    // set there.
    v.today = dateOf(ctx.evalContext().now().dateTimeMs());
    return findOrAppendArticle(articles.area(), v, false).second;
}

// Follows the ident's references to their delivery notes and answers whether one was received on
// the given day. With the empty date, the first note reached is enough.
bool FndLiefSch(RunnerContext& ctx, const std::string& identnr, JulianDay received) {
    TableCatalog catalog(ctx.session(), ctx.globals());
    UsedTable refs(catalog, "identref", TableOpen::lookup("identnr"));
    UsedTable notes(catalog, "liefschn", TableOpen::lookup("refnum"));
    const std::vector<std::uint32_t> found = entriesOfIdent(refs.area(), identnr, "");
    for (std::uint32_t r : found) {
        refs->goTo(r);
        const double refnum = new_ware_tables::number(refs.area(), "lsrefnum");
        if (!notes->indexes().seek(Value::numeric(refnum, 0), true, false)) return false;
        if (received == kEmptyDate || notes->value("eingang").julianDay() == received) return true;
    }
    return false;
}

}  // namespace portiva
