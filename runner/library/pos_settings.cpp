/*
 * Loads the settings of the current cash point from its table into the shared globals and fills
 * gaps from the branch table. `POS_Settings` calls the two readers in turn, and the second builds
 * on the globals that the first has just set. Since both write directly to the globals, an error
 * part-way leaves the fields set until then.
 */
#include "runner/library/pos_settings.h"

#include "runner/core/runner_context.h"
#include "runner/core/table_checks.h"
#include "runner/core/used_table.h"
#include "runner/merch/branch_groups.h"
#include "runner/merch/prices.h"
#include "runner/util/byte_text.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {

namespace {

bool blankText(const std::string& text) {
    return trim(text).empty();
}

// Reads the cash point's record; false when it is not there.
bool readCashPoint(RunnerContext& context, TableCatalog& catalog) {
    RunnerGlobals& g = context.globals();
    UsedTable cashPoints(catalog, "prckasse", TableOpen::lookup("kassenr"));
    // Returns before any global is touched, so an unknown cash point leaves the former settings in
    // place.
    if (!cashPoints->indexes().seek(xbase::Value::numeric(g.cashpointnr), true, false, "kassenr")) {
        return false;
    }
    const std::string currency = trim(cashPoints->value("currency").text());
    // "EU " trims to two letters and is ignored. The new code is stored first because
    // `Set_CurSymbol` is given only the context.
    if (currency.size() == 3 && currency != g.gccurrency) {
        g.gccurrency = currency;
        Set_CurSymbol(context);
    }
    g.ladenfil = cashPoints->value("lagfil").text();
    g.umbuchfil = cashPoints->value("umbfil").text();
    g.gnbranchgrp = cashPoints->value("branch_grp").asDouble();
    // Cleared here because the branch step may be skipped or return early; values of an earlier
    // cash point would otherwise remain.
    g.gcbranchlst.clear();
    g.x_auxfil1.clear();
    g.x_auxfil2.clear();
    return true;
}

void completeFromBranch(RunnerContext& context, TableCatalog& catalog) {
    RunnerGlobals& g = context.globals();
    UsedTable branches(catalog, "profil", TableOpen::lookup("codnr"));
    g.gcbranchlst = g.gnbranchgrp != 0 ? GrpBranches(context, g.gnbranchgrp) : std::string();
    const std::string alias = branches->alias();
    xbase::Session& session = context.session();
    // The checks run from left to right, so the seek happens only with both fields present and a
    // transfer branch given. The branch list set above stays on this return.
    if (!CheckField(session, "AuxFil1", alias, "C") ||
        !CheckField(session, "AuxFil2", alias, "C") || blankText(g.umbuchfil) ||
        !branches->indexes().seek(xbase::Value::character(g.umbuchfil), true, false, "codnr")) {
        return;
    }
    g.x_auxfil1 = branches->value("auxfil1").text();
    g.x_auxfil2 = branches->value("auxfil2").text();
    const double branchGroup = branches->value("branch_grp").asDouble();
    // Group 0 with branch group 1 becomes 1; group 2 with branch group 1 becomes 0; equal groups,
    // or a branch without one, change nothing.
    if (g.gnbranchgrp == 0 && branchGroup != 0) {
        g.gnbranchgrp = branchGroup;
        g.gcbranchlst = GrpBranches(context, branchGroup);
    } else if (g.gnbranchgrp != 0 && branchGroup != 0 && branchGroup != g.gnbranchgrp) {
        g.gnbranchgrp = 0;
        g.gcbranchlst.clear();
    }
}

}  // namespace

bool POS_Settings(RunnerContext& context) {
    try {
        TableCatalog catalog(context.session(), context.globals());
        if (!catalog.locate("prckasse")) return false;
        if (!readCashPoint(context, catalog)) return false;
        const RunnerGlobals& g = context.globals();
        // Fields come back padded, so three blanks count as no branch.
        if (!blankText(g.ladenfil) || (blankText(g.umbuchfil) && g.gnbranchgrp == 0)) return true;
        completeFromBranch(context, catalog);
        return true;
    } catch (const std::exception&) {
        return false;  // any failure while reading makes the operation answer false
    }
}

}  // namespace portiva
