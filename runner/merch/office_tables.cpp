/*
 * Works on the session's tables, using one the caller has open before opening another. The
 * selected work area is part of the contract: `getpref` leaves `propref` selected on the record it
 * found, `applyStartPreferences` reads that record and then restores the caller's area, and
 * `SaveChgDat` writes to whatever area is current. The stocktaking questions share one helper that
 * finds the record and differ only in the check they pass to it.
 */
#include "runner/merch/office_tables.h"

#include <optional>

#include "runner/core/runner_context.h"
#include "runner/core/table_checks.h"
#include "runner/core/used_table.h"
#include "runner/merch/shared_table_creation.h"
#include "runner/util/byte_text.h"
#include "xbase/base/codepage.h"

namespace portiva {
namespace {

using xbase::Value;

// Used to create the table when it is missing. The width of `prefitem` must agree with the 10 to
// which `getpref` pads its key.
const char* const kPrefFields =
    "prefitem C(10), pref1 C(10), pref2 C(10), pref3 C(10), pref4 C(10), pref5 C(10), "
    "pref6 C(10), pref7 L, pref8 L, pref9 L, pref10 L, pref11 L, pref12 L, pref13 C(1), "
    "pref14 C(1), pref15 C(64)";

// Fills up with blanks but never cuts: a text longer than `n` comes back unchanged.
std::string padded(std::string s, std::size_t n) {
    s.resize(std::max(s.size(), n), ' ');
    return s;
}

// Either way `propref` is the selected area afterwards, which callers rely on.
xbase::WorkArea& openPreferences(RunnerContext& ctx) {
    xbase::Session& s = ctx.session();
    if (xbase::WorkArea* open = s.area("propref")) {
        s.select("propref");
        return *open;
    }
    return s.use(createTableOnce(s, ctx.globals().sysdir + "propref.dbf", kPrefFields), "propref");
}

// A restriction of the stocktaking: empty fields restrict nothing.
bool allows(xbase::WorkArea& inv, const char* first, const char* second, const std::string& v) {
    const std::string a = trim(inv.value(first).text()), b = trim(inv.value(second).text());
    // One filled field is enough to restrict: with "01" and an empty second field, "01" passes and
    // "02" does not. Blanks around the values don't count.
    if (a.empty() && b.empty()) return true;
    const std::string wanted = trim(v);
    return wanted == a || wanted == b;
}

// Runs `check` on the last stocktaking's record; false without one.
template <class F>
bool onLastStocktaking(RunnerContext& ctx, F&& check) {
    xbase::Session& s = ctx.session();
    // The caller's table is used where it stands and is not moved; at its end there is no record
    // to check.
    if (xbase::WorkArea* open = s.area("proinvdt")) return !open->eof() && check(*open);
    TableCatalog catalog(s, ctx.globals());
    UsedTable used(catalog, "proinvdt", TableOpen::lookup("invdat"));
    // In `invdat` order the bottom record has the latest date. An empty table is at its end even
    // then, which gives false.
    used->goBottom();
    return !used->eof() && check(used.area());
}

void formatMessage(RunnerContext& ctx, const std::string& text) {
    ctx.ui().messageBox(text + "\rBitte eine Daten-Reorganisation durchf\xFChren.",
                        boxtype::kOk | boxtype::kIconStop, "veraltetes Tabellenformat", 0);
}

}  // namespace

bool getpref(RunnerContext& ctx, const std::string& item) {
    xbase::WorkArea& prefs = openPreferences(ctx);
    // The whole field is compared, blanks included: "start2" is looked for with four blanks behind
    // it, so an item that merely begins with it does not match.
    const std::string key = padded(item, 10);
    for (prefs.goTop(); !prefs.eof(); prefs.skip())
        if (prefs.value("prefitem").text() == key) return true;
    return false;
}

void applyStartPreferences(RunnerContext& ctx) {
    xbase::Session& s = ctx.session();
    // Area and open state must be noted before `getpref`, which may open the table and changes the
    // selection.
    const int caller = s.currentNumber();
    const bool wasOpen = s.area("propref") != nullptr;
    const bool found = getpref(ctx, "start2");
    // `getpref` has just selected `propref`, so this is the preferences table, on the `start2`
    // record if it was found.
    xbase::WorkArea& prefs = s.current();
    if (found) {
        RunnerGlobals& g = ctx.globals();
        const std::string vat = trim(prefs.value("pref4").text());
        if (!vat.empty()) g.defaultvat = std::stod(vat);
        const std::string country = prefs.value("pref6").text().substr(0, 2);
        if (!trim(country).empty()) g.gc_country = country;
        // Taken over even when false, whereas an empty rate or country leaves the global as it
        // was.
        g.gl_prodvat = prefs.value("pref9").logical();
    }
    // Closes the table only if it was opened here, so a caller who had it open keeps it.
    if (!wasOpen) s.close("propref");
    if (s.area(caller)) s.select(caller);
}

bool SaveChgDat(RunnerContext& ctx, bool withMemo) {
    xbase::WorkArea& area = ctx.session().current();
    // Each round tries the lock once; only Retry leads to another, so the user decides how long to
    // wait.
    for (;;) {
        if (area.lockRecord()) {
            // Written only under the lock, so that no other station changes the record meanwhile.
            area.gatherFromVariables(withMemo);
            area.unlockRecord(area.recno());
            ctx.ui().statusMessage("gesichert", 0);
            area.flush(true);
            return true;
        }
        const Value* text = ctx.session().variable("_chgmsg02_");
        // If the variable is missing or not text, the box appears with an empty message.
        const int answer = ctx.ui().messageBox(
            text && text->isCharacter() ? text->text() : std::string(),
            boxtype::kRetryCancel | boxtype::kIconQuestion | boxtype::kDefaultButton2,
            "Fehler beim Speichern", 0);
        if (answer == answer::kRetry) continue;
        // Cancel is confirmed in the status line; an answer other than Retry or Cancel gives false
        // without a message.
        if (answer == answer::kCancel)
            ctx.ui().statusMessage("\xC4nderungen nicht gespeichert!", 0);
        return false;
    }
}

bool ChkFldErr(RunnerContext& ctx, const std::string& field, const std::string& table,
               const std::string& type) {
    // The sense is reversed: a passed check returns false, so callers can stop on true.
    if (CheckField(ctx.session(), field, table, type)) return false;
    formatMessage(ctx, "Tabellenformat von " + upper(table) + ".DBF ist nicht aktuell.");
    return true;
}

bool ChkIdxErr(RunnerContext& ctx, const std::string& index, const std::string& table) {
    // Reversed in the same way as in `ChkFldErr`.
    if (CheckIndex(ctx.session(), index, table)) return false;
    formatMessage(ctx, "Indizierung von " + table + ".DBF ist nicht aktuell.");
    return true;
}

bool Check_ValidInv(RunnerContext& ctx, JulianDay receipt, const std::string& branch,
                    const std::string& supplier, const std::string& group) {
    return onLastStocktaking(ctx, [&](xbase::WorkArea& inv) {
        // A receipt on the day of the stocktaking is still covered, one from the day after is not.
        if (receipt > inv.value("invdat").julianDay()) return false;
        // All three restrictions must let the receipt through; one that excludes it is enough for
        // false.
        return allows(inv, "filiale1", "filiale2", branch) &&
               allows(inv, "lieferant1", "lieferant2", supplier) &&
               allows(inv, "warengr1", "warengr2", group);
    });
}

// A single filled field makes the stocktaking a partial one. False therefore means either an
// unrestricted stocktaking or none.
bool Check_PartInv(RunnerContext& ctx) {
    return onLastStocktaking(ctx, [](xbase::WorkArea& inv) {
        for (const char* f :
             {"filiale1", "filiale2", "lieferant1", "lieferant2", "warengr1", "warengr2"})
            if (!trim(inv.value(f).text()).empty()) return true;
        return false;
    });
}

}  // namespace portiva
