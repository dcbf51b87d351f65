// Branch stock transfers: one article identifier moved from one branch to another in the stock
// table `prolag`, with its entries in the transfer journal `proxumb` and, under a new
// identifier, in the quantity journal `massware`; and the per-process work database.
//
// `FilUmbuch` chooses the source entries of the identifier at the source branch (only the
// current record when the stock table stands on one of them, unless option bit 0), positive
// quantities first, then oldest receipt, delivery note, type and record number. A single piece
// changes its branch. A quantity article moves from the first entry when it is the only one or
// holds enough, else from the positive entries oldest first and the remainder from the first;
// each step raises the target entry (same delivery note, type "M", below 99999, non-empty ones
// preferred) or appends a copy at the target. Quantities stay within −9999 … 99999.
//
// Each step is one unit: its source and target records are locked together before either is
// written (an append copies only after the source is locked), so a step that cannot have its
// locks within the session's retry time stores nothing; the transfer then stops there, the steps
// before it stay booked, and the journal and the out-values count only what was stored. Locks
// are released on every way out. The out-values go to the caller's variables `ntotalsrccnt`
// (the quantity found at the source) and `ntotalxfercnt` (the quantity moved) when it has
// declared them. The stock table is the current table afterwards.
#pragma once

#include <string>

#include "runner/util/calendar.h"

namespace portiva {

class RunnerContext;

struct Transfer {
    std::string identnr;
    std::string from;
    std::string to;
    double quantity = 1;
    JulianDay date = kEmptyDate;  // empty: today
    double cashpoint = 0;
    std::string newIdent;  // blank: the same identifier at the target
    double number = 0;     // transfer number
    std::string sender;
    double receivingCashpoint = 0;
    std::string receiver;
    std::string origin;
    int options = 0;  // bit 0: all source entries even when the table stands on one
};

struct TransferResult {
    bool booked = false;
    double sourceTotal = 0;  // ntotalsrccnt
    double moved = 0;        // ntotalxfercnt
};

TransferResult FilUmbuch(RunnerContext& ctx, const Transfer& transfer, JulianDay today);

// Appends a copy of the current stock record; a non-empty branch, a given quantity and a
// non-empty identifier replace the copied values; the copy's `transfer` is false.
bool CopyStockEntry(RunnerContext& ctx, const std::string& branch, const double* quantity,
                    const std::string& identnr);

// Adds the quantity to the transfer journal entry of the same identifier, type, target, date,
// mapping, source, cash point and transfer number, or appends one (with `quelle` when the
// table has it and an origin is given).
void Umb_Entry(RunnerContext& ctx, const std::string& identnr, const std::string& type,
               const Transfer& transfer, JulianDay date, double quantity);

// Adds a change to the quantity journal (held within −9999 … 9999); an error is shown as
// "ERROR n IN mw_entry" in the status window and otherwise ignored.
void mw_entry(RunnerContext& ctx, const std::string& identnr, JulianDay date, double change,
              const std::string& reason, const std::string& branch = "   ");

// Makes the work database "TALDOR" + session identifier in the temporary folder current,
// opening or creating it; false without a session identifier or when it cannot be had.
bool OpenTmpDBC(RunnerContext& ctx);

}  // namespace portiva
