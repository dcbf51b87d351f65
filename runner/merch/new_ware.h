// New article booking: goods that arrive with a supplier's delivery note become stock.
//
// `cNewWare` books one delivery at a time. `Set_Data` names the article and the receipt;
// each `Set_Ident` then books one size (or one given identifier): it makes sure the article
// is in the article master `artikel` (marking `mehrfach` when the article number exists for
// another supplier or product group), finds or opens the delivery note in `liefschn`, and
// either adds the quantity to a fitting stock entry of a quantity article or appends new
// entries in `prolag` with new identifiers (one per piece for single pieces), each with its
// record in `identref`; the quantity journal `massware` gets the quantity article's change
// (reason "N"), the note its totals and identifier range, the identifier list its rows when
// `makelist` is on, and `prcidtra` the EAN of a quantity article with `idtranslate`.
//
// Locks are taken in this order, each released before the next and on every way out: the
// article master's header, the delivery notes' header (the high-mark record of LIEFSCHN inside
// it), then the stock record to add to or the stock table's header (the high-mark record of
// IDENTNR inside it). Searching and appending happen under the same header lock, so two
// workstations never append the same article or note. Changes of a counter (stock quantity,
// note totals) are read again under their record lock. A failure leaves its text in `errtxt`
// and returns false; what was booked before it (article, note, earlier pieces) stays booked
// and is counted in `qnty`, `cost` and the note's totals.
//
// The object opens the tables it needs in the runner's session under their own names, unless
// they are open already (then it uses those and puts back their order and record pointer after
// each call), keeps them open while it lives and closes those it opened when it goes; the
// caller's current table is selected again after every call.
// The identifier list is the table "idlst" + session identifier in the temporary folder,
// under the alias `idlst`; a caller reads it there after `MakeIdLst` (or a booking with
// `makelist`).
//
// `DoLsEntry`, `StoreArtik` and `FndLiefSch` are the delivery-note and article-master steps for
// callers that create stock entries themselves. A lock they cannot have leaves the table as it
// was and goes to the process-wide error handler.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/merch/identifiers.h"
#include "runner/util/calendar.h"

namespace xbase {
class WorkArea;
}

namespace portiva {

class RunnerContext;

// The arguments of `Set_Data`, in its order.
struct WareData {
    std::string lieferant, warengr, kollektion, farbe, artikelnr, artikelbez, warentyp;
    bool nosware = false;
    std::string filiale;
    JulianDay eingang = kEmptyDate;
    std::string lsnum;
    JulianDay lsdat = kEmptyDate;
    std::string lsquelle;
    double ordnum = 0;
    std::string artean;  // optional
};

// The arguments of `Set_Ident`, in its order.
struct IdentBooking {
    std::string identnr;  // empty: new identifiers
    double quantity = 0;
    std::string size;
    double ekpreis = 0, vkpreis = 0, redvkpreis = 0, vergleich = 0;
    std::string ean;           // optional
    double foreignAmount = 0;  // optional; counts only with `curcode`
};

class cNewWare {
  public:
    explicit cNewWare(RunnerContext& ctx);
    ~cNewWare();
    cNewWare(const cNewWare&) = delete;
    cNewWare& operator=(const cNewWare&) = delete;

    bool Set_Data(const WareData& data);
    bool Set_Ident(const IdentBooking& booking);
    // The failures of a call with too few arguments (the expression form counts them).
    bool parameterError(const char* text);
    std::string New_Ident();
    void MakeIdLst();
    // The tables it opened stay open when it goes (for an owner that outlives the session).
    void keepTables() { opened_.clear(); }

    // Properties, with their defaults.
    std::string lieferant, warengr, kollektion, farbe, artikelnr, artikelbez, artean, warentyp;
    bool nosware = false;
    std::string filiale;
    JulianDay eingang = kEmptyDate;
    std::string lsnum;
    JulianDay lsdat = kEmptyDate;
    std::string lsquelle;
    double ordnum = 0;
    double transnum = 0, kassenr = 0;
    std::string cform, cmaterial, corigin, cliefarbe, cbtewar, cdtbwar;
    bool multilie = false, multifil = true, makelist = false;
    double multilab = 1, checklevel = 9;
    bool idtranslate = false;
    std::string curcode;
    Number firstid = 0, lastid = 0;
    double qnty = 0, cost = 0;
    double lsrefnum = 0;
    std::uint32_t art_rec = 0, ls_rec = 0;
    std::string identnr, errtxt;

  private:
    struct Entry;
    xbase::WorkArea& table(const char* name, const char* tag);
    bool articleStep();
    bool noteStep();
    bool fail(std::string text);
    bool existing(const IdentBooking& b, std::string& ident, std::string& ean,
                  std::optional<Entry>& target);
    bool addTo(const Entry& e, const IdentBooking& b, const std::string& ident);
    bool newEntries(const IdentBooking& b, const std::string& givenIdent, const std::string& ean);
    bool noteTotals(const std::string& first, const std::string& last, double quantity,
                    double value);
    void listRows(const IdentBooking& b, const std::string& ident, const std::string& ean,
                  double rows);
    void translate(const std::string& ident, const std::string& ean);

    struct Borrowed;
    RunnerContext& ctx_;
    std::vector<std::string> opened_;
    std::vector<std::unique_ptr<Borrowed>> borrowed_;  // the caller's, put back after a call
};

// The delivery-note step for a caller's own stock entries (its variables `lieferant`,
// `lsdatum`, `eingang`, `filiale` and those of the note's fields); the note's `refnum`.
double DoLsEntry(RunnerContext& ctx, const std::string& origin, const std::string& number,
                 const std::string& firstIdent, const std::string& lastIdent, double quantity,
                 double value, const std::string* curcode = nullptr,
                 std::optional<double> foreignAmount = std::nullopt);
// True when a new article record was made.
bool StoreArtik(RunnerContext& ctx, const std::string& supplier, const std::string& group,
                const std::string& number, const std::string& description, const std::string& type,
                bool neverOut);
// True when the identifier came with a delivery note (of that receipt date).
bool FndLiefSch(RunnerContext& ctx, const std::string& identnr, JulianDay received = kEmptyDate);

}  // namespace portiva
