/*
 * Reads and writes the tables behind a booking: articles, delivery notes, stock entries,
 * identifier references, the identifier list and the EAN map. The functions work on the work area
 * they are handed and mostly leave locking to the caller, who takes `headerLock` or `recordLock`
 * and keeps it over the search and the change. Searches try an index key first and then compare
 * the fields, so a key need not cover the whole condition. Appending goes largely through a filter
 * that drops columns a table lacks, which lets one list of values serve tables of different
 * structure. Identifiers are brought to eight right-aligned characters by `fit8` before they are
 * stored, sought or compared.
 */
#include "runner/merch/new_ware_tables.h"

#include <algorithm>
#include <cmath>

#include "runner/core/runner_context.h"
#include "runner/core/table_catalog.h"
#include "runner/merch/keyed_search.h"
#include "runner/util/byte_text.h"
#include "xbase/base/error.h"
#include "xbase/expr/expr_format.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"
#include "xbase/table/field_list.h"
#include "xbase/table/table.h"

namespace portiva::new_ware_tables {

using xbase::Value;
using xbase::WorkArea;
using Values = std::vector<std::pair<std::string, Value>>;

namespace {

// The two errors that mean someone else holds the lock. The lock helpers turn these into false and
// pass other errors on.
bool lockRefused(const xbase::Error& e) {
    return e.number() == xbase::err::kRecordInUse || e.number() == xbase::err::kFileInUseByOther;
}

// Only the fields the table has.
void appendPresent(WorkArea& a, const Values& values) {
    // A column the table lacks is dropped without a message, so a misspelt name in one of the
    // value lists shows only as a field that stays empty.
    Values present;
    for (const auto& [name, v] : values)
        if (a.structure().find(name)) present.emplace_back(name, v);
    a.append(present);
}

Value C(const std::string& s) {
    return Value::character(s);
}
Value N(double n, int decimals = 0) {
    return Value::numeric(n, decimals);
}

// The names must agree with those in `appendListRow`, as its append skips unknown columns.
// `identnum` and `ean13num` hold the identifier and the EAN again as numbers.
const char* const kListFields =
    "identnr C(8), identnum N(8,0), eancode C(13), ean13num N(13,0), filiale C(3), "
    "lieferant C(3), warengr C(3), kollektion C(2), farbe C(3), groesse C(9), eingang D, "
    "artikelnr C(18), bezeichng C(35), ekpreis N(8,2), vkpreis N(8,2), redvkpreis N(8,2), "
    "warentyp C(1)";

}  // namespace

// Right-aligns to eight characters: "1234" becomes "    1234", an empty text eight blanks, and of
// a longer text the first eight characters stay. With leading blanks, text order equals number
// order for plain numbers, which `widenNote` relies on.
std::string fit8(const std::string& s) {
    const std::string t = trim(s);
    return t.size() >= 8 ? t.substr(0, 8) : std::string(8 - t.size(), ' ') + t;
}
std::string text(WorkArea& a, const char* field) {
    return a.value(field).text();
}
double number(WorkArea& a, const char* field) {
    return a.value(field).asDouble();
}
bool hasField(WorkArea& a, const char* field) {
    return a.structure().find(field) != nullptr;
}
// Blanks around either side do not count, so a padded field "M  " equals the property "M".
bool same(WorkArea& a, const char* field, const std::string& value) {
    return trim(text(a, field)) == trim(value);
}
// Rounds to two decimals, so that repeated additions to `cost` and the note's value do not gather
// binary fractions: 10.239 becomes 10.24.
double money(double v) {
    return std::round(v * 100) / 100;
}

// The lock is built in the caller's variable and lasts until that variable ends. On false the
// variable stays empty; errors other than a refused lock go on to the caller.
bool headerLock(WorkArea& a, std::optional<xbase::HeaderLock>& lock) {
    try {
        lock.emplace(a);
        return true;
    } catch (const xbase::Error& e) {
        if (!lockRefused(e)) throw;
        return false;
    }
}

bool recordLock(WorkArea& a, std::uint32_t recno, std::optional<xbase::RecordLock>& lock) {
    a.goTo(recno);
    try {
        lock.emplace(a, recno);
        // Positions on the record again now that the lock is held; the callers read their counters
        // after this, not before.
        a.goTo(recno);
        return true;
    } catch (const xbase::Error& e) {
        if (!lockRefused(e)) throw;
        return false;
    }
}

ArticleValues articleOf(const cNewWare& w) {
    // `today` stays empty here; the caller sets it before the article is appended.
    ArticleValues v{w.lieferant, w.warengr, w.artikelnr, w.artikelbez, w.warentyp,
                    w.artean,    w.nosware, {},          kEmptyDate};
    v.extras = {{"form", w.cform},         {"material", w.cmaterial}, {"origin", w.corigin},
                {"liefarbe", w.cliefarbe}, {"btewar", w.cbtewar},     {"dtbwar", w.cdtbwar}};
    return v;
}

// Answers the record number and whether it is new. The caller holds the header lock, since search
// and append must be one step. An article found under supplier, group and number is used as it is,
// except that an empty description is filled in.
std::pair<std::uint32_t, bool> findOrAppendArticle(WorkArea& art, const ArticleValues& v,
                                                   bool markAll) {
    // Builds the key of the tag in its fixed widths, 3 + 3 + 18 = 24 characters. Unpadded parts
    // would shift those behind them and the exact search would miss.
    const std::string key = fitted(v.supplier, 3) + fitted(v.group, 3) + fitted(v.number, 18);
    if (art.indexes().seek(C(key), true, false, "LWART")) {
        const std::uint32_t found = art.recno();
        if (trim(text(art, "bezeichng")).empty() && !trim(v.description).empty())
            art.replace({{"bezeichng", C(v.description)}, {"transfer", Value::logical(false)}});
        art.goTo(found);
        return {found, false};
    }
    bool elsewhere = false;
    std::vector<std::uint32_t> unmarked;
    if (art.indexes().seek(C(fitted(v.number, 18)), true, false, "ARTIKELNR")) {
        // True as soon as the number exists under another supplier or group, even if those records
        // are marked already; the new record then carries the mark too.
        elsewhere = true;
        const std::string order = art.indexes().orderName();
        art.indexes().setOrder("ARTIKELNR");
        // Record numbers are gathered first and the records changed after the walk, so that no
        // change disturbs the run along the index. With `markAll` off, only the first of them gets
        // marked.
        for (; !art.eof() && text(art, "artikelnr") == fitted(v.number, 18); art.skip())
            if (!art.value("mehrfach").logical()) unmarked.push_back(art.recno());
        art.indexes().setOrder(order);
        if (!markAll && !unmarked.empty()) unmarked.resize(1);
    }
    for (std::uint32_t r : unmarked) {
        art.goTo(r);
        art.replace({{"mehrfach", Value::logical(true)}, {"transfer", Value::logical(false)}});
    }
    Values values = {{"artikelnr", C(v.number)},
                     {"warentyp", C(trim(v.type) == "M" ? "M" : " ")},
                     {"lieferant", C(v.supplier)},
                     {"warengr", C(v.group)},
                     {"farbe", C("   ")},
                     {"grschl", C("  ")},
                     {"eancode", C(fitted(v.ean, 13))},
                     {"bezeichng", C(v.description)},
                     {"mehrfach", Value::logical(elsewhere)},
                     {"nosart", Value::logical(v.neverOut)},
                     {"created", Value::date(v.today)},
                     {"transfer", Value::logical(false)}};
    const bool anyExtra = std::any_of(v.extras.begin(), v.extras.end(),
                                      [](const auto& e) { return !trim(e.second).empty(); });
    // The extra columns are written only if at least one has content, and `origin` stands for the
    // presence of the whole group.
    if (anyExtra && hasField(art, "origin"))
        for (const auto& [name, value] : v.extras)
            values.emplace_back(name, C(value));
    appendPresent(art, values);
    return {art.recno(), true};
}

// Compares the note with the object's properties. With the defaults, the supplier must agree while
// the branch may differ; `multilie` drops the supplier condition, and `multifil` set to false adds
// the branch condition.
bool noteFits(WorkArea& ls, const cNewWare& w) {
    return ls.value("eingang").julianDay() == w.eingang &&
           ls.value("lsdatum").julianDay() == w.lsdat && same(ls, "lsnummer", w.lsnum) &&
           same(ls, "lsquelle", w.lsquelle) && number(ls, "ordernr") == w.ordnum &&
           (w.multilie || same(ls, "lieferant", w.lieferant)) &&
           (w.multifil || same(ls, "filiale", w.filiale));
}

std::optional<std::uint32_t> findNote(WorkArea& ls, const cNewWare& w) {
    std::vector<KeyedSearch> ways;
    // The key starts with the supplier, so it is of use only when a single supplier is wanted.
    // With `multilie` no key is offered and `noteFits` alone decides.
    if (!w.multilie) ways.push_back({kNoteKey, noteKey(w.lieferant, w.lsdat)});
    const auto found = matchingRecords(
        ls, ways, [&](WorkArea& a) { return noteFits(a, w); }, 1);
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::string noteKey(const std::string& supplier, JulianDay date) {
    // Has to match the key expression in `kNoteKey`: the supplier at three characters, then the
    // date in its index form.
    std::string key = fitted(supplier, 3);
    xbase::appendDateKey(key, date);
    return key;
}

double highestRefnum(WorkArea& ls) {
    double highest = 0;
    const auto tag = tagOnKey(ls, "refnum");
    if (!tag) {
        // Without a tag on `refnum` the condition itself keeps the maximum. It answers false each
        // time so that no record is collected.
        matchingRecords(ls, {}, [&](WorkArea& a) {
            highest = std::max(highest, number(a, "refnum"));
            return false;
        });
        return highest;
    }
    // The last undeleted record in the tag's key order, whichever way the tag runs.
    const std::string order = ls.indexes().orderName();
    ls.indexes().setOrder(*tag);
    const bool descending = ls.indexes().order()->tag().descending();
    // The highest number stands at the top of a descending tag and at the bottom of an ascending
    // one; the loop below then steps from there towards lower numbers past deleted records. An
    // empty table leaves the result at 0.
    if (descending)
        ls.goTop();
    else
        ls.goBottom();
    while (!ls.eof() && !ls.bof() && ls.deleted())
        ls.skip(descending ? 1 : -1);
    if (!ls.eof() && !ls.bof()) highest = number(ls, "refnum");
    ls.indexes().setOrder(order);
    return highest;
}

// Proposes the highest number in the table plus one, so 417 leads to a proposal of 418, and uses
// what `ClaimHiNum` answers. The caller holds the header lock, and the selected table is put back
// afterwards.
std::optional<double> claimNoteNumber(RunnerContext& ctx, WorkArea& ls) {
    const double highest = highestRefnum(ls);
    const int selected = ctx.session().currentNumber();
    const auto claimed = ClaimHiNum(ctx, "LIEFSCHN", static_cast<Number>(highest) + 1);
    ctx.session().select(selected);
    if (!claimed) return std::nullopt;
    return static_cast<double>(*claimed);
}

// The note starts with zero totals and an empty identifier range; `widenNote` fills them as goods
// are booked.
std::uint32_t appendNote(WorkArea& ls, double refnum, const NoteValues& v, double cashpoint) {
    Values values = {{"refnum", N(refnum)},
                     {"lieferant", C(v.supplier)},
                     {"filiale", C(v.branch)},
                     {"lsnummer", C(v.number)},
                     {"lsdatum", Value::date(v.date)},
                     {"ordernr", N(v.order)},
                     {"eingang", Value::date(v.received)},
                     {"anzahl", N(0)},
                     {"eksumme", N(0, 2)},
                     {"vonident", C("")},
                     {"bisident", C("")},
                     {"lsquelle", C(v.origin)},
                     {"transnum", N(v.transnum)},
                     {"rgrefnum", N(0)},
                     {"rgnummer", C("")},
                     {"transfer", Value::logical(false)}};
    const xbase::Field* cash = ls.structure().find("kassenr");
    // The cash desk number is written only when it is above 0 and the table keeps it in a numeric
    // column.
    if (cashpoint > 0 && cash && cash->type == 'N') values.emplace_back("kassenr", N(cashpoint));
    appendPresent(ls, values);
    return ls.recno();
}

void widenNote(WorkArea& ls, const std::string& first, const std::string& last, double quantity,
               double value) {
    std::string from = text(ls, "vonident"), to = text(ls, "bisident");
    // A blank start would sort before any identifier and remain the minimum for good, so a new
    // note begins at the top value. The end needs no such step, because a blank loses against any
    // number. Booking 1198 to 1199 on a range of 1200 to 1205 gives 1198 to 1205.
    if (trim(from).empty()) from = "99999999";
    from = std::min(from, fit8(first));
    to = std::max(to, fit8(last));
    ls.replace({{"vonident", C(from)},
                {"bisident", C(to)},
                {"anzahl", N(std::min(number(ls, "anzahl") + quantity, 99999999.0))},
                {"eksumme", N(std::min(money(number(ls, "eksumme") + value), 99999999.99), 2)},
                {"transfer", Value::logical(false)}});
}

namespace {
bool eanFits(WorkArea& stock, const std::string& ean) {
    // No EAN given, or a table without the column, lets each entry pass. If one is given, an entry
    // with a blank EAN does not fit.
    return trim(ean).empty() || !hasField(stock, "eancode") || same(stock, "eancode", ean);
}
}  // namespace

std::vector<std::uint32_t> entriesOfArticle(WorkArea& stock, const StockKey& k,
                                            const std::string& ean) {
    const std::string number = fitted(k.number, 18);
    return matchingRecords(
        stock,
        {{"lieferant+warengr+artikelnr", fitted(k.supplier, 3) + fitted(k.group, 3) + number},
         {"artikelnr", number}},
        [&](WorkArea& a) {
            return same(a, "lieferant", k.supplier) && same(a, "warengr", k.group) &&
                   same(a, "farbe", k.colour) && same(a, "artikelnr", k.number) &&
                   same(a, "warentyp", k.type) && same(a, "groesse", k.size) && eanFits(a, ean);
        });
}

std::vector<std::uint32_t> entriesOfIdent(WorkArea& stock, const std::string& ident,
                                          const std::string& ean) {
    std::vector<std::uint32_t> out;
    const std::string key = fit8(ident);
    if (!stock.indexes().seek(C(key), true, false, "identnr")) return out;
    // The walk needs this order, and it stays set afterwards. The pointer ends behind the last
    // match, so callers go to the record numbers they receive.
    stock.indexes().setOrder("identnr");
    for (; !stock.eof() && text(stock, "identnr") == key; stock.skip())
        if (eanFits(stock, ean)) out.push_back(stock.recno());
    return out;
}

bool sameArticle(WorkArea& stock, const StockKey& k, bool strict) {
    // Supplier and group must agree at any level; without `strict` nothing more is compared.
    if (!same(stock, "lieferant", k.supplier) || !same(stock, "warengr", k.group)) return false;
    if (!strict) return true;
    // A table without a collection column counts as agreeing.
    const bool collection =
        !hasField(stock, "kollektion") || same(stock, "kollektion", k.collection);
    return collection && same(stock, "farbe", k.colour) && same(stock, "artikelnr", k.number) &&
           same(stock, "warentyp", k.type) && same(stock, "groesse", k.size);
}

// Takes the goods from the object and the prices and size from the booking. `lsrefnum` must
// already be that of the current note, because later bookings find this entry by it.
void appendStock(WorkArea& stock, const StockValues& v, const std::string& ident, double quantity) {
    const cNewWare& w = v.w;
    appendPresent(stock, {{"identnr", C(fit8(ident))},
                          {"warentyp", C(w.warentyp)},
                          {"lieferant", C(w.lieferant)},
                          {"warengr", C(w.warengr)},
                          {"kollektion", C(w.kollektion)},
                          {"farbe", C(w.farbe)},
                          {"groesse", C(v.b.size)},
                          {"artikelnr", C(w.artikelnr)},
                          {"ekpreis", N(v.b.ekpreis, 2)},
                          {"vkpreis", N(v.b.vkpreis, 2)},
                          {"redvkpreis", N(v.b.redvkpreis, 2)},
                          {"filiale", C(w.filiale)},
                          {"eingang", Value::date(w.eingang)},
                          {"lagermenge", N(quantity)},
                          {"lsrefnum", N(w.lsrefnum)},
                          {"eancode", C(v.ean)},
                          {"transfer", Value::logical(false)}});
}

void appendReference(WorkArea& refs, const std::string& ident, const std::string& type,
                     double quantity, const std::string& branch, double refnum) {
    appendPresent(refs, {{"identnr", C(fit8(ident))},
                         {"warentyp", C(type)},
                         {"lagermenge", N(quantity)},
                         {"filiale", C(branch)},
                         {"lsrefnum", N(refnum)},
                         {"status", C("L")}});
}

void appendListRow(WorkArea& list, const ListRow& r) {
    // An empty EAN is listed as 0. A double holds thirteen digits exactly, so no digit of an EAN
    // is lost.
    const double ean = trim(r.ean).empty() ? 0 : std::atof(trim(r.ean).c_str());
    appendPresent(list, {{"identnr", C(fit8(r.ident))},
                         {"identnum", N(std::atof(trim(r.ident).c_str()))},
                         {"eancode", C(r.ean)},
                         {"ean13num", N(ean)},
                         {"filiale", C(r.w.filiale)},
                         {"lieferant", C(r.w.lieferant)},
                         {"warengr", C(r.w.warengr)},
                         {"kollektion", C(r.w.kollektion)},
                         {"farbe", C(r.w.farbe)},
                         {"groesse", C(r.b.size)},
                         {"eingang", Value::date(r.w.eingang)},
                         {"artikelnr", C(r.w.artikelnr)},
                         {"bezeichng", C(r.w.artikelbez)},
                         {"ekpreis", N(r.b.ekpreis, 2)},
                         {"vkpreis", N(r.b.vergleich != 0 ? r.b.vergleich : r.b.vkpreis, 2)},
                         {"redvkpreis", N(r.b.redvkpreis, 2)},
                         {"warentyp", C(r.w.warentyp)}});
}

void openIdentList(RunnerContext& ctx) {
    xbase::Session& s = ctx.session();
    // A list already open is used again with its rows; only its order is switched off.
    if (WorkArea* open = s.area("idlst")) {
        s.select(open->number());
        open->indexes().setOrder("");
        return;
    }
    const std::string path =
        ctx.globals().tmpdir + "idlst" + trim(ctx.globals().gc_session) + ".dbf";
    // An existing file of this session is opened as it stands, so rows from earlier bookings
    // remain in it.
    if (const auto existing = s.fileSystem().findNoCase(path)) {
        s.use(*existing, "idlst", xbase::Access::Exclusive);
        return;
    }
    xbase::Table::create(s.fileSystem(), path, xbase::parseFieldList(kListFields), {}, true);
    WorkArea& list = s.use(path, "idlst", xbase::Access::Exclusive);
    list.indexes().createTag({"identnum", "identnum", {}, false, false, false});
    list.indexes().createTag({"war", "warengr + identnr", {}, false, false, false});
    // The branch is right-aligned in the key so that "7" sorts before "12"; left-aligned, "12"
    // would come first.
    list.indexes().createTag(
        {"fil", "PADL(ALLTRIM(filiale), 3) + identnr", {}, false, false, false});
    // No order is active at the end, so the rows are read in the sequence they were booked.
    list.indexes().setOrder("");
}

// Links an EAN to an identifier unless the EAN has a link already; the first one stays and later
// calls change nothing. The header lock spans search and append, so two workstations cannot both
// add the same EAN.
void mapForeignIdent(WorkArea& map, const std::string& ean, const std::string& ident) {
    std::optional<xbase::HeaderLock> lock;
    if (!headerLock(map, lock))
        throw xbase::Error(xbase::err::kRecordInUse,
                           "Tabellenkopf wird von anderem benutzt: prcidtra");
    const xbase::Field* key = map.structure().find("fremdid");
    // Brings the EAN to the width of the key column, since the exact search compares at full
    // length.
    const std::string k = key ? fitted(ean, key->length) : ean;
    if (map.indexes().seek(C(k), true, false, "fremdid")) return;
    map.append({{"fremdid", C(ean)}, {"taldorid", N(std::atof(trim(ident).c_str()))}});
    // Written out while the header lock is still held, before the next workstation can search.
    map.flush();
}

}  // namespace portiva::new_ware_tables
