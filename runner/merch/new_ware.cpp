/*
 * Carries a delivery booking through its steps and keeps the running state in the object between
 * calls. The goods data live in properties, filled by `Set_Data` or singly, and the later steps
 * read them from there. Within `Set_Ident` the order matters: the article step, then the note
 * step, whose `lsrefnum` the stock search compares and new entries store, then either `addTo` or
 * `newEntries`. Those two carry the quantity on into the note's totals, `qnty`, `cost` and
 * `identnr`. `art_rec` and `ls_rec` remember the last article and note, so that a run of sizes
 * need not search for them again.
 */
#include "runner/merch/new_ware.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "runner/core/runner_context.h"
#include "runner/core/table_catalog.h"
#include "runner/merch/kept_position.h"
#include "runner/merch/new_ware_tables.h"
#include "runner/merch/stock_transfers.h"
#include "xbase/base/error.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/scoped_locks.h"
#include "xbase/session/session.h"

namespace portiva {

using xbase::Value;
using xbase::WorkArea;
using namespace new_ware_tables;

namespace {

// This number itself is still handed out; `New_Ident` refuses anything above it, beginning with
// 99000000.
constexpr Number kHighestAllowed = 98999999;
// The most one stock entry is filled to here: `addTo` stops at this limit and `newEntries` cuts a
// larger quantity down to it.
constexpr double kEntryLimit = 99999;

// The caller's current table, selected again on every way out.
class CallerSelection {
  public:
    explicit CallerSelection(xbase::Session& s) : s_(s), caller_(s.currentNumber()) {}
    ~CallerSelection() {
        // The table may have been closed in the meantime, so its number is checked before it is
        // selected.
        if (s_.area(caller_)) s_.select(caller_);
    }
    CallerSelection(const CallerSelection&) = delete;
    CallerSelection& operator=(const CallerSelection&) = delete;

  private:
    xbase::Session& s_;
    int caller_;
};

// A remembered record number counts only while the table's pointer is still on that record. If the
// pointer was moved or the table is at its end, the caller has to search again.
bool stands(WorkArea* a, std::uint32_t recno) {
    return a && recno != 0 && !a->eof() && a->recno() == recno;
}

}  // namespace

// A table of the caller's: its order and record pointer, put back when the call ends.
struct cNewWare::Borrowed {
    // Has to be built before the order is changed, because it notes the order and position it
    // finds. On the way out the destructor's body sets the order first; `position` is destroyed
    // after the body and so acts under the restored order.
    explicit Borrowed(WorkArea& a) : area(a), order(a.indexes().orderName()), position(a) {}
    ~Borrowed() {
        // An exception leaving a destructor would end the program, so a failure to restore the
        // order stops here.
        try {
            area.indexes().setOrder(order);
        } catch (const xbase::Error&) {
            // The order was the caller's a moment ago; a tag gone meanwhile reports itself
            // at the caller's next seek.
        }
    }
    WorkArea& area;
    std::string order;
    KeptPosition position;
};

// A stock record a quantity can be added to: its record number in `prolag` and the identifier it
// is booked under.
struct cNewWare::Entry {
    std::uint32_t recno;
    std::string ident;
};

cNewWare::cNewWare(RunnerContext& ctx) : ctx_(ctx) {}

cNewWare::~cNewWare() {
    // Someone else may have closed one of these tables already, so each alias is looked up before
    // it is closed.
    for (const std::string& alias : opened_)
        if (ctx_.session().area(alias)) ctx_.session().close(alias);
}

// Answers an open table with the wanted order set. A table found open is noted in `borrowed_`
// before its order changes; one that is missing is opened through the catalog and its name goes
// into `opened_` once that succeeded, so a failed opening leaves nothing to close later.
WorkArea& cNewWare::table(const char* name, const char* tag) {
    xbase::Session& s = ctx_.session();
    if (WorkArea* open = s.area(name)) {
        // A table this object opened needs no restoring, and one already borrowed in this call
        // must not be noted twice: the second note would hold the order set here instead of the
        // caller's.
        const bool ours = std::find(opened_.begin(), opened_.end(), name) != opened_.end() ||
                          std::any_of(borrowed_.begin(), borrowed_.end(),
                                      [&](const auto& b) { return &b->area == open; });
        if (!ours) borrowed_.push_back(std::make_unique<Borrowed>(*open));
        if (tag) open->indexes().setOrder(tag);
        return *open;
    }
    TableCatalog catalog(s, ctx_.globals());
    WorkArea& a = catalog.open(name, TableOpen::shared(tag ? tag : ""));
    opened_.emplace_back(name);
    return a;
}

// Answers false in every case, so a step can store its text and give up in one `return` statement.
bool cNewWare::fail(std::string text) {
    errtxt = std::move(text);
    return false;
}

bool cNewWare::parameterError(const char* text) {
    identnr.clear();
    return fail(text);
}

bool cNewWare::Set_Data(const WareData& d) {
    lieferant = d.lieferant;
    warengr = d.warengr;
    kollektion = d.kollektion;
    farbe = d.farbe;
    artikelnr = d.artikelnr;
    artikelbez = d.artikelbez;
    warentyp = d.warentyp;
    nosware = d.nosware;
    filiale = d.filiale;
    eingang = d.eingang;
    lsnum = d.lsnum;
    lsdat = d.lsdat;
    lsquelle = d.lsquelle;
    ordnum = d.ordnum;
    artean = d.artean;
    // The number belongs to the previous note; `noteStep` sets it again at the next booking.
    lsrefnum = 0;
    xbase::Session& s = ctx_.session();
    WorkArea* art = s.area("artikel");
    // The remembered article survives new goods data only if the pointer still stands on it and
    // number, supplier and group agree. The comparison uses the properties, so it has to follow
    // the assignments above.
    if (!stands(art, art_rec) || !same(*art, "artikelnr", artikelnr) ||
        !same(*art, "lieferant", lieferant) || !same(*art, "warengr", warengr))
        art_rec = 0;
    WorkArea* ls = s.area("liefschn");
    if (!stands(ls, ls_rec) || !noteFits(*ls, *this)) ls_rec = 0;
    return true;
}

// Leaves `art_rec` on the article's record. The search and a possible append both happen while the
// header lock is held; the lock ends with this method, before the note step asks for its own.
bool cNewWare::articleStep() {
    WorkArea& art = table("artikel", "LWART");
    if (stands(&art, art_rec)) return true;
    std::optional<xbase::HeaderLock> lock;
    if (!headerLock(art, lock)) return fail("ARTIKEL.DBF gesperrt");
    ArticleValues v = articleOf(*this);
    v.today = dateOf(ctx_.evalContext().now().dateTimeMs());
    art_rec = findOrAppendArticle(art, v, true).first;
    return true;
}

// Settles `ls_rec` and `lsrefnum`, which the stock search, the new entries and `noteTotals` depend
// on. It tries the remembered note first, then a search, and claims a new number last.
bool cNewWare::noteStep() {
    WorkArea& ls = table("liefschn", "refnum");
    if (stands(&ls, ls_rec)) {
        lsrefnum = number(ls, "refnum");
    } else {
        std::optional<xbase::HeaderLock> lock;
        if (!headerLock(ls, lock)) return fail("LIEFSCHN.DBF gesperrt");
        if (const auto found = findNote(ls, *this)) {
            ls_rec = *found;
        } else {
            const auto refnum = claimNoteNumber(ctx_, ls);
            if (!refnum) return fail("LIEFSCHN.DBF gesperrt");
            NoteValues v{lieferant, filiale, lsnum, lsdat, ordnum, eingang, lsquelle, transnum};
            ls_rec = appendNote(ls, *refnum, v, kassenr);
        }
        // Puts the pointer on the note whichever way it was found, so that `refnum` is read from
        // it and `stands` can recognise it at the next booking.
        ls.goTo(ls_rec);
        lsrefnum = number(ls, "refnum");
    }
    // A note of another branch or supplier holds goods of several.
    std::vector<std::pair<std::string, Value>> blank;
    // The field is compared at its full width of three characters. A note just appended carries
    // the same branch and supplier and stays as it is; with `multifil`, a note of branch 001 that
    // now receives goods for 002 gets a blank branch.
    if (text(ls, "filiale") != fitted(filiale, 3))
        blank.emplace_back("filiale", Value::character("   "));
    if (text(ls, "lieferant") != fitted(lieferant, 3))
        blank.emplace_back("lieferant", Value::character("   "));
    if (!blank.empty()) ls.replace(blank);
    return true;
}

bool cNewWare::Set_Ident(const IdentBooking& b) {
    // Declared before `putBack` and therefore destroyed after it: the borrowed tables get their
    // order and position back first, and the caller's table is selected last.
    CallerSelection keep(ctx_.session());
    struct PutBack {
        std::vector<std::unique_ptr<Borrowed>>& tables;
        ~PutBack() { tables.clear(); }
    } putBack{borrowed_};
    identnr.clear();
    table("prolag", "identnr");
    // If the table is not open, the remembered number comes from an earlier opening. A freshly
    // opened table could happen to stand on that same number, so it is dropped before the table is
    // opened.
    if (!ctx_.session().area("artikel")) art_rec = 0;
    table("artikel", "LWART");
    table("identref", "identnr");
    if (!ctx_.session().area("liefschn")) ls_rec = 0;
    table("liefschn", "refnum");
    // The quantity journal is optional; it is opened only where the catalog finds it.
    if (TableCatalog(ctx_.session(), ctx_.globals()).locate("massware"))
        table("massware", "identnr");

    if (!articleStep() || !noteStep()) return false;
    if (makelist) MakeIdLst();

    // Anything but "M" is booked as single pieces. Each piece draws its own identifier, which is
    // why a given one is refused here.
    const bool single = trim(warentyp) != "M";
    std::string ident = trim(b.identnr);
    if (!ident.empty() && single)
        return fail(fit8(ident) + ": vorgegebene ID ist keine Massenware");
    std::string ean = b.ean;
    std::optional<Entry> target;
    // For a quantity article this may fill in the identifier and the EAN as well as the target. An
    // identifier without a target still goes to `newEntries`, which then appends another entry
    // under the same identifier.
    if (!single && !existing(b, ident, ean, target)) return false;
    if (trim(ean).empty()) ean = artean;
    const bool booked = target ? addTo(*target, b, ident) : newEntries(b, ident, ean);
    if (!booked) return false;
    for (const char* name : {"prolag", "artikel", "identref", "liefschn", "massware"})
        if (WorkArea* a = ctx_.session().area(name)) a->flush();
    errtxt.clear();
    // Runs last, when the booking is complete and written out, because `translate` needs the final
    // `identnr` and raises an error if its table is locked.
    if (idtranslate && !single && !trim(ean).empty()) translate(identnr, ean);
    return true;
}

// Step 7: the identifier and the entry a quantity booking adds to, and an EAN taken over.
bool cNewWare::existing(const IdentBooking& b, std::string& ident, std::string& ean,
                        std::optional<Entry>& target) {
    WorkArea& stock = *ctx_.session().area("prolag");
    const StockKey key{lieferant, warengr, kollektion, farbe, artikelnr, warentyp, b.size};
    std::vector<std::uint32_t> found;
    // Without a given identifier the article itself is searched and the first match lends its
    // identifier. No match leaves `ident` empty, and `newEntries` will draw a new one.
    if (ident.empty()) {
        found = entriesOfArticle(stock, key, b.ean);
        if (found.empty()) return true;
        stock.goTo(found.front());
        ident = trim(text(stock, "identnr"));
    } else {
        found = entriesOfIdent(stock, ident, b.ean);
        // With the default `checklevel` of 9 the entry must agree in collection, colour, number,
        // type and size too; at 5 or below supplier and product group are enough.
        const bool strict = checklevel > 5;
        for (std::uint32_t r : found) {
            stock.goTo(r);
            if (!sameArticle(stock, key, strict))
                return fail(fit8(ident) + ": vorgegebene ID hat andere Daten");
        }
    }
    for (std::uint32_t r : found) {
        stock.goTo(r);
        // Goods are added only to an entry of the same branch, receipt date and delivery note, and
        // the first such entry wins. Entries of other deliveries can still supply the EAN below.
        if (!target && same(stock, "filiale", filiale) &&
            stock.value("eingang").julianDay() == eingang && number(stock, "lsrefnum") == lsrefnum)
            target = Entry{r, ident};
        if (trim(ean).empty() && hasField(stock, "eancode") &&
            !trim(text(stock, "eancode")).empty())
            ean = text(stock, "eancode");
    }
    return true;
}

// Step 8: the quantity goes into an existing entry, as far as it can take it.
bool cNewWare::addTo(const Entry& e, const IdentBooking& b, const std::string& ident) {
    WorkArea& stock = *ctx_.session().area("prolag");
    double added = 0;
    std::string branch;
    {
        std::optional<xbase::RecordLock> lock;
        if (!recordLock(stock, e.recno, lock))
            return fail(fit8(ident) + ": PROLAG.DBF Datensatz gesperrt");
        const double held = number(stock, "lagermenge");
        // Takes what still fits: with 99990 held and 20 arriving, 9 are added. The inner `max`
        // keeps the upper bound from dropping below 0 when the entry is already over the limit,
        // since `clamp` needs ordered bounds.
        added = std::clamp(b.quantity, 0.0, std::max(kEntryLimit - held, 0.0));
        std::vector<std::pair<std::string, Value>> change = {
            {"lagermenge", Value::numeric(held + added, 0)}, {"transfer", Value::logical(false)}};
        // An entry that stood at zero starts afresh, with this receipt date and a blank status.
        if (held == 0) {
            change.emplace_back("eingang", Value::date(eingang));
            if (hasField(stock, "status")) change.emplace_back("status", Value::character(""));
        }
        // A reduced price of 0 means none was given, and the stored one stays.
        if (b.redvkpreis != 0 && hasField(stock, "redvkpreis"))
            change.emplace_back("redvkpreis", Value::numeric(b.redvkpreis, 2));
        stock.replace(change);
        branch = text(stock, "filiale");
    }
    mw_entry(ctx_, fit8(ident), eingang, added, "N", branch);
    if (!noteTotals(fit8(ident), fit8(ident), added, added * b.ekpreis)) return false;
    // List rows never exceed the pieces really added: with `multilab` 3 and 2 added, 2 rows are
    // written.
    listRows(b, ident, hasField(stock, "eancode") ? text(stock, "eancode") : std::string(),
             std::min(multilab, added));
    qnty += added;
    cost = money(cost + added * b.ekpreis);
    identnr = fit8(ident);
    return true;
}

// Step 9: new stock entries under the stock table's header lock.
bool cNewWare::newEntries(const IdentBooking& b, const std::string& givenIdent,
                          const std::string& ean) {
    WorkArea& stock = *ctx_.session().area("prolag");
    WorkArea& refs = *ctx_.session().area("identref");
    const bool single = trim(warentyp) != "M";
    const double quantity = std::min(b.quantity, kEntryLimit);
    StockValues v{*this, b, ean};
    if (single) {
        std::string first, last;
        double pieces = 0;
        bool complete = true;
        {
            // Held over the whole loop, so the pieces of one booking are appended without another
            // workstation's header lock coming between them.
            std::optional<xbase::HeaderLock> lock;
            if (!headerLock(stock, lock)) return fail("PROLAG.DBF gesperrt");
            for (double n = 0; n < quantity; ++n) {
                const std::string ident = New_Ident();
                // Running out of identifiers ends the loop but not the booking: the pieces made so
                // far still go into the totals below, and the failure is reported at the end.
                if (ident.empty()) {
                    complete = false;
                    break;
                }
                appendStock(stock, v, ident, 1);
                appendReference(refs, ident, warentyp, 1, filiale, lsrefnum);
                listRows(b, ident, ean, 1);
                if (first.empty()) first = ident;
                last = ident;
                ++pieces;
            }
        }
        if (pieces > 0) {
            noteTotals(first, last, pieces, pieces * b.ekpreis);
            qnty += pieces;
            cost = money(cost + pieces * b.ekpreis);
            identnr = last;
        }
        return complete ? true : fail("keine neue ID erzeugbar");
    }
    std::string ident;
    {
        std::optional<xbase::HeaderLock> lock;
        if (!headerLock(stock, lock)) return fail("PROLAG.DBF gesperrt");
        ident = givenIdent.empty() ? New_Ident() : fit8(givenIdent);
        if (ident.empty()) return fail("keine neue ID erzeugbar");
        appendStock(stock, v, ident, quantity);
    }
    appendReference(refs, ident, warentyp, quantity, filiale, lsrefnum);
    mw_entry(ctx_, ident, eingang, quantity, "N", fitted(filiale, 3));
    if (!noteTotals(ident, ident, quantity, quantity * b.ekpreis)) return false;
    listRows(b, ident, ean, std::min(multilab, quantity));
    qnty += quantity;
    cost = money(cost + quantity * b.ekpreis);
    identnr = ident;
    return true;
}

// Adds to the note at `ls_rec`, so `noteStep` must have run. The lock lasts until the return and
// covers both the reading and the writing of the totals.
bool cNewWare::noteTotals(const std::string& first, const std::string& last, double quantity,
                          double value) {
    WorkArea& ls = *ctx_.session().area("liefschn");
    std::optional<xbase::RecordLock> lock;
    if (!recordLock(ls, ls_rec, lock)) return fail("LIEFSCHN.DBF gesperrt");
    widenNote(ls, first, last, quantity, value);
    return true;
}

void cNewWare::listRows(const IdentBooking& b, const std::string& ident, const std::string& ean,
                        double rows) {
    // Less than one row means nothing to list, for example when `addTo` found the entry full.
    if (!makelist || rows < 1) return;
    WorkArea* list = ctx_.session().area("idlst");
    if (!list) return;
    const ListRow row{*this, b, ident, ean};
    for (double n = 0; n < rows; ++n)
        appendListRow(*list, row);
}

void cNewWare::translate(const std::string& ident, const std::string& ean) {
    CallerSelection keep(ctx_.session());
    WorkArea& map = table("prcidtra", "fremdid");
    mapForeignIdent(map, ean, ident);
}

std::string cNewWare::New_Ident() {
    std::optional<Number> next;
    {
        CallerSelection keep(ctx_.session());
        // The first call starts from the stored last identifier, later ones from the number this
        // object drew last. The qualified name is needed because the property `lastid` hides the
        // function.
        next = newid(ctx_, firstid == 0 || lastid == 0 ? portiva::lastid(ctx_) : lastid);
    }
    if (!next || *next > kHighestAllowed) {
        errtxt = "keine neue ID erzeugbar";
        return {};
    }
    // `firstid` keeps the first number of the series while `lastid` moves on; setting either to 0
    // starts a new series. A drawn 1234 is answered as "    1234", right-aligned to eight
    // characters.
    if (firstid == 0 || lastid == 0) firstid = *next;
    lastid = *next;
    return fit8(std::to_string(*next));
}

void cNewWare::MakeIdLst() {
    openIdentList(ctx_);
}

}  // namespace portiva
