/*
 * Gives access by name to the members of `RunnerGlobals` and of its range filters. One constant
 * table pairs a name with a pointer to member, and `std::visit` picks the code for the member's
 * type. A reader can look up a slot once with `globalSlot` and then read by slot without another
 * search; writing goes by name and checks the type of the value first. A slot is the position in
 * the table, so it stays valid for the whole run but changes meaning when entries are reordered.
 */
#include "runner/core/global_table.h"

#include <array>
#include <variant>

#include "runner/util/byte_text.h"
#include "xbase/base/error.h"

namespace portiva {
namespace {

using G = RunnerGlobals;
using F = RangeFilters;
using Member =
    std::variant<std::string G::*, double G::*, bool G::*, std::string F::*, JulianDay F::*>;

// The type of the pointer in `member` settles two things at once: which object holds the value,
// the globals or their filters, and which kind of value it is.
struct Entry {
    std::string_view name;
    Member member;
};

// clang-format off
const std::array kEntries = {
    Entry{"basedir", &G::basedir}, Entry{"progdir", &G::progdir}, Entry{"sysdir", &G::sysdir},
    Entry{"hlpdir", &G::hlpdir}, Entry{"repdir", &G::repdir}, Entry{"tmpdir", &G::tmpdir},
    Entry{"logdir", &G::logdir}, Entry{"formdir", &G::formdir}, Entry{"libdir", &G::libdir},
    Entry{"labdir", &G::labdir}, Entry{"datdir", &G::datdir}, Entry{"impdir", &G::impdir},
    Entry{"expdir", &G::expdir}, Entry{"picdir", &G::picdir}, Entry{"prvdir", &G::prvdir},
    Entry{"bakdir", &G::bakdir}, Entry{"fontdir", &G::fontdir}, Entry{"posdir", &G::posdir},
    Entry{"gc_country", &G::gc_country}, Entry{"gcwrkplace", &G::gcwrkplace},
    Entry{"user_name", &G::user_name}, Entry{"gc_session", &G::gc_session},
    Entry{"gccurrency", &G::gccurrency}, Entry{"gccursymbol", &G::gccursymbol},
    Entry{"_taldor", &G::_taldor}, Entry{"gcdecimalsep", &G::gcdecimalsep},
    Entry{"gcthousandsep", &G::gcthousandsep}, Entry{"gcdateformat", &G::gcdateformat},
    Entry{"pricemask1", &G::pricemask1}, Entry{"pricemask2", &G::pricemask2},
    Entry{"idziffern", &G::idziffern}, Entry{"statstr", &G::statstr},
    Entry{"gcsetupfile", &G::gcsetupfile},
    Entry{"cashpointnr", &G::cashpointnr}, Entry{"gndataarea", &G::gndataarea},
    Entry{"defaultvat", &G::defaultvat}, Entry{"eurofakt", &G::eurofakt},
    Entry{"gneurorate", &G::gneurorate}, Entry{"mondprz", &G::mondprz},
    Entry{"loglevel", &G::loglevel}, Entry{"lasterror", &G::lasterror},
    Entry{"gnbranchgrp", &G::gnbranchgrp}, Entry{"gnuserno", &G::gnuserno},
    Entry{"gnrights", &G::gnrights},
    Entry{"canrepedit", &G::canrepedit}, Entry{"gl_prodvat", &G::gl_prodvat},
    Entry{"glautorun", &G::glautorun}, Entry{"istaldorwin", &G::istaldorwin},
    Entry{"istilvero", &G::istilvero}, Entry{"clearprog", &G::clearprog},
    Entry{"st_log", &G::st_log}, Entry{"gl_nosupname", &G::gl_nosupname},
    Entry{"gl_touchscrn", &G::gl_touchscrn}, Entry{"gldatashare", &G::gldatashare},
    Entry{"gl_numwarcod", &G::gl_numwarcod}, Entry{"dologout", &G::dologout},
    Entry{"shutdownflag", &G::shutdownflag},
    Entry{"ladenfil", &G::ladenfil}, Entry{"umbuchfil", &G::umbuchfil},
    Entry{"x_auxfil1", &G::x_auxfil1}, Entry{"x_auxfil2", &G::x_auxfil2},
    Entry{"gcbranchlst", &G::gcbranchlst},
    Entry{"fifilter", &F::fifilter}, Entry{"fafilter", &F::fafilter},
    Entry{"lifilter", &F::lifilter}, Entry{"wafilter", &F::wafilter},
    Entry{"kofilter", &F::kofilter},
    Entry{"vonfil", &F::vonfil}, Entry{"bisfil", &F::bisfil}, Entry{"vonfar", &F::vonfar},
    Entry{"bisfar", &F::bisfar}, Entry{"vonlie", &F::vonlie}, Entry{"bislie", &F::bislie},
    Entry{"vonwar", &F::vonwar}, Entry{"biswar", &F::biswar},
    Entry{"koll1", &F::koll1}, Entry{"koll2", &F::koll2}, Entry{"koll3", &F::koll3},
    Entry{"koll4", &F::koll4}, Entry{"koll5", &F::koll5}, Entry{"koll6", &F::koll6},
    Entry{"koll7", &F::koll7}, Entry{"koll8", &F::koll8},
    Entry{"xwar", &F::xwar}, Entry{"xlief", &F::xlief}, Entry{"xfil", &F::xfil},
    Entry{"xkoll", &F::xkoll},
    Entry{"vonein", &F::vonein}, Entry{"bisein", &F::bisein}, Entry{"vonaus", &F::vonaus},
    Entry{"bisaus", &F::bisaus}, Entry{"vondat", &F::vondat}, Entry{"bisdat", &F::bisdat},
};
// clang-format on

const Entry* find(std::string_view name) {
    // The search runs from the front and ignores case, so "DATDIR" finds "datdir". Names must
    // therefore differ by more than case, or the later entry could not be reached.
    for (const Entry& e : kEntries) {
        if (equalsNoCase(e.name, name)) return &e;
    }
    return nullptr;
}

// Being `noreturn`, it serves as a guard: the assignment after a failed check is not reached and
// the global keeps its old value.
[[noreturn]] void typeMismatch(std::string_view name) {
    throw xbase::Error(xbase::err::kTypeMismatch,
                       "Datentypen passen nicht zusammen: " + upper(name) + ".");
}

}  // namespace

std::optional<std::size_t> globalSlot(std::string_view name) {
    const Entry* e = find(name);
    if (!e) return std::nullopt;
    // `find` returns a pointer into `kEntries`, so the distance from the start is the index:
    // "basedir" is 0, "progdir" 1, "sysdir" 2.
    return static_cast<std::size_t>(e - kEntries.data());
}

// `slot` must come from `globalSlot`, as the index is not range-checked. The result is written
// into the caller's `out`, so one value can be reused for many reads.
void readGlobalSlot(const RunnerGlobals& g, std::size_t slot, xbase::Value& out) {
    std::visit(
        [&](auto member) {
            using M = decltype(member);
            // The branch is chosen at compile time. A plain `if` would not build, because the
            // other branches would have to compile for this member type as well.
            if constexpr (std::is_same_v<M, std::string G::*>) {
                out.setCharacter(g.*member);
            } else if constexpr (std::is_same_v<M, double G::*>) {
                out.setNumeric(g.*member);
            } else if constexpr (std::is_same_v<M, bool G::*>) {
                out.setLogical(g.*member);
            } else if constexpr (std::is_same_v<M, std::string F::*>) {
                // Filter members belong to `RangeFilters` and are reached through `g.filters`, not
                // through `g` itself.
                out.setCharacter(g.filters.*member);
            } else {
                // What remains is the date pointer. A further type in `Member` would land here
                // too, so it needs a branch of its own before this one, and likewise in
                // `writeGlobal`.
                out.setDate(g.filters.*member);
            }
        },
        kEntries[slot].member);
}

std::optional<xbase::Value> readGlobal(const RunnerGlobals& g, std::string_view name) {
    const auto slot = globalSlot(name);
    // An unknown name is no error when reading: the empty result lets the caller tell it from a
    // global that holds an empty value. `writeGlobal` throws instead.
    if (!slot) return std::nullopt;
    xbase::Value out;
    readGlobalSlot(g, *slot, out);
    return out;
}

void writeGlobal(RunnerGlobals& g, std::string_view name, const xbase::Value& v) {
    const Entry* e = find(name);
    if (!e) {
        throw xbase::Error(xbase::err::kVariableNotFound,
                           "Variable '" + upper(name) + "' wurde nicht gefunden.");
    }
    // The value must already have the member's type; nothing is converted from one kind to
    // another. Writing a character value to "cashpointnr", a number, throws a type mismatch.
    std::visit(
        [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, std::string G::*>) {
                if (!v.isCharacter()) typeMismatch(name);
                g.*member = v.text();
            } else if constexpr (std::is_same_v<M, double G::*>) {
                if (!v.isNumber()) typeMismatch(name);
                // Numbers are held as `double`, whatever numeric form the value came in.
                g.*member = v.asDouble();
            } else if constexpr (std::is_same_v<M, bool G::*>) {
                if (!v.isLogical()) typeMismatch(name);
                g.*member = v.logical();
            } else if constexpr (std::is_same_v<M, std::string F::*>) {
                if (!v.isCharacter()) typeMismatch(name);
                g.filters.*member = v.text();
            } else {
                // Compared with the exact type `Date`, so a character value that merely spells a
                // date is refused.
                if (v.type() != xbase::ValueType::Date) typeMismatch(name);
                g.filters.*member = v.julianDay();
            }
        },
        e->member);
}

// The names come in table order, so a name's position in the list equals its slot. The views refer
// to string literals and remain valid after the call.
std::vector<std::string_view> globalNames() {
    std::vector<std::string_view> names;
    for (const Entry& e : kEntries)
        names.push_back(e.name);
    return names;
}

}  // namespace portiva
