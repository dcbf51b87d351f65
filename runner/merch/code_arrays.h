// Code arrays: a code table loaded into memory for selection lists, by code and by description.
//
// An `ArrayDat` has a table context of its own (a private session), so loading never disturbs
// the caller's work areas. `SetValues` loads `tabname` (under its `codnr` tag, branch tables
// PROFIL, BRANCHES and FILLIST in `filnum` order when they have that tag): every record that
// meets `cfilter` (an expression; empty means all) gives a row (code, description) of `codarr`
// and (description, code) of `bezarr`, which is then sorted by description. With `addfree` the
// first row stays empty (no selection). `elecnt` counts the rows, the free row included. The
// table is closed again unless `stayopen`. A table that cannot be opened loads nothing.
//
// `CodeExists`, `CodBez` and `CodIdx` search the codes without regard to case, the whole text
// (trailing blanks aside); `CodBez` gives `cunknown` for a code that is not there, `CodIdx` the
// row number from 1 (0 when missing). `Only1Code` gives the only code when the array holds one
// row, or the free row and one more; else the empty text.
//
// `cDatGro` loads the size scales of `progrsch` (code `grschl`, the description `codbez` or,
// when blank, the non-blank size texts joined by ", ") and keeps the 15 size values of each row
// in `valarr`; `GrBez` gives the size text (characters 5–9) of a position 1 … 15. `PersArrDat`
// loads the staff of `propers` in `pnr` order (code `pnr`, description `pname`).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/session/session.h"

namespace portiva {

class RunnerContext;

class ArrayDat {
  public:
    struct Row {
        std::string first, second;  // codarr: code, description; bezarr: description, code
    };

    explicit ArrayDat(RunnerContext& ctx, std::string table = {});
    virtual ~ArrayDat();
    ArrayDat(const ArrayDat&) = delete;
    ArrayDat& operator=(const ArrayDat&) = delete;

    std::string tabname;
    int elecnt = 0;
    bool addfree = false;
    bool stayopen = false;
    std::string cfilter;
    std::string cunknown = "UNBEKANNT";
    std::vector<Row> codarr{Row{}};
    std::vector<Row> bezarr{Row{}};

    void SetValues();
    bool CodeExists(std::string_view code) const;
    std::string CodBez(std::string_view code) const;
    int CodIdx(std::string_view code) const;
    std::string Only1Code() const;

  protected:
    // The tag to load in and the row of one record; subclasses choose their own.
    virtual std::string loadOrder(xbase::WorkArea& area) const;
    virtual Row rowOf(xbase::WorkArea& area);
    virtual void resetExtra() {}

    RunnerContext& ctx_;
    std::unique_ptr<xbase::Session> session_;
};

class cDatGro : public ArrayDat {
  public:
    explicit cDatGro(RunnerContext& ctx);
    std::vector<std::array<std::string, 15>> valarr;
    std::string GrBez(std::string_view code, int position) const;

  protected:
    std::string loadOrder(xbase::WorkArea& area) const override;
    Row rowOf(xbase::WorkArea& area) override;
    void resetExtra() override { valarr.clear(); }
};

class PersArrDat : public ArrayDat {
  public:
    explicit PersArrDat(RunnerContext& ctx);

  protected:
    std::string loadOrder(xbase::WorkArea& area) const override;
    Row rowOf(xbase::WorkArea& area) override;
};

}  // namespace portiva
