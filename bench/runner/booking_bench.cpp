// Stock bookings on a stock table of 1,000,000 records with its tags:
//  - branch transfers of single pieces (FilUmbuch) from one process and from 8 processes, each
//    with its own runner context, on disjoint identifiers;
//  - new-article bookings (cNewWare) of single pieces with new identifiers and of a quantity
//    article added to its stock entry, from one process and from 8;
//  - the same transfer as one SQLite transaction (WAL, synchronous=OFF, the stock table with
//    the same columns and indexes and the transfer journal with its index), the anchor;
//  - index nodes asked for and pages read per booking (counters), and system calls per booking
//    counted by attaching strace for a fixed number of bookings (the *_syscalls cases).
// BOOKING_BENCH_RECORDS sets a smaller stock table for a quick look; BOOKING_BENCH_DIR a parent
// folder on another file system (the default is /tmp, which should be a disk, not tmpfs).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "runner/core/runner_context.h"
#include "runner/merch/new_ware.h"
#include "runner/merch/stock_transfers.h"
#include "tests/support/installation_tables.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"

namespace portiva {
namespace {

using xbase::Value;

// Each eight-process iteration draws this many stretches. With one repetition a full run draws 39:
// ten for each of the three booking kinds and nine for SQLite, which fits in the 64 that stretch()
// can hand out before it repeats.
constexpr int kProcesses = 8;
constexpr int kBranches = 5;
// Stock record n: identifier 10000000 + n; every tenth a quantity article ("M", 50 pieces),
// the rest single pieces; branch n % 5.
int records() {
    // The variable is read anew on every call, so it must not change while the program runs: table
    // sizes, stretches and booking counts are all derived from it separately.
    const char* n = std::getenv("BOOKING_BENCH_RECORDS");
    return n ? std::atoi(n) : 1000000;
}
// The offset keeps identifiers at eight digits, the width of the identnr column, so text order and
// numeric order agree.
std::string ident(int n) {
    return std::to_string(10000000 + n);
}
// Neighbouring numbers give different branches, so branch(n + 1) can serve as the target of a
// transfer from branch(n). For example 4 gives "005" and 5 gives "001".
std::string branch(int b) {
    return "00" + std::to_string(b % kBranches + 1);
}
// Quantity articles are the multiples of ten and therefore even, which is why writeStock gives all
// of them supplier "L02". newWareBooker relies on that.
bool singlePiece(int n) {
    return n % 10 != 0;
}
// The SQLite side holds these two days as the text literals '2024-03-01' and '2024-06-03'. Both
// forms must be changed together, or the two sides no longer book the same thing.
const std::int32_t kReceived = xbase::julianDayFromCivil(2024, 3, 1);
const std::int32_t kToday = xbase::julianDayFromCivil(2024, 6, 3);

// writeStock leaves out some of these columns (kollektion, farbe, redvkpreis, eancode, status,
// transfer). The SQLite prolag table repeats the list in the same order, because its INSERT goes
// by position.
const char* const kStockFields =
    "identnr C(8), warentyp C(1), filiale C(3), lagermenge N(6,0), eingang D, lsrefnum N(8,0), "
    "lieferant C(3), warengr C(3), kollektion C(2), farbe C(3), groesse C(9), artikelnr C(18), "
    "ekpreis N(8,2), vkpreis N(8,2), redvkpreis N(8,2), eancode C(13), status C(1), transfer L";

// Owns a temporary folder holding the same stock twice, as xbase tables and as an SQLite file, and
// deletes it when destroyed. The one instance lives in main and must outlast every benchmark;
// forked children leave through _exit, so they never run this destructor.
class Installation {
  public:
    Installation() {
        const char* parent = std::getenv("BOOKING_BENCH_DIR");
        std::string pattern = std::string(parent ? parent : "/tmp") + "/portiva-booking-XXXXXX";
        // mkdtemp replaces the X's inside the buffer itself, hence the writable string. The
        // trailing slash matters, since file names are simply appended to dir_.
        dir_ = std::string(mkdtemp(pattern.data())) + "/";
        writeStock();
        writeOtherTables();
        writeSqlite();
    }
    ~Installation() { std::filesystem::remove_all(dir_); }
    const std::string& dir() const { return dir_; }

    // Every call builds a separate context over the same folder, including the shared sequence
    // file. The eight-process runs call it after the fork, so that no context is shared between
    // processes.
    std::unique_ptr<RunnerContext> context() const {
        RunnerOptions o;
        o.baseDirectory = dir_;
        o.regional = RegionalSettings{",", ".", "dd.MM.yyyy"};
        o.sessionSequenceFile = dir_ + "seq";
        auto ctx = std::make_unique<RunnerContext>(std::move(o));
        ctx->globals().datdir = dir_;
        ctx->globals().tmpdir = dir_;
        return ctx;
    }

  private:
    void writeStock() {
        // The table is created without rows or tags. The records are appended one at a time below,
        // so the full stock never has to be held in memory as sample rows.
        samples::writeTable(dir_ + "prolag.dbf", kStockFields, {}, {}, xbase::Layout::Plain);
        xbase::Session s;
        xbase::WorkArea& a = s.use(dir_ + "prolag.dbf", {}, xbase::Access::Exclusive);
        // Numbering starts at 1, as in stretch(). Record 20, for example, becomes identifier
        // 10000020, type "M", branch "001", 50 pieces, delivery note 21, supplier "L02", article
        // "A-1".
        for (int n = 1; n <= records(); ++n)
            a.append({{"identnr", Value::character(ident(n))},
                      {"warentyp", Value::character(singlePiece(n) ? " " : "M")},
                      {"filiale", Value::character(branch(n))},
                      {"lagermenge", Value::numeric(singlePiece(n) ? 1 : 50, 0)},
                      {"eingang", Value::date(kReceived)},
                      {"lsrefnum", Value::numeric(1 + n % 1000, 0)},
                      {"lieferant", Value::character(n % 2 ? "L01" : "L02")},
                      {"warengr", Value::character("  5")},
                      {"artikelnr", Value::character("A-" + std::to_string(n / 20))},
                      {"groesse", Value::character("01  38")},
                      {"ekpreis", Value::numeric(12.5, 2)},
                      {"vkpreis", Value::numeric(29.99, 2)}});
        // The tags are created after the last append, so they are built once over the finished
        // table instead of being maintained for every record.
        a.indexes().createTag({"identnr", "identnr", ""});
        a.indexes().createTag({"LWART", "lieferant+warengr+artikelnr", ""});
    }
    void writeOtherTables() {
        samples::writeTable(dir_ + "proxumb.dbf",
                            "identnr C(8), warentyp C(1), filiale C(3), umbdat D, umbcount N(6,0), "
                            "idmapping C(8), filalt C(3), kassenr N(2,0), xfernumber N(8,0), "
                            "chkoutpers C(10), chkinkasse N(2,0), chkinpers C(10)",
                            {}, {{"identnr", "identnr"}});
        samples::writeTable(dir_ + "massware.dbf",
                            "identnr C(8), changedate D, changeval N(5,0), reason C(1), "
                            "filiale C(3), transfer L",
                            {}, {{"identnr", "identnr"}});
        // Reference numbers 1 to 1000 cover every lsrefnum in the stock, which is 1 + n % 1000.
        std::vector<samples::Row> notes;
        for (int r = 1; r <= 1000; ++r)
            notes.push_back({{"refnum", Value::numeric(r, 0)},
                             {"lieferant", Value::character("L01")},
                             {"lsnummer", Value::character("ALT-" + std::to_string(r))},
                             {"lsdatum", Value::date(kReceived)}});
        samples::writeTable(dir_ + "liefschn.dbf",
                            "refnum N(8,0), lieferant C(3), filiale C(3), lsnummer C(15), "
                            "lsdatum D, ordernr N(8,0), eingang D, anzahl N(8,0), "
                            "eksumme N(11,2), vonident C(8), bisident C(8), lsquelle C(10), "
                            "transnum N(8,0), rgrefnum N(8,0), rgnummer C(15), transfer L",
                            notes,
                            {{"refnum", "refnum"}, {"lieferant", "lieferant+dtos(lsdatum)"}});
        samples::writeTable(dir_ + "artikel.dbf",
                            "artikelnr C(18), warentyp C(1), lieferant C(3), warengr C(3), "
                            "farbe C(3), grschl C(2), eancode C(13), bezeichng C(35), mehrfach L, "
                            "nosart L, created D, transfer L",
                            {},
                            {{"ARTIKELNR", "artikelnr"},
                             {"LART", "lieferant+artikelnr"},
                             {"WART", "warengr+artikelnr"},
                             {"LWART", "lieferant+warengr+artikelnr"}});
        samples::writeTable(dir_ + "identref.dbf",
                            "identnr C(8), warentyp C(1), lagermenge N(6,0), filiale C(3), "
                            "lsrefnum N(8,0), status C(1)",
                            {}, {{"identnr", "identnr"}});
        // The two counters start at the highest numbers already present: the last stock identifier
        // and the last delivery note, 1000. A changed numbering in writeStock or in the notes
        // above has to be carried over here.
        samples::writeTable(
            dir_ + "HIGHMARK.DBF",
            "gruppe C(10), nummer N(8,0), rechner C(10), netzwerk C(30), "
            "laufwerk C(1), benutzer C(10), datum D, uhrzeit C(8)",
            {{{"gruppe", Value::character("IDENTNR")},
              {"nummer", Value::numeric(10000000 + records(), 0)}},
             {{"gruppe", Value::character("LIEFSCHN")}, {"nummer", Value::numeric(1000, 0)}}},
            {}, xbase::Layout::Plain);
    }
    void writeSqlite() const;

    std::string dir_;
};

// --- SQLite -------------------------------------------------------------------------------

class Sqlite {
  public:
    explicit Sqlite(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) fail("open");
        sqlite3_busy_timeout(db_, 10000);  // the other processes' transactions are waited for
        exec("PRAGMA synchronous=OFF");
        exec("PRAGMA journal_mode=WAL");
    }
    // Statements must be finalized first: sqlite3_close refuses to close a connection that still
    // has open ones.
    ~Sqlite() {
        for (auto* s : statements_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }
    // The connection keeps the statement and finalizes it in its destructor, so callers must not
    // do so and must not use it after the connection is gone.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) fail(sql);
        statements_.push_back(s);
        return s;
    }
    // Ends the whole process. In a forked child the exit status 2 reaches inEightProcesses, which
    // counts any status but 0 as a failure.
    [[noreturn]] void fail(const char* what) const {
        std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db_));
        std::exit(2);
    }

  private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

// SQLITE_TRANSIENT makes SQLite take its own copy. Callers pass temporaries such as ident(n),
// which are gone before the statement is stepped.
void bindText(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// Writes the same records as writeStock, by the same formulas, and an empty transfer journal. A
// change to the stock data there has to be repeated here for the comparison to hold.
void Installation::writeSqlite() const {
    Sqlite db(dir_ + "anchor.sqlite");
    db.exec(
        "CREATE TABLE prolag(identnr TEXT, warentyp TEXT, filiale TEXT, lagermenge INTEGER, "
        "eingang TEXT, lsrefnum INTEGER, lieferant TEXT, warengr TEXT, kollektion TEXT, "
        "farbe TEXT, groesse TEXT, artikelnr TEXT, ekpreis REAL, vkpreis REAL, redvkpreis REAL, "
        "eancode TEXT, status TEXT, transfer INTEGER)");
    db.exec(
        "CREATE TABLE proxumb(identnr TEXT, warentyp TEXT, filiale TEXT, umbdat TEXT, "
        "umbcount INTEGER, idmapping TEXT, filalt TEXT, kassenr INTEGER, xfernumber INTEGER, "
        "chkoutpers TEXT, chkinkasse INTEGER, chkinpers TEXT)");
    // One transaction spans all inserts; without it each row would be committed on its own.
    db.exec("BEGIN");
    sqlite3_stmt* insert = db.prepare(
        "INSERT INTO prolag VALUES(?1,?2,?3,?4,'2024-03-01',?5,?6,'  5','','','01  38',?7,"
        "12.5,29.99,0,'','',1)");
    for (int n = 1; n <= records(); ++n) {
        bindText(insert, 1, ident(n));
        bindText(insert, 2, singlePiece(n) ? " " : "M");
        bindText(insert, 3, branch(n));
        sqlite3_bind_int(insert, 4, singlePiece(n) ? 1 : 50);
        sqlite3_bind_int(insert, 5, 1 + n % 1000);
        bindText(insert, 6, n % 2 ? "L01" : "L02");
        bindText(insert, 7, "A-" + std::to_string(n / 20));
        if (sqlite3_step(insert) != SQLITE_DONE) db.fail("insert");
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    db.exec("COMMIT");
    db.exec("CREATE INDEX prolag_identnr ON prolag(identnr)");
    // The transfer never searches this index, and moving a piece changes none of its columns. It
    // is there so that the table carries the counterpart of the LWART tag.
    db.exec("CREATE INDEX prolag_lwart ON prolag(lieferant||warengr||artikelnr)");
    db.exec("CREATE INDEX proxumb_identnr ON proxumb(identnr)");
    // Moves the loaded rows from the write-ahead log into the database file and empties the log,
    // so the timed runs don't start with the load's log.
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// The single-piece transfer of FilUmbuch as one transaction: find the identifier's entry at
// the source branch, move it, add to the journal entry of the same day, branches and cash
// point or append one.
class SqliteTransfer {
  public:
    // All statements are prepared once here, so book() only binds and steps them. The journal
    // search repeats every fixed value that the append writes (day, empty idmapping, xfernumber
    // 0); if the two differ, a repeated transfer would append instead of adding.
    explicit SqliteTransfer(const std::string& path)
        : db_(path),
          find_(db_.prepare("SELECT rowid, warentyp FROM prolag WHERE identnr=?1 AND filiale=?2")),
          move_(db_.prepare("UPDATE prolag SET filiale=?1 WHERE rowid=?2")),
          journal_(db_.prepare(
              "SELECT rowid FROM proxumb WHERE identnr=?1 AND warentyp=' ' AND filiale=?2 AND "
              "umbdat='2024-06-03' AND idmapping='' AND filalt=?3 AND kassenr=?4 AND "
              "xfernumber=0")),
          add_(db_.prepare("UPDATE proxumb SET umbcount=umbcount+1 WHERE rowid=?1")),
          append_(db_.prepare(
              "INSERT INTO proxumb VALUES(?1,' ',?2,'2024-06-03',1,'',?3,?4,0,'',0,'')")) {}

    // Returns false when the identifier has no entry at the source branch; nothing is written
    // then, but the transaction is still closed. Piece 1, for example, moves as 10000001 from
    // "002" to "003".
    bool book(const std::string& identnr, const std::string& from, const std::string& to,
              int cashpoint) {
        // IMMEDIATE takes the write lock before the first read, so competing processes queue here
        // under the busy timeout. A plain BEGIN would read first, and its later switch to writing
        // can fail at once if another process has committed in between.
        db_.exec("BEGIN IMMEDIATE");
        bindText(find_, 1, identnr);
        bindText(find_, 2, from);
        const bool found = sqlite3_step(find_) == SQLITE_ROW;
        // The column has to be read before the reset, which discards the current row.
        const sqlite3_int64 row = found ? sqlite3_column_int64(find_, 0) : 0;
        sqlite3_reset(find_);
        if (found) {
            bindText(move_, 1, to);
            sqlite3_bind_int64(move_, 2, row);
            step(move_);
            bindText(journal_, 1, identnr);
            bindText(journal_, 2, to);
            bindText(journal_, 3, from);
            sqlite3_bind_int(journal_, 4, cashpoint);
            // As each piece moves once, the runs here normally find no entry and append one. The
            // lookup still belongs to the cost of a booking.
            const bool have = sqlite3_step(journal_) == SQLITE_ROW;
            const sqlite3_int64 entry = have ? sqlite3_column_int64(journal_, 0) : 0;
            sqlite3_reset(journal_);
            if (have) {
                sqlite3_bind_int64(add_, 1, entry);
                step(add_);
            } else {
                bindText(append_, 1, identnr);
                bindText(append_, 2, to);
                bindText(append_, 3, from);
                sqlite3_bind_int(append_, 4, cashpoint);
                step(append_);
            }
        }
        db_.exec("COMMIT");
        return found;
    }

  private:
    // For statements that return no rows: anything but SQLITE_DONE ends the process. The reset
    // leaves the statement ready for the next booking.
    void step(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE) db_.fail("step");
        sqlite3_reset(s);
    }
    // Must stay declared before the statement pointers: members are initialized in this order, and
    // preparing needs the open connection.
    Sqlite db_;
    sqlite3_stmt *find_, *move_, *journal_, *add_, *append_;
};

// --- The bookings -------------------------------------------------------------------------

// Which single pieces a run moves: process p of a run takes the pieces n with n % 10 != 0 from
// its own stretch of the table, so that no two bookings of the whole program meet the same
// identifier and every source branch is known (each piece moves once, from branch(n)).
class PieceRange {
  public:
    explicit PieceRange(int first) : next_(first) {}
    // Starting at 1 it yields 1 to 9, then 11, so nine pieces use up ten records. There is no
    // upper limit here; the caller must not take more pieces than its stretch holds.
    int take() {
        while (!singlePiece(next_))
            ++next_;
        return next_++;
    }

  private:
    int next_;
};

// Hands out disjoint stretches of the table, spread over it, for every run and process.
int stretch() {
    static int used = 0;  // the benchmark program's own bookkeeping, one thread
    const int size = records() / 64;
    const int start = 1 + (used * 37 % 64) * size;
    ++used;
    return start;
}

// Adds up one counter, chosen by the member pointer, over the listed tables. A table that is not
// open in the session or has no index adds nothing.
std::uint64_t pageReads(RunnerContext& ctx, std::uint64_t xbase::CdxStats::*which) {
    std::uint64_t n = 0;
    for (const char* name : {"prolag", "proxumb", "artikel", "liefschn", "identref", "highmark"})
        if (xbase::WorkArea* a = ctx.session().area(name))
            if (xbase::CdxIndex* i = a->indexes().index()) n += i->file().stats().*which;
    return n;
}

// One booking kind: what a process does per booking, given its context and its stretch.
using Booker = std::function<std::function<bool()>(RunnerContext&, int start, int process)>;

std::function<bool()> transferBooker(RunnerContext& ctx, int start, int process) {
    // Held by shared pointer because std::function may copy the lambda; all copies then continue
    // from the same position instead of booking a piece twice.
    auto pieces = std::make_shared<PieceRange>(start);
    return [&ctx, pieces, process] {
        const int n = pieces->take();
        Transfer t;
        t.identnr = ident(n);
        t.from = branch(n);
        t.to = branch(n + 1);
        t.cashpoint = process;
        t.date = kToday;
        return FilUmbuch(ctx, t, kToday).booked;
    };
}

// Single pieces of a new article for one branch each, onto the process's own delivery note;
// or (quantity) one piece of a quantity article of the stock table, added to its entry of the
// note or a new one.
std::function<bool()> newWareBooker(RunnerContext& ctx, int start, int process, bool quantity) {
    // One cNewWare serves all bookings of the process, so whatever it keeps from one booking is
    // there for the next.
    auto w = std::make_shared<cNewWare>(ctx);
    auto count = std::make_shared<int>(0);
    return [&ctx, w, count, start, process, quantity] {
        WareData d;
        d.lieferant = quantity ? "L02" : "L01";  // the stock's quantity articles are L02's
        d.warengr = "  5";
        // Cycles through 50 existing articles: a start of 578126 gives "A-28906" to "A-28955".
        // Article k covers records 20k to 20k + 19, among them the quantity records 20k and 20k +
        // 10, so the article is in the stock. Single pieces all go to one new article per process.
        d.artikelnr = quantity ? "A-" + std::to_string(start / 20 + *count % 50)
                               : "NEU-" + std::to_string(process);
        d.artikelbez = "Testartikel";
        d.warentyp = quantity ? "M" : " ";
        d.filiale = branch(process);
        d.eingang = kToday;
        // Process and start together make the note number differ between processes and between
        // runs, so each books onto its own note.
        d.lsnum = "LS-" + std::to_string(process) + "-" + std::to_string(start);
        d.lsdat = kToday;
        IdentBooking b;
        b.quantity = 1;
        b.size = "01  38";
        b.ekpreis = 12.5;
        b.vkpreis = 29.99;
        // Counted before the booking is tried, so a refused one also moves on to the next article.
        ++*count;
        return w->Set_Data(d) && w->Set_Ident(b);
    };
}

// kIsRate leaves the division by the run's time to the library, while the other two are divided by
// n here. The index counters live in the memory of the process that booked, so this works only for
// bookings made in this process.
void countPerBooking(benchmark::State& state, RunnerContext& ctx, std::int64_t n) {
    state.counters["bookings/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
    state.counters["nodes/booking"] = double(pageReads(ctx, &xbase::CdxStats::nodeVisits)) / n;
    state.counters["pagereads/booking"] = double(pageReads(ctx, &xbase::CdxStats::pageReads)) / n;
}

void oneProcess(benchmark::State& state, const Installation& inst, const Booker& booker) {
    auto ctx = inst.context();
    // Context, stretch and booker are set up before the loop and stay out of the measured time.
    auto book = booker(*ctx, stretch(), 0);
    std::int64_t n = 0;
    for (auto _ : state) {
        if (!book()) state.SkipWithError("a booking was refused");
        ++n;
    }
    countPerBooking(state, *ctx, n);
}

// Runs body(p) in kProcesses forked processes at once; the seconds from the first start to the
// last end, or nothing when a process's body said false.
std::optional<double> inEightProcesses(const std::function<bool(int process)>& body) {
    const auto begin = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        // The child has to end here, or it would carry on with the parent's loop and finally
        // delete the installation folder in main. _exit also keeps it from writing out inherited
        // output buffers a second time.
        if (pid == 0) ::_exit(body(p) ? 0 : 1);
        children.push_back(pid);
    }
    bool ok = true;
    for (pid_t c : children) {
        int status = 0;
        ::waitpid(c, &status, 0);
        // The wait comes before the check, so all children are collected even after one has
        // failed. A child ended by a signal counts as failed too.
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!ok) return std::nullopt;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// kProcesses forked processes, each `perProcess` bookings on its own stretch; bookings per
// second in total, from the first start to the last end.
void eightProcesses(benchmark::State& state, const Installation& inst, const Booker& booker) {
    const int perProcess = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<int> starts;
        // Drawn in the parent, because calls to stretch() in the children would all return the
        // same start.
        for (int p = 0; p < kProcesses; ++p)
            starts.push_back(stretch());
        const auto seconds = inEightProcesses([&](int p) {
            // Built inside the child, so the measured time includes setting up the context as well
            // as the bookings.
            auto ctx = inst.context();
            // p + 1 gives cash points 1 to 8; 0 belongs to the runs with one process.
            auto book = booker(*ctx, starts[static_cast<std::size_t>(p)], p + 1);
            bool all = true;
            for (int i = 0; i < perProcess; ++i)
                all = book() && all;
            return all;
        });
        if (!seconds) return state.SkipWithError("a process had a booking refused");
        // The benchmark is registered with UseManualTime, so the time must be handed over in every
        // iteration.
        state.SetIterationTime(*seconds);
        state.counters["bookings/s"] = double(kProcesses * perProcess) / *seconds;
    }
}

// System calls of `count` bookings of this process, counted by strace attached meanwhile.
void syscallsPerBooking(benchmark::State& state, const Installation& inst, const Booker& booker) {
    constexpr int kCount = 2000;
    for (auto _ : state) {
        auto ctx = inst.context();
        auto book = booker(*ctx, stretch(), 0);
        for (int i = 0; i < 50; ++i)
            book();  // tables open, caches warm
        const std::string out = inst.dir() + "strace.txt";
        // Taken before the fork, since getpid in the child would name the tracer itself.
        const pid_t self = ::getpid();
        const pid_t tracer = ::fork();
        if (tracer == 0) {
            const std::string pid = std::to_string(self);
            ::execlp("strace", "strace", "-c", "-q", "-o", out.c_str(), "-p", pid.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Wait until the tracer is attached.
        for (int i = 0; i < 500; ++i) {
            // TracerPid in this file is non-zero once a tracer is attached; the number follows the
            // ten characters of the label. The wait ends after 500 tries of 10 ms, about five
            // seconds, and the bookings then run anyway.
            std::ifstream status("/proc/self/status");
            std::string line;
            bool traced = false;
            while (std::getline(status, line))
                if (line.rfind("TracerPid:", 0) == 0) traced = std::atoi(line.c_str() + 10) != 0;
            if (traced) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (int i = 0; i < kCount; ++i)
            book();
        ::kill(tracer, SIGINT);
        ::waitpid(tracer, nullptr, 0);
        // Read only after the tracer has been interrupted and waited for, because strace writes
        // its summary when it ends.
        std::ifstream summary(out);
        std::string line, last;
        while (std::getline(summary, line))
            if (line.find("total") != std::string::npos) last = line;
        std::istringstream fields(last);
        double percent = 0, seconds = 0, perCall = 0, calls = 0;
        // A line "100.00 0.050 3 16000 total" gives 16000 calls, or 8 per booking. If there is no
        // such line, calls stays 0 and the case is reported as an error.
        fields >> percent >> seconds >> perCall >> calls;
        if (calls == 0) state.SkipWithError("strace gave no count (is it installed?)");
        state.counters["syscalls/booking"] = calls / kCount;
    }
}

// The SQLite counterpart of oneProcess with the transfer booker: same choice of pieces and
// branches, cash point 0, connection and statements set up before the timed loop.
void sqliteOneProcess(benchmark::State& state, const Installation& inst) {
    SqliteTransfer anchor(inst.dir() + "anchor.sqlite");
    PieceRange pieces(stretch());
    std::int64_t n = 0;
    for (auto _ : state) {
        const int p = pieces.take();
        if (!anchor.book(ident(p), branch(p), branch(p + 1), 0))
            state.SkipWithError("the anchor found no entry");
        ++n;
    }
    state.counters["bookings/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}

void sqliteEightProcesses(benchmark::State& state, const Installation& inst) {
    const int perProcess = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<int> starts;
        for (int p = 0; p < kProcesses; ++p)
            starts.push_back(stretch());
        const auto seconds = inEightProcesses([&](int p) {
            // Each child opens its own connection, since an SQLite connection must not be carried
            // across a fork. As in eightProcesses, this setup is part of the measured time.
            SqliteTransfer anchor(inst.dir() + "anchor.sqlite");
            PieceRange pieces(starts[static_cast<std::size_t>(p)]);
            bool all = true;
            for (int i = 0; i < perProcess; ++i) {
                const int n = pieces.take();
                all = anchor.book(ident(n), branch(n), branch(n + 1), p + 1) && all;
            }
            return all;
        });
        if (!seconds) return state.SkipWithError("a process found no entry");
        state.SetIterationTime(*seconds);
        state.counters["bookings/s"] = double(kProcesses * perProcess) / *seconds;
    }
}

}  // namespace
}  // namespace portiva

int main(int argc, char** argv) {
    using namespace portiva;
    benchmark::Initialize(&argc, argv);
    // Unknown options end the program before the costly installation is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const Installation inst;
    const int stretchSize = records() / 64;
    // Taking 80 percent of a stretch leaves room for the skipped quantity records, which are a
    // tenth. With 1,000,000 records a stretch is 15,625 and the limit 12,500, so perProcess is
    // 2000 and oneRun 12,500; with 6400 records both are 80.
    const int perProcess = std::min(2000, stretchSize * 8 / 10);
    const int oneRun = std::min(20000, stretchSize * 8 / 10);
    const Booker transfer = transferBooker;
    const Booker single = [](RunnerContext& c, int s, int p) {
        return newWareBooker(c, s, p, false);
    };
    const Booker quantity = [](RunnerContext& c, int s, int p) {
        return newWareBooker(c, s, p, true);
    };
    const std::pair<const char*, Booker> kinds[] = {
        {"transfer", transfer}, {"new_single_piece", single}, {"new_quantity", quantity}};
    for (const auto& [name, booker] : kinds) {
        // A copy, because a lambda cannot capture a structured binding in C++17. Each registered
        // lambda then owns its booker.
        const Booker b = booker;
        // The iteration count is fixed because every iteration uses up a piece; a count chosen by
        // the library could run past the stretch.
        benchmark::RegisterBenchmark((std::string(name) + "_1_process").c_str(),
                                     [&inst, b](benchmark::State& s) { oneProcess(s, inst, b); })
            ->Iterations(oneRun)
            ->Unit(benchmark::kMicrosecond);
        // One iteration is a complete run of eight processes; the argument is the number of
        // bookings for each of them.
        benchmark::RegisterBenchmark(
            (std::string(name) + "_8_processes").c_str(),
            [&inst, b](benchmark::State& s) { eightProcesses(s, inst, b); })
            ->Arg(perProcess)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            (std::string(name) + "_syscalls").c_str(),
            [&inst, b](benchmark::State& s) { syscallsPerBooking(s, inst, b); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("sqlite_transfer_1_process",
                                 [&inst](benchmark::State& s) { sqliteOneProcess(s, inst); })
        ->Iterations(oneRun)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("sqlite_transfer_8_processes",
                                 [&inst](benchmark::State& s) { sqliteEightProcesses(s, inst); })
        ->Arg(perProcess)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // The registered functions run only here, and they refer to inst, which therefore has to be
    // alive until this call returns.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
