// The table steps of the new article booking (new_ware.h): searching and appending in the
// article master, the delivery notes, the stock table, the identifier references, the
// identifier list and the foreign identifier map. The callers hold the locks these need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/merch/new_ware.h"
#include "runner/util/byte_text.h"
#include "xbase/session/scoped_locks.h"
#include "xbase/session/work_area.h"

namespace portiva::new_ware_tables {

std::string fit8(const std::string& s);  // right-aligned identifier
std::string text(xbase::WorkArea& a, const char* field);
double number(xbase::WorkArea& a, const char* field);
bool hasField(xbase::WorkArea& a, const char* field);
// Equal with leading and trailing blanks aside.
bool same(xbase::WorkArea& a, const char* field, const std::string& value);
double money(double v);

// The lock, or false when another holds it past the retry time (nothing taken then). The
// record lock positions the area on the record and reads it again.
bool headerLock(xbase::WorkArea& a, std::optional<xbase::HeaderLock>& lock);
bool recordLock(xbase::WorkArea& a, std::uint32_t recno, std::optional<xbase::RecordLock>& lock);

struct ArticleValues {
    std::string supplier, group, number, description, type, ean;
    bool neverOut = false;
    std::vector<std::pair<std::string, std::string>> extras;  // further attributes
    JulianDay today;
};
ArticleValues articleOf(const cNewWare& w);
// Under the header lock: the record of supplier + group + number (an empty description
// filled in), or a new one, `mehrfach` when the number exists elsewhere (marking every record
// of the number with markAll, else the first found). The record number, and whether new.
std::pair<std::uint32_t, bool> findOrAppendArticle(xbase::WorkArea& art, const ArticleValues& v,
                                                   bool markAll);

// Whether the current note is the booking's note.
bool noteFits(xbase::WorkArea& ls, const cNewWare& w);
std::optional<std::uint32_t> findNote(xbase::WorkArea& ls, const cNewWare& w);
// The key of the notes' supplier index (supplier + note date as year-month-day text), which
// serves the note searches where the installation has it.
inline constexpr std::string_view kNoteKey = "lieferant+dtos(lsdatum)";
std::string noteKey(const std::string& supplier, JulianDay date);
// The highest reference number of the undeleted notes (0 for none), by the index on refnum
// where there is one.
double highestRefnum(xbase::WorkArea& ls);
// Highest refnum + 1, claimed for LIEFSCHN; nothing when the high mark could not be had.
std::optional<double> claimNoteNumber(RunnerContext& ctx, xbase::WorkArea& ls);
struct NoteValues {
    std::string supplier, branch, number;
    JulianDay date;
    double order;
    JulianDay received;
    std::string origin;
    double transnum;
};
std::uint32_t appendNote(xbase::WorkArea& ls, double refnum, const NoteValues& v, double cashpoint);
// On the locked current note: identifier range widened, quantity and value added (capped).
void widenNote(xbase::WorkArea& ls, const std::string& first, const std::string& last,
               double quantity, double value);

struct StockKey {
    std::string supplier, group, collection, colour, number, type, size;
};
std::vector<std::uint32_t> entriesOfArticle(xbase::WorkArea& stock, const StockKey& k,
                                            const std::string& ean);
std::vector<std::uint32_t> entriesOfIdent(xbase::WorkArea& stock, const std::string& ident,
                                          const std::string& ean);
// The current entry against the key: every attribute when strict, else supplier and group.
bool sameArticle(xbase::WorkArea& stock, const StockKey& k, bool strict);

struct StockValues {
    const cNewWare& w;
    const IdentBooking& b;
    const std::string& ean;
};
void appendStock(xbase::WorkArea& stock, const StockValues& v, const std::string& ident,
                 double quantity);
void appendReference(xbase::WorkArea& refs, const std::string& ident, const std::string& type,
                     double quantity, const std::string& branch, double refnum);

struct ListRow {
    const cNewWare& w;
    const IdentBooking& b;
    const std::string& ident;
    const std::string& ean;
};
void appendListRow(xbase::WorkArea& list, const ListRow& r);
void openIdentList(RunnerContext& ctx);

// Under the map's header lock: EAN → identifier unless the EAN is mapped; written to disk.
void mapForeignIdent(xbase::WorkArea& map, const std::string& ean, const std::string& ident);

}  // namespace portiva::new_ware_tables
