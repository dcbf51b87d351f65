/*
 * Moves stock of one identifier between two branches and journals it. FilUmbuch collects the
 * candidate source records as snapshots and hands their record numbers to moveStep, which locks,
 * re-reads and writes them; the journals and out-variables then get the quantity that was stored.
 * The helpers share the session's current work area and each area's record pointer, so a step that
 * scans or opens another table has to be followed by a goTo or select. A refused lock ends a move
 * as an empty optional, but a journal entry as a reported error.
 */
#include "runner/merch/stock_transfers.h"

#include <strings.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "runner/core/runner_context.h"
#include "runner/core/table_catalog.h"
#include "runner/util/byte_text.h"
#include "xbase/base/error.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/database.h"

namespace portiva {
namespace {

using xbase::Value;
using xbase::WorkArea;

// Entries at or below the lower bound are not taken as sources, and entries at the upper bound not
// as targets.
constexpr double kStockLow = -9999, kStockHigh = 99999, kJournalLimit = 9999;

double number(WorkArea& a, const char* field) {
    return a.value(field).asDouble();
}
std::string text(WorkArea& a, const char* field) {
    return a.value(field).text();
}

// A table of the data directory, current and ordered by `identnr`; opened shared if needed.
WorkArea& journalOrStock(RunnerContext& ctx, const char* name) {
    // The order of a table that is already open is switched to identnr and not put back here.
    xbase::Session& s = ctx.session();
    if (WorkArea* open = s.area(name)) {
        s.select(open->number());
        open->indexes().setOrder("identnr");
        return *open;
    }
    TableCatalog catalog(s, ctx.globals());
    return catalog.open(name, TableOpen::shared("identnr"));
}

// Visits the records of the identifier in the identnr order, as long as `visit` says go on.
template <class F>
void forIdentifier(WorkArea& a, const std::string& identnr, F&& visit) {
    // Without an exact match nothing is visited. The visitor must leave the record pointer alone,
    // because skip continues from there.
    if (!a.indexes().seek(Value::character(identnr), true, false)) return;
    for (; !a.eof() && trim(text(a, "identnr")) == trim(identnr); a.skip())
        if (!visit(a)) return;
}

struct Entry {
    std::uint32_t recno;
    double quantity;
    std::int32_t received;
    double note;
    std::string type;
};

Entry entryOf(WorkArea& a) {
    return {a.recno(), number(a, "lagermenge"), a.value("eingang").julianDay(),
            number(a, "lsrefnum"), text(a, "warentyp")};
}

// positioned: the caller had the table open, so where it stands is the caller's choice.
std::vector<Entry> sourceEntries(WorkArea& stock, const Transfer& t, bool positioned) {
    std::vector<Entry> out;
    // The caller's record counts only when identifier and branch match; the branch is compared
    // untrimmed. If its quantity is not above -9999 the list stays empty, with no fallback to a
    // scan.
    const bool onOne = positioned && !stock.eof() && stock.recno() != 0 && (t.options & 1) == 0 &&
                       trim(text(stock, "identnr")) == trim(t.identnr) &&
                       text(stock, "filiale") == t.from;
    if (onOne) {
        if (number(stock, "lagermenge") > kStockLow) out.push_back(entryOf(stock));
        return out;
    }
    forIdentifier(stock, t.identnr, [&](WorkArea& a) {
        if (text(a, "filiale") == t.from && number(a, "lagermenge") > kStockLow)
            out.push_back(entryOf(a));
        return true;
    });
    // Quantities 0, 5 and 3 received on days 1, 9 and 4 come out as 3, 5, 0. FilUmbuch relies on
    // this: it takes the front entry as main source and ends its loop at the first quantity that
    // is not positive.
    std::stable_sort(out.begin(), out.end(), [](const Entry& x, const Entry& y) {
        const bool px = x.quantity > 0, py = y.quantity > 0;
        if (px != py) return px;
        if (x.received != y.received) return x.received < y.received;
        if (x.note != y.note) return x.note < y.note;
        if (x.type != y.type) return x.type < y.type;
        return x.recno < y.recno;
    });
    return out;
}

// The target entry for a source entry: same delivery note, type "M", below the limit; a
// non-empty one first, then the lowest record number.
std::optional<std::uint32_t> targetFor(WorkArea& stock, const std::string& identnr,
                                       const std::string& branch, double note) {
    std::optional<Entry> best;
    forIdentifier(stock, identnr, [&](WorkArea& a) {
        if (text(a, "filiale") != branch || trim(text(a, "warentyp")) != "M") return true;
        const Entry e = entryOf(a);
        if (e.quantity >= kStockHigh || e.note != note) return true;
        // false sorts before true, so record 12 holding 5 beats record 7 holding 0; between two
        // filled records the lower number wins.
        const auto rank = [](const Entry& x) { return std::make_pair(x.quantity == 0, x.recno); };
        if (!best || rank(e) < rank(*best)) best = e;
        return true;
    });
    if (!best) return std::nullopt;
    return best->recno;
}

// The locks of one move step, released on every way out.
class StepLocks {
  public:
    explicit StepLocks(WorkArea& stock) : stock_(stock) {}
    ~StepLocks() {
        for (std::uint32_t r : taken_)
            stock_.unlockRecord(r);
    }
    StepLocks(const StepLocks&) = delete;
    StepLocks& operator=(const StepLocks&) = delete;

    bool take(std::uint32_t recno) {
        // A record already locked is not noted in taken_, so a lock held from before the step
        // survives the destructor.
        if (stock_.table().isRecordLocked(recno)) return true;
        if (!stock_.lockRecord(recno)) return false;
        taken_.push_back(recno);
        return true;
    }

  private:
    WorkArea& stock_;
    std::vector<std::uint32_t> taken_;
};

// One move step from the source entry: up to `want` into the target entry, or into a copy
// appended at the target. Returns the quantity moved; nothing when the step could not be
// stored (then nothing of it is).
std::optional<double> moveStep(RunnerContext& ctx, WorkArea& stock, std::uint32_t source,
                               double want, const Transfer& t, const std::string& targetIdent) {
    stock.goTo(source);
    const double note = number(stock, "lsrefnum");
    // The search moves the record pointer, hence the second goTo(source) below. The quantities are
    // read only once the locks are held, since another process may have changed them after the
    // scan.
    const auto target = targetFor(stock, targetIdent, t.to, note);
    StepLocks locks(stock);
    if (!locks.take(source) || (target && !locks.take(*target))) return std::nullopt;
    stock.goTo(source);
    const double sourceQuantity = number(stock, "lagermenge");
    double moved = 0;
    try {
        if (target) {
            stock.goTo(*target);
            const double before = number(stock, "lagermenge");
            // Only what fits is moved: a target at 99990 asked to take 20 goes to 99999, and moved
            // becomes 9.
            const double after = std::min(before + want, kStockHigh);
            moved = after - before;
            stock.replace("lagermenge", Value::numeric(after, 0));
        } else {
            // The copy gets what the source can give before reaching -9999: from -9990, a wish for
            // 20 yields 9. A returned zero is a completed step, unlike the empty optional, which
            // stops the transfer.
            moved = sourceQuantity - std::max(sourceQuantity - want, kStockLow);
            if (moved <= 0) return 0.0;
            const std::string ident = trim(t.newIdent).empty() ? std::string() : targetIdent;
            // The current record is what gets copied, so the area must still stand on the source
            // here. An empty ident keeps the source's identifier.
            if (!CopyStockEntry(ctx, t.to, &moved, ident)) return std::nullopt;
        }
    } catch (const xbase::Error& e) {
        if (e.number() == xbase::err::kRecordInUse || e.number() == xbase::err::kFileInUseByOther)
            return std::nullopt;  // the header of the copy was not had: nothing written
        throw;
    }
    // The target branch leaves the pointer on the target. Reducing the source last means that a
    // refused lock above returns with the source untouched.
    stock.goTo(source);
    stock.replace("lagermenge", Value::numeric(std::max(sourceQuantity - moved, kStockLow), 0));
    return moved;
}

void setOut(RunnerContext& ctx, const char* name, double value) {
    if (ctx.session().variable(name)) ctx.session().setVariable(name, Value::numeric(value, 0));
}

TransferResult finish(RunnerContext& ctx, TransferResult r) {
    setOut(ctx, "ntotalsrccnt", r.sourceTotal);
    setOut(ctx, "ntotalxfercnt", r.moved);
    return r;
}

// Under a new identifier massware gets two entries: for 5 pieces, -5 for the old one at the source
// branch and +5 for the new one at the target. An error in Umb_Entry skips both. Writing makes a
// journal table current, so the caller's area is selected again at the end.
void journal(RunnerContext& ctx, const Transfer& t, const std::string& type, JulianDay date,
             double quantity) {
    const int caller = ctx.session().currentNumber();
    try {
        Umb_Entry(ctx, t.identnr, type, t, date, quantity);
        if (!trim(t.newIdent).empty()) {
            mw_entry(ctx, t.identnr, date, -quantity, "U", t.from);
            mw_entry(ctx, t.newIdent, date, quantity, "U", t.to);
        }
    } catch (const xbase::Error& e) {
        ctx.reportError(e);  // the moves stay booked; the handler tells the user
    }
    ctx.session().select(caller);
}

}  // namespace

// A blank type is rewritten in place, type M is moved in steps, and other types are refused. A
// quantity below 1 counts as booked with nothing done. Normal returns pass through finish, which
// keeps the out-variables equal to the result.
TransferResult FilUmbuch(RunnerContext& ctx, const Transfer& t, JulianDay today) {
    TransferResult result;
    setOut(ctx, "ntotalsrccnt", 0);
    setOut(ctx, "ntotalxfercnt", 0);
    if (t.quantity < 1) return finish(ctx, {true, 0, 0});
    const JulianDay date = t.date == kEmptyDate ? today : t.date;
    // Must be asked before journalOrStock, which opens the table and would make the answer always
    // true.
    const bool positioned = ctx.session().area("prolag") != nullptr;
    WorkArea& stock = journalOrStock(ctx, "prolag");
    const std::vector<Entry> sources = sourceEntries(stock, t, positioned);
    if (sources.empty()) return finish(ctx, result);
    const bool newIdent = !trim(t.newIdent).empty();
    const Entry& first = sources.front();

    if (trim(first.type).empty()) {
        if (newIdent) return finish(ctx, result);
        // The lock lasts to the end of this block, so the journal is written while the piece is
        // held. One record is one piece, whatever quantity was asked for.
        StepLocks locks(stock);
        if (!locks.take(first.recno)) return finish(ctx, result);
        stock.goTo(first.recno);
        stock.replace("filiale", Value::character(t.to));
        journal(ctx, t, " ", date, 1);
        stock.goTo(first.recno);
        return finish(ctx, {true, 1, 1});
    }
    if (trim(first.type) != "M") return finish(ctx, result);
    for (const Entry& e : sources)
        result.sourceTotal += e.quantity;
    // Positive entries sort first, so a negative front entry means there are none. The source
    // total is still handed out with the refusal.
    if (first.quantity < -999) return finish(ctx, result);

    const std::string targetIdent = newIdent ? t.newIdent : t.identnr;
    double rest = t.quantity;
    auto step = [&](std::uint32_t source, double want) {
        const auto moved = moveStep(ctx, stock, source, want, t, targetIdent);
        if (!moved) return false;
        result.moved += *moved;
        // rest falls by the amount asked for, not the amount stored: if the limit cuts 20 down to
        // 9, the other 11 are not tried from a later entry.
        rest -= want;
        return true;
    };
    // With entries of 3 and 5 and a quantity of 10, the loop takes 3 and 5, and the remaining 2
    // come from the first entry, which ends at -2. With a quantity of 4 it takes 3 and 1. A failed
    // step also suppresses the remainder.
    if (sources.size() == 1 || first.quantity >= t.quantity) {
        step(first.recno, t.quantity);
    } else {
        bool stored = true;
        for (const Entry& e : sources) {
            if (e.quantity <= 0 || rest <= 0) break;
            if (!(stored = step(e.recno, std::min(e.quantity, rest)))) break;
        }
        if (stored && rest > 0) step(first.recno, rest);
    }
    if (result.moved < 1) return finish(ctx, result);
    journal(ctx, t, "M", date, result.moved);
    result.booked = true;
    return finish(ctx, result);
}

bool CopyStockEntry(RunnerContext& ctx, const std::string& branch, const double* quantity,
                    const std::string& identnr) {
    // The caller must have selected the stock table and gone to the record. Names and values are
    // paired by position, so scatter and userFields have to list the fields in the same order.
    // Failures leave as exceptions.
    WorkArea& stock = ctx.session().current();
    const std::vector<Value> values = stock.scatter(true);
    std::vector<std::pair<std::string, Value>> copy;
    std::size_t i = 0;
    for (const xbase::Field* f : stock.structure().userFields())
        copy.emplace_back(f->name, values[i++]);
    auto set = [&](const char* name, Value v) {
        for (auto& [field, value] : copy)
            if (::strcasecmp(field.c_str(), name) == 0) value = std::move(v);
    };
    if (!trim(branch).empty()) set("filiale", Value::character(branch));
    if (quantity) set("lagermenge", Value::numeric(*quantity, 0));
    if (!trim(identnr).empty()) set("identnr", Value::character(identnr));
    set("transfer", Value::logical(false));
    stock.append(copy);
    return true;
}

void Umb_Entry(RunnerContext& ctx, const std::string& identnr, const std::string& type,
               const Transfer& t, JulianDay date, double quantity) {
    WorkArea& j = journalOrStock(ctx, "proxumb");
    std::optional<std::uint32_t> match;
    forIdentifier(j, identnr, [&](WorkArea& a) {
        // Persons, receiving cash point and origin are not compared: a second booking that differs
        // only in the receiver is added to the first entry, which keeps its first receiver.
        const bool same = trim(text(a, "warentyp")) == trim(type) && text(a, "filiale") == t.to &&
                          a.value("umbdat").julianDay() == date &&
                          trim(text(a, "idmapping")) == trim(t.newIdent) &&
                          text(a, "filalt") == t.from && number(a, "kassenr") == t.cashpoint &&
                          number(a, "xfernumber") == t.number;
        if (same) match = a.recno();
        return !same;
    });
    if (match) {
        j.goTo(*match);
        // The count is read under the lock so that another process's addition is not lost; 3
        // booked and 4 more give 7. A refused lock throws, and journal reports it.
        if (!j.lockRecord())
            throw xbase::Error(xbase::err::kRecordInUse, "Satz wird von anderem benutzt: proxumb");
        j.replace("umbcount", Value::numeric(number(j, "umbcount") + quantity, 0));
        j.unlockRecord(*match);
        return;
    }
    std::vector<std::pair<std::string, Value>> values = {
        {"identnr", Value::character(identnr)},
        {"warentyp", Value::character(type)},
        {"filiale", Value::character(t.to)},
        {"umbdat", Value::date(date)},
        {"umbcount", Value::numeric(quantity, 0)},
        {"idmapping", Value::character(t.newIdent)},
        {"filalt", Value::character(t.from)},
        {"kassenr", Value::numeric(t.cashpoint, 0)},
        {"xfernumber", Value::numeric(t.number, 0)},
        {"chkoutpers", Value::character(t.sender)},
        {"chkinkasse", Value::numeric(t.receivingCashpoint, 0)},
        {"chkinpers", Value::character(t.receiver)},
    };
    if (!trim(t.origin).empty() && j.structure().find("quelle"))
        values.emplace_back("quelle", Value::character(t.origin));
    j.append(values);
}

void mw_entry(RunnerContext& ctx, const std::string& identnr, JulianDay date, double change,
              const std::string& reason, const std::string& branch) {
    const int caller = ctx.session().currentNumber();
    try {
        WorkArea& j = journalOrStock(ctx, "massware");
        std::optional<std::uint32_t> match;
        forIdentifier(j, identnr, [&](WorkArea& a) {
            const bool same = a.value("changedate").julianDay() == date &&
                              text(a, "reason") == reason && text(a, "filiale") == branch;
            if (same) match = a.recno();
            return !same;
        });
        // The sum is held, not just the change: 9990 plus 20 is stored as 9999.
        const auto held = [](double v) { return std::clamp(v, -kJournalLimit, kJournalLimit); };
        if (match) {
            j.goTo(*match);
            if (!j.lockRecord())
                throw xbase::Error(xbase::err::kRecordInUse, "Satz wird von anderem benutzt");
            j.replace({{"changeval", Value::numeric(held(number(j, "changeval") + change), 0)},
                       {"filiale", Value::character(branch)},
                       {"transfer", Value::logical(false)}});
            j.unlockRecord(*match);
        } else {
            j.append({{"identnr", Value::character(identnr)},
                      {"changedate", Value::date(date)},
                      {"changeval", Value::numeric(held(change), 0)},
                      {"reason", Value::character(reason)},
                      {"filiale", Value::character(branch)},
                      {"transfer", Value::logical(false)}});
        }
    } catch (const xbase::Error& e) {
        // The quantity journal reports its own failure and the booking goes on.
        ctx.ui().statusMessage("ERROR " + std::to_string(e.number()) + " IN mw_entry", 0);
    }
    // Reached after a reported error too; the area is selected only if something is still open
    // there.
    if (ctx.session().area(caller)) ctx.session().select(caller);
}

bool OpenTmpDBC(RunnerContext& ctx) {
    const std::string& id = ctx.globals().gc_session;
    if (trim(id).empty()) return false;
    // A session id of 12 gives TALDOR12. tmpdir is joined without a separator, so it has to end in
    // one.
    const std::string name = "TALDOR" + trim(id);
    xbase::Session& s = ctx.session();
    // Success is judged by which database is current, not by whether the open or create call
    // returned.
    auto isCurrent = [&] {
        const xbase::Database* db = s.currentDatabase();
        return db && db->name() == name;
    };
    if (isCurrent()) return true;
    const std::string path = ctx.globals().tmpdir + name + ".dbc";
    try {
        if (s.fileSystem().findNoCase(path))
            s.openDatabase(path);
        else
            s.createDatabase(path);
    } catch (const xbase::Error&) {
        // Failures are ignored: the answer below says whether the database is current.
    }
    return isCurrent();
}

}  // namespace portiva
