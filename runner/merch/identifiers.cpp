/*
 * Hands out article identifiers and group numbers that several programs share through one table. A
 * claim runs inside guarded, which turns engine errors into an empty result, and under a
 * HighmarkScope, which undoes locks and table selection. In between, claimNumber has OpenHighmark
 * find and lock the group's record, lets the caller's function choose the number, and writes it
 * with the writer's stamp. That stamp is what adjident later compares before it gives numbers
 * back.
 */
#include "runner/merch/identifiers.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "runner/core/runner_context.h"
#include "runner/core/used_table.h"
#include "runner/merch/shared_table_creation.h"
#include "runner/util/byte_text.h"
#include "runner/util/number_text.h"
#include "xbase/base/error.h"
#include "xbase/cdx/cdx_order.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {
namespace {

using xbase::Value;

constexpr Number kFirstIdentifier = 10000001;
constexpr Number kLowestIdentifier = 10000000;
constexpr Number kSearchEnd = 99989998;
const char* const kReservedBound = "99990000";
const char* const kHighmarkFile = "HIGHMARK.DBF";
const char* const kHighmarkAlias = "highmark";
const char* const kIdentGroup = "IDENTNR";
// The character widths here are the ones stampValues and OpenHighmark pad or cut to; change them
// together, or stored text no longer equals the text it is compared with.
const char* const kHighmarkFields =
    "gruppe C(10), nummer N(8,0), rechner C(10), netzwerk C(30), laufwerk C(1), "
    "benutzer C(10), datum D, uhrzeit C(8), kassenr N(2,0), session_id C(10)";

// The range test also turns away a key that ends in a blank; with an empty `idziffern` no digit is
// allowed.
bool allowedTail(const RunnerContext& ctx, char digit) {
    return digit >= '0' && digit <= '9' && ctx.globals().idziffern.find(digit) != std::string::npos;
}

// The highest allowed identifier below the reserved range in the area's identnr order.
Number highestIn(RunnerContext& ctx, xbase::WorkArea& area, bool countDeleted) {
    xbase::CdxOrder* order = area.indexes().order();
    if (!order) return 0;
    std::string record;
    // The bound is text because the index keys are text; right-aligned keys sort like their
    // numbers. Record 0 ends the walk.
    for (std::uint32_t r = order->lastBelow(Value::character(kReservedBound)); r != 0;
         r = order->keyBelow()) {
        const std::string_view key = order->currentKey();
        if (key.empty() || !allowedTail(ctx, key.back())) continue;
        // The record is read only when deletion matters; otherwise the key alone decides. A record
        // that cannot be read counts as in use.
        if (!countDeleted && area.table().readRecord(r, record) && area.table().isDeleted(record))
            continue;
        return static_cast<Number>(readNumber(key));
    }
    return 0;
}

// One clock reading for the write stamp: the date and "hh:mm:ss".
struct Stamp {
    Value date;
    std::string time;
};

// Date and time come from the same reading, so they cannot fall on different sides of midnight. A
// remainder of 45296 seconds gives "12:34:56".
Stamp readClock(RunnerContext& ctx) {
    const Value now = ctx.evalContext().now();
    const std::int64_t ms = now.dateTimeMs();
    const std::int64_t dayMs = 86400000;
    const std::int64_t secondsOfDay = (ms % dayMs) / 1000;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", static_cast<int>(secondsOfDay / 3600),
                  static_cast<int>(secondsOfDay / 60 % 60), static_cast<int>(secondsOfDay % 60));
    return {Value::date(static_cast<std::int32_t>(ms / dayMs)), time};
}

// Both fields must exist with the expected types. The answer decides what is written and also what
// adjident compares, so the two places must use the same test.
bool hasSessionFields(xbase::WorkArea& hm) {
    const xbase::Field* kasse = hm.structure().find("kassenr");
    const xbase::Field* session = hm.structure().find("session_id");
    return kasse && session && kasse->type == 'N' && session->type == 'C';
}

// Leaves out `gruppe`, which an existing record already has; claimNumber adds it when it appends.
std::vector<std::pair<std::string, Value>> stampValues(RunnerContext& ctx, xbase::WorkArea& hm,
                                                       Number number, const Stamp& stamp) {
    const RunnerGlobals& g = ctx.globals();
    std::vector<std::pair<std::string, Value>> v = {
        {"nummer", Value::numeric(static_cast<double>(number), 0)},
        {"rechner", Value::character(fitted(g.gcwrkplace, 10))},
        {"netzwerk", Value::character(fitted(ctx.networkIdentity(), 30))},
        {"laufwerk", Value::character(fitted(g.datdir.substr(0, 1), 1))},
        {"benutzer", Value::character(fitted(g.user_name, 10))},
        {"datum", stamp.date},
        {"uhrzeit", Value::character(stamp.time)},
    };
    if (hasSessionFields(hm)) {
        v.emplace_back("kassenr", Value::numeric(g.cashpointnr, 0));
        v.emplace_back("session_id", Value::character(fitted(g.gc_session, 10)));
    }
    return v;
}

xbase::WorkArea& selectHighmark(RunnerContext& ctx) {
    xbase::Session& s = ctx.session();
    // An open table is reused with its record pointer where it stands, which OpenHighmark tries
    // first.
    if (xbase::WorkArea* open = s.area(kHighmarkAlias)) {
        s.select(kHighmarkAlias);
        return *open;
    }
    TableCatalog catalog(s, ctx.globals());
    if (!catalog.locate(kHighmarkFile))
        createTableOnce(s, ctx.globals().datdir + kHighmarkFile, kHighmarkFields);
    return catalog.open(kHighmarkFile, TableOpen::shared().as(kHighmarkAlias));
}

// The key must already be padded to the field's 10 characters, as the whole field text is
// compared.
bool isGroup(xbase::WorkArea& hm, const std::string& key) {
    return !hm.eof() && hm.value("gruppe").text() == key;
}

// What an operation on the high-mark table leaves behind: the locks released, the table
// closed unless it was the caller's current table (or the operation keeps it open), the
// caller's table selected again — on every way out.
class HighmarkScope {
  public:
    HighmarkScope(RunnerContext& ctx, bool keepOpen)
        : session_(ctx.session()), caller_(session_.currentNumber()), keepOpen_(keepOpen) {
        // Must be settled before the operation selects or opens anything, since afterwards the
        // high-mark table is current in any case.
        const xbase::WorkArea* hm = session_.area(kHighmarkAlias);
        callersOwn_ = hm && hm->number() == caller_;
    }
    ~HighmarkScope() {
        // The locks go first because a table that stays open would otherwise keep them. The table
        // is looked up again, as it may have been opened only during the operation or not at all.
        if (xbase::WorkArea* hm = session_.area(kHighmarkAlias)) {
            hm->unlockAll();
            if (!keepOpen_ && !callersOwn_) session_.close(kHighmarkAlias);
        }
        if (session_.area(caller_)) session_.select(caller_);
    }
    HighmarkScope(const HighmarkScope&) = delete;
    HighmarkScope& operator=(const HighmarkScope&) = delete;

  private:
    xbase::Session& session_;
    int caller_;
    bool keepOpen_;
    bool callersOwn_ = false;
};

// Runs a claim and turns an engine error (a lock not obtained, a damaged table) into the
// failure result, reported to the process-wide handler.
template <class F>
std::optional<Number> guarded(RunnerContext& ctx, F&& claim) {
    // The scope inside `claim` is destroyed before the handler runs, so the error is reported with
    // the locks gone and the caller's table selected. Exceptions of other types pass through.
    try {
        return claim();
    } catch (const xbase::Error& e) {
        ctx.reportError(e);
        return std::nullopt;
    }
}

// Claims a number of the group: `choose` gets the group's current high mark (nothing for a
// new group) and returns the number to record.
template <class Choose>
Number claimNumber(RunnerContext& ctx, std::string_view group, Choose&& choose) {
    // Needs a live HighmarkScope around it, because the locks are still held on return. `choose`
    // runs under the lock, so no other claimant can take the same mark between reading and
    // writing.
    const Stamp stamp = readClock(ctx);
    const bool found = OpenHighmark(ctx, group);
    xbase::WorkArea& hm = ctx.session().current();
    if (found) {
        const Number number =
            choose(std::optional<Number>(static_cast<Number>(hm.value("nummer").asDouble())));
        hm.replace(stampValues(ctx, hm, number, stamp));
        return number;
    }
    const Number number = choose(std::nullopt);
    auto values = stampValues(ctx, hm, number, stamp);
    values.emplace_back("gruppe", Value::character(fitted(std::string(group), 10)));
    // The header lock from OpenHighmark is still held here, which keeps two programs from both
    // appending the group.
    hm.append(values);
    return number;
}

}  // namespace

Number lastid(RunnerContext& ctx) {
    xbase::Session& s = ctx.session();
    TableCatalog catalog(s, ctx.globals());
    const bool withReferences = s.area("identref") != nullptr;
    // Only with `identref` open and deleted records hidden are deleted entries skipped, and then
    // in both tables.
    const bool countDeleted = !withReferences || !s.settings().deletedHidden;
    Number best = 0;
    {
        UsedTable stock(catalog, "prolag", TableOpen::lookup("identnr"));
        best = highestIn(ctx, stock.area(), countDeleted);
    }
    if (withReferences) {
        UsedTable refs(catalog, "identref", TableOpen::lookup("identnr"));
        best = std::max(best, highestIn(ctx, refs.area(), countDeleted));
    }
    return best;
}

Number nextid(RunnerContext& ctx, Number start) {
    if (start == 0) start = lastid(ctx);
    // An empty stock gives 0 from lastid and so starts at 10000001. With "5" as the only allowed
    // digit, start 10000005 tries 10000006 and onwards and returns 10000015.
    Number candidate = start < kLowestIdentifier ? kFirstIdentifier : start + 1;
    while (candidate < kSearchEnd && !allowedTail(ctx, static_cast<char>('0' + candidate % 10)))
        ++candidate;
    return candidate;
}

bool OpenHighmark(RunnerContext& ctx, std::string_view group) {
    const std::string key = fitted(std::string(group), 10);
    xbase::WorkArea& hm = selectHighmark(ctx);
    // Repeated claims for one group on an open table skip the search. The group is compared again
    // after locking, since the record may have changed while the lock was awaited.
    if (isGroup(hm, key)) {
        if (!hm.lockRecord())
            throw xbase::Error(xbase::err::kRecordInUse, "Satz wird von anderem benutzt: HIGHMARK");
        if (isGroup(hm, key)) return true;
        hm.unlockAll();
    }
    // Taken before the search, so that "not found" stays true until the caller has appended the
    // record.
    if (!hm.lockHeader())
        throw xbase::Error(xbase::err::kFileInUseByOther,
                           "Datei wird von anderem benutzt: HIGHMARK");
    for (hm.goTop(); !hm.eof(); hm.skip()) {
        if (!isGroup(hm, key)) continue;
        if (hm.lockRecord() && isGroup(hm, key)) return true;
        // Releases the header lock too before the error leaves.
        hm.unlockAll();
        throw xbase::Error(xbase::err::kRecordInUse, "Satz wird von anderem benutzt: HIGHMARK");
    }
    return false;
}

std::optional<Number> newid(RunnerContext& ctx, Number prev) {
    return guarded(ctx, [&] {
        HighmarkScope scope(ctx, true);
        // Without a record the mark falls back to prev. If the greater of the two is 0, nextid
        // starts from lastid; otherwise the stock is not consulted.
        return claimNumber(ctx, kIdentGroup, [&](std::optional<Number> mark) {
            return nextid(ctx, std::max(prev, mark.value_or(prev)));
        });
    });
}

std::optional<Number> claimident(RunnerContext& ctx, Number n) {
    return guarded(ctx, [&] {
        HighmarkScope scope(ctx, false);
        Number base = lastid(ctx);
        claimNumber(ctx, kIdentGroup, [&](std::optional<Number> mark) {
            // base is raised inside the lock and returned below in place of the recorded number.
            // With all digits allowed, base 10000100 and n = 3, the mark becomes 10000103 and the
            // caller gets 10000100. It reaches its identifiers by stepping with nextid.
            base = std::max(base, mark.value_or(base));
            Number last = base;
            for (Number i = 0; i < n; ++i)
                last = nextid(ctx, last);
            return last;
        });
        return base;
    });
}

void adjident(RunnerContext& ctx, Number number) {
    TableCatalog catalog(ctx.session(), ctx.globals());
    // Without a high-mark table there is nothing to give back, and going on would create one.
    if (!ctx.session().area(kHighmarkAlias) && !catalog.locate(kHighmarkFile)) return;
    guarded(ctx, [&]() -> Number {
        // Never below the highest identifier in use, or the next claim could hand out one that
        // already exists.
        const Number value = std::max(lastid(ctx), number);
        HighmarkScope scope(ctx, false);
        if (!OpenHighmark(ctx, kIdentGroup)) return 0;
        xbase::WorkArea& hm = ctx.session().current();
        if (!hm.table().isRecordLocked(hm.recno())) return 0;
        const RunnerGlobals& g = ctx.globals();
        auto text = [&](const char* field) { return hm.value(field).text(); };
        bool ours =
            text("rechner") == fitted(g.gcwrkplace, 10) &&
            text("netzwerk").substr(0, 16) == fitted(ctx.networkIdentity(), 30).substr(0, 16) &&
            text("laufwerk") == fitted(g.datdir.substr(0, 1), 1);
        if (hasSessionFields(hm)) {
            ours = ours && hm.value("kassenr").asDouble() == g.cashpointnr &&
                   text("session_id") == fitted(g.gc_session, 10);
        } else {
            ours = ours && text("benutzer") == fitted(g.user_name, 10);
        }
        // The rest of the stamp stays, so the same process can give back again.
        if (ours) hm.replace("nummer", Value::numeric(static_cast<double>(value), 0));
        return 0;
    });
}

std::optional<Number> ClaimHiNum(RunnerContext& ctx, std::string_view group, Number proposed,
                                 bool overwrite) {
    return guarded(ctx, [&] {
        HighmarkScope scope(ctx, false);
        return claimNumber(ctx, group, [&](std::optional<Number> mark) {
            // A new group takes the proposal as it is. With mark 60, a proposal of 57 gives 61, or
            // 57 with overwrite.
            if (!mark || overwrite) return proposed;
            return std::max(proposed, *mark + 1);
        });
    });
}

std::optional<Number> GetHighNum(RunnerContext& ctx, std::string_view group) {
    return guarded(ctx, [&]() -> Number {
        HighmarkScope scope(ctx, false);
        // Reading takes the same locks as a claim and can fail the same way: 0 means no record, an
        // empty result means an error. A missing table is created here as well.
        if (!OpenHighmark(ctx, group)) return 0;
        return static_cast<Number>(ctx.session().current().value("nummer").asDouble());
    });
}

}  // namespace portiva
