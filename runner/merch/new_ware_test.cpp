/*
 * Books goods through cNewWare, StoreArtik and DoLsEntry on table files written afresh for each
 * case, then reads the files back and compares whole columns. The fixture writes the empty tables
 * and builds a RunnerContext over them. A case describes article and note with Set_Data, books
 * quantities with Set_Ident, and checks the return value, errtxt, the running totals and the
 * stored records. Reading back goes through a session of its own, so what counts is what reached
 * the tables and not what the booking's work areas hold. Set_Data has to come before Set_Ident,
 * and its values stay in force for later bookings until it is called again.
 */
#include "runner/merch/new_ware.h"

#include <gtest/gtest.h>

#include "runner/core/runner_context.h"
#include "runner/merch/merch_functions.h"
#include "tests/support/installation_tables.h"
#include "tests/support/test_installation.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"

namespace portiva {
namespace {

using samples::TestInstallation;
using xbase::Value;

// All dates lie in 2024, so cases differ by month and day alone.
JulianDay day(int m, int d) {
    return xbase::julianDayFromCivil(2024, m, d);
}

// Every case runs on an installation whose stock table and delivery notes have only the indexes
// the procedures require, and on one whose tables also carry the indexes that spare the
// searches a whole-table read: the bookings must come out the same.
class NewWareTest : public ::testing::TestWithParam<bool> {
  protected:
    // The tables must exist before a booking opens them. HIGHMARK.DBF is left out on purpose of
    // the set: without it the first identifier drawn is 10000001, the number most expectations
    // start from.
    NewWareTest() {
        inst_.makeDir("daten");
        inst_.makeDir("tmp");
        // The width of lagermenge, N(5,0), is what bounds a stock entry at 99999;
        // AnEntryTakesNoMoreThanItsLimit depends on it.
        samples::writeTable(data("prolag.dbf"),
                            "identnr C(8), warentyp C(1), filiale C(3), lagermenge N(5,0), "
                            "eingang D, lsrefnum N(8,0), lieferant C(3), warengr C(3), "
                            "kollektion C(2), farbe C(3), groesse C(9), artikelnr C(18), "
                            "ekpreis N(8,2), vkpreis N(8,2), redvkpreis N(8,2), eancode C(13), "
                            "status C(1), transfer L",
                            {}, stockTags());
        samples::writeTable(data("artikel.dbf"),
                            "artikelnr C(18), warentyp C(1), lieferant C(3), warengr C(3), "
                            "farbe C(3), grschl C(2), eancode C(13), bezeichng C(35), mehrfach L, "
                            "nosart L, created D, transfer L",
                            {},
                            {{"ARTIKELNR", "artikelnr"},
                             {"LART", "lieferant + artikelnr"},
                             {"WART", "warengr + artikelnr"},
                             {"LWART", "lieferant + warengr + artikelnr"}});
        samples::writeTable(data("liefschn.dbf"),
                            "refnum N(8,0), lieferant C(3), filiale C(3), lsnummer C(15), "
                            "lsdatum D, ordernr N(8,0), eingang D, anzahl N(8,0), "
                            "eksumme N(11,2), vonident C(8), bisident C(8), lsquelle C(10), "
                            "transnum N(8,0), rgrefnum N(8,0), rgnummer C(15), transfer L",
                            {}, noteTags());
        samples::writeTable(data("identref.dbf"),
                            "identnr C(8), warentyp C(1), lagermenge N(5,0), filiale C(3), "
                            "lsrefnum N(8,0), status C(1)",
                            {}, {{"identnr", "identnr"}});
        samples::writeTable(data("massware.dbf"),
                            "identnr C(8), changedate D, changeval N(5,0), reason C(1), "
                            "filiale C(3), transfer L",
                            {}, {{"identnr", "identnr"}});
        samples::writeTable(data("prcidtra.dbf"), "fremdid C(20), taldorid N(8,0)", {},
                            {{"fremdid", "fremdid"}});
        RunnerOptions o;
        o.baseDirectory = inst_.base();
        o.regional = RegionalSettings{",", ".", "dd.MM.yyyy"};
        // The sequence file lies inside the test installation, so a case works on its own one.
        o.sessionSequenceFile = inst_.path("seq");
        ctx_ = std::make_unique<RunnerContext>(std::move(o));
        ctx_->globals().datdir = inst_.path("daten/");
        ctx_->globals().tmpdir = inst_.path("tmp/");
        // ThroughExpressions calls the procedures by name, which takes their registration in this
        // context's function table.
        registerMerchFunctions(ctx_->functions(), *ctx_);
    }
    std::string data(const char* name) { return inst_.path(std::string("daten/") + name); }
    static bool indexed() { return GetParam(); }
    // The identnr tag is in both variants because a booking throws without it. LWART is the
    // optional one, and the results must not depend on it.
    static std::vector<std::pair<const char*, const char*>> stockTags() {
        if (!indexed()) return {{"identnr", "identnr"}};
        return {{"identnr", "identnr"}, {"LWART", "lieferant + warengr + artikelnr"}};
    }
    // Apart from case and blanks, the second expression is kNoteKey of new_ware_tables.h. Change
    // both together, or the indexed variant no longer offers the index that the note search looks
    // for.
    static std::vector<std::pair<const char*, const char*>> noteTags() {
        if (!indexed()) return {{"refnum", "refnum"}};
        return {{"refnum", "refnum"}, {"lieferant", "lieferant + DTOS(lsdatum)"}};
    }

    // The day serves as both receipt date and note date, so a case that passes another day also
    // moves to another delivery note. The type decides the kind of booking: a blank gives single
    // pieces with an identifier each, "M" a quantity under one identifier.
    static WareData ware(const char* supplier, const char* type, JulianDay received,
                         const char* note = "LS-1") {
        WareData d;
        d.lieferant = supplier;
        d.warengr = "  5";
        d.kollektion = "S4";
        d.farbe = "010";
        d.artikelnr = "ART-77";
        d.artikelbez = "Chino";
        d.warentyp = type;
        d.filiale = "001";
        d.eingang = received;
        d.lsnum = note;
        d.lsdat = received;
        d.lsquelle = "EDI";
        return d;
    }
    // An empty identifier leaves the choice to the booking. The fixed purchase price of 12.50
    // makes the expected cost easy to derive: three pieces give 37.50.
    static IdentBooking pieces(double n, const char* ident = "") {
        IdentBooking b;
        b.identnr = ident;
        b.quantity = n;
        b.size = "01  38";
        b.ekpreis = 12.5;
        b.vkpreis = 29.99;
        return b;
    }

    // The values of one field in every record, in record order.
    std::vector<std::string> column(const char* table, const char* field) {
        // A separate read-only session leaves the areas, positions and current selection of the
        // context's session alone, which matters where a case checks exactly those.
        xbase::Session s;
        xbase::WorkArea& a = s.use(data(table), "t", xbase::Access::ReadOnly);
        std::vector<std::string> out;
        for (a.goTop(); !a.eof(); a.skip()) {
            const Value v = a.value(field);
            // Character values keep their field width, so a blank branch compares as three blanks
            // and not as an empty string. Numbers lose their decimals in the cast, so this helper
            // suits whole-number fields only.
            out.push_back(v.isCharacter() ? v.text()
                          : v.isLogical() ? (v.logical() ? "T" : "F")
                                          : std::to_string(static_cast<long long>(v.asDouble())));
        }
        return out;
    }
    // Puts the last used identifier at n, so a case can start close to the end of the range. The
    // session is closed first because the file is written anew underneath it.
    void setHighMark(long long n) {
        ctx_->session().closeAll();
        samples::writeTable(data("HIGHMARK.DBF"),
                            "gruppe C(10), nummer N(8,0), rechner C(10), netzwerk C(30), "
                            "laufwerk C(1), benutzer C(10), datum D, uhrzeit C(8)",
                            {{{"gruppe", Value::character("IDENTNR")},
                              {"nummer", Value::numeric(static_cast<double>(n), 0)}}},
                            {}, xbase::Layout::Plain);
    }

    // Members are destroyed in reverse order, so the context with its open tables ends before the
    // installation holding the files.
    TestInstallation inst_;
    std::unique_ptr<RunnerContext> ctx_;
};

// Single pieces get one identifier, one stock record and one reference each, while article and
// note are shared: one article record, and one note with quantity 3 and the range 10000001 to
// 10000003.
TEST_P(NewWareTest, ThreeSinglePiecesOfANewArticleOnANewNote) {
    cNewWare w(*ctx_);
    w.makelist = true;
    w.multilab = 2;  // for quantity entries only
    ASSERT_TRUE(w.Set_Data(ware("L01", " ", day(3, 1))));
    ASSERT_TRUE(w.Set_Ident(pieces(3))) << w.errtxt;
    ASSERT_NE(ctx_->session().area("idlst"), nullptr);
    EXPECT_EQ(ctx_->session().area("idlst")->recCount(), 3u);  // one row per piece
    EXPECT_EQ(w.errtxt, "");
    EXPECT_EQ(w.qnty, 3);
    EXPECT_DOUBLE_EQ(w.cost, 37.5);
    EXPECT_EQ(column("artikel.dbf", "artikelnr").size(), 1u);
    const auto idents = column("prolag.dbf", "identnr");
    ASSERT_EQ(idents.size(), 3u);
    EXPECT_EQ(idents, (std::vector<std::string>{"10000001", "10000002", "10000003"}));
    EXPECT_EQ(column("identref.dbf", "identnr"), idents);
    EXPECT_EQ(column("identref.dbf", "status"), (std::vector<std::string>(3, "L")));
    EXPECT_EQ(column("liefschn.dbf", "anzahl"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(column("liefschn.dbf", "vonident"), (std::vector<std::string>{"10000001"}));
    EXPECT_EQ(column("liefschn.dbf", "bisident"), (std::vector<std::string>{"10000003"}));
    EXPECT_EQ(w.identnr, "10000003");
    EXPECT_EQ(w.firstid, 10000001);
    EXPECT_EQ(w.lastid, 10000003);
    // The optional date narrows the search to the day of the note: 10000002 is found for 1 March
    // and not for 2 March. 10000009 was never booked, so it fails without a date too.
    EXPECT_TRUE(FndLiefSch(*ctx_, "10000002"));
    EXPECT_TRUE(FndLiefSch(*ctx_, "10000002", day(3, 1)));
    EXPECT_FALSE(FndLiefSch(*ctx_, "10000002", day(3, 2)));
    EXPECT_FALSE(FndLiefSch(*ctx_, "10000009"));

    // An identifier passed for single pieces.
    EXPECT_FALSE(w.Set_Ident(pieces(1, "10000002")));
    EXPECT_EQ(w.errtxt, "10000002: vorgegebene ID ist keine Massenware");
    EXPECT_EQ(w.qnty, 3);
}

TEST_P(NewWareTest, SecondSupplierMarksEveryRecordOfTheNumber) {
    cNewWare w(*ctx_);
    // One object serves all three suppliers; each Set_Data replaces the article and note data of
    // the round before.
    for (const char* supplier : {"L01", "L02", "L03"}) {
        w.Set_Data(ware(supplier, " ", day(3, 1)));
        ASSERT_TRUE(w.Set_Ident(pieces(1))) << w.errtxt;
    }
    // When L01 is booked the number exists nowhere else, so the T in the first record can only
    // come from a later supplier's booking changing that existing record.
    EXPECT_EQ(column("artikel.dbf", "mehrfach"), (std::vector<std::string>{"T", "T", "T"}));
    // Delivery notes are per supplier unless the note may hold several.
    EXPECT_EQ(column("liefschn.dbf", "refnum"), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_P(NewWareTest, ANoteHoldsSeveralBranchesOrSuppliersWhenAllowed) {
    // The two lists are the supplier and branch columns expected after both bookings; their length
    // is the number of notes.
    struct Case {
        bool multilie, multifil;
        const char* supplier2;
        const char* branch2;
        std::vector<std::string> suppliers, branches;
    };
    // A shared note blanks the field in which its bookings differ. Branches 001 and 002 with
    // multifil give one note without a branch, and without multifil two notes. Suppliers L01 and
    // L02 with multilie give one note without a supplier that keeps branch 001. In the last row
    // multifil alone does not join two suppliers, so two notes result.
    const Case cases[] = {
        {false, true, "L01", "002", {"L01"}, {"   "}},
        {false, false, "L01", "002", {"L01", "L01"}, {"001", "002"}},
        {true, true, "L02", "001", {"   "}, {"001"}},
        {false, true, "L02", "001", {"L01", "L02"}, {"001", "001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.multilie) + std::to_string(c.multifil) + c.supplier2 +
                     c.branch2);
        ctx_->session().closeAll();
        // Only the notes start empty in each round; articles and stock of earlier rounds remain,
        // which is harmless as the expectations look at notes alone. The table gets just the
        // refnum tag here, so both variants search the notes without the supplier index.
        samples::writeTable(data("liefschn.dbf"),
                            "refnum N(8,0), lieferant C(3), filiale C(3), lsnummer C(15), "
                            "lsdatum D, ordernr N(8,0), eingang D, anzahl N(8,0), "
                            "eksumme N(11,2), vonident C(8), bisident C(8), lsquelle C(10), "
                            "transnum N(8,0), rgrefnum N(8,0), rgnummer C(15), transfer L",
                            {}, {{"refnum", "refnum"}});
        cNewWare w(*ctx_);
        w.multilie = c.multilie;
        w.multifil = c.multifil;
        w.Set_Data(ware("L01", " ", day(3, 1)));
        ASSERT_TRUE(w.Set_Ident(pieces(1))) << w.errtxt;
        WareData d = ware(c.supplier2, " ", day(3, 1));
        d.filiale = c.branch2;
        w.Set_Data(d);
        ASSERT_TRUE(w.Set_Ident(pieces(1))) << w.errtxt;
        EXPECT_EQ(column("liefschn.dbf", "lieferant"), c.suppliers);
        EXPECT_EQ(column("liefschn.dbf", "filiale"), c.branches);
    }
}

// Two bookings on the same note and day end in one stock entry: 5 + 7 = 12, with the change record
// and the note growing along. A later delivery does not raise that entry but opens a second one
// under the same identifier.
TEST_P(NewWareTest, QuantityArticleAddsToItsEntryAndAKeepsTheIdentifierLater) {
    cNewWare w(*ctx_);
    w.Set_Data(ware("L01", "M", day(3, 1)));
    ASSERT_TRUE(w.Set_Ident(pieces(5))) << w.errtxt;
    ASSERT_TRUE(w.Set_Ident(pieces(7))) << w.errtxt;
    EXPECT_EQ(column("prolag.dbf", "lagermenge"), (std::vector<std::string>{"12"}));
    EXPECT_EQ(column("massware.dbf", "changeval"), (std::vector<std::string>{"12"}));
    EXPECT_EQ(column("massware.dbf", "reason"), (std::vector<std::string>{"N"}));
    EXPECT_EQ(column("liefschn.dbf", "anzahl"), (std::vector<std::string>{"12"}));
    EXPECT_EQ(w.qnty, 12);

    // A later delivery: a new entry under the same identifier, on a new note.
    w.Set_Data(ware("L01", "M", day(4, 1), "LS-2"));
    ASSERT_TRUE(w.Set_Ident(pieces(2))) << w.errtxt;
    EXPECT_EQ(column("prolag.dbf", "identnr"), (std::vector<std::string>{"10000001", "10000001"}));
    EXPECT_EQ(column("liefschn.dbf", "anzahl"), (std::vector<std::string>{"12", "2"}));
    // A reference keeps the quantity of the booking that created it: the 7 added afterwards do not
    // reach the first one, which stays at 5 although its stock entry holds 12. The April note gets
    // a reference of its own with 2.
    EXPECT_EQ(column("identref.dbf", "lagermenge"), (std::vector<std::string>{"5", "2"}));
}

// With 99995 in the entry, a booking of 10 adds only the 4 that still fit. The call succeeds all
// the same, and total and note count the 4 pieces taken, not the 10 requested, so all three agree
// on 99999.
TEST_P(NewWareTest, AnEntryTakesNoMoreThanItsLimit) {
    cNewWare w(*ctx_);
    w.Set_Data(ware("L01", "M", day(3, 1)));
    IdentBooking big = pieces(99995);
    ASSERT_TRUE(w.Set_Ident(big)) << w.errtxt;
    ASSERT_TRUE(w.Set_Ident(pieces(10))) << w.errtxt;
    EXPECT_EQ(column("prolag.dbf", "lagermenge"), (std::vector<std::string>{"99999"}));
    EXPECT_EQ(w.qnty, 99999);
    EXPECT_EQ(column("liefschn.dbf", "anzahl"), (std::vector<std::string>{"99999"}));
}

TEST_P(NewWareTest, AGivenIdentifierMustMatchTheArticle) {
    cNewWare w(*ctx_);
    w.Set_Data(ware("L01", "M", day(3, 1)));
    ASSERT_TRUE(w.Set_Ident(pieces(2)));
    struct Case {
        const char* colour;
        double checklevel;
        bool booked;
    };
    // At level 9 the colour has to agree, so 020 is refused against the stored 010; at level 5 the
    // same difference passes. The object is reused, so the last case also shows that the error
    // text of the refusal before it is gone after a successful booking.
    for (const Case& c : {Case{"010", 9, true}, Case{"020", 9, false}, Case{"020", 5, true}}) {
        WareData d = ware("L01", "M", day(3, 1));
        d.farbe = c.colour;
        w.checklevel = c.checklevel;
        w.Set_Data(d);
        EXPECT_EQ(w.Set_Ident(pieces(1, "10000001")), c.booked) << c.colour << c.checklevel;
        EXPECT_EQ(w.errtxt, c.booked ? "" : "10000001: vorgegebene ID hat andere Daten");
    }
}

TEST_P(NewWareTest, NoIdentifierAboveTheRange) {
    setHighMark(98999999);
    cNewWare w(*ctx_);
    EXPECT_EQ(w.New_Ident(), "");
    EXPECT_EQ(w.errtxt, "keine neue ID erzeugbar");
    // The second try fails as well, so a failed call does not move the numbering on to something
    // usable.
    EXPECT_EQ(w.New_Ident(), "");
    // Emptied by hand so that the text checked below must come from Set_Ident and not from the
    // New_Ident calls above.
    w.errtxt.clear();
    w.Set_Data(ware("L01", " ", day(3, 1)));
    EXPECT_FALSE(w.Set_Ident(pieces(2)));
    EXPECT_EQ(w.errtxt, "keine neue ID erzeugbar");
    EXPECT_TRUE(column("prolag.dbf", "identnr").empty());
    // The article and the note stay booked.
    EXPECT_EQ(column("artikel.dbf", "artikelnr").size(), 1u);
    // The note is appended before an identifier is drawn, and its quantity grows only with pieces
    // really booked. A failure in between therefore leaves a note with quantity 0.
    EXPECT_EQ(column("liefschn.dbf", "anzahl"), (std::vector<std::string>{"0"}));
}

// The second booking carries the same EAN and lands on the same identifier; the map must keep its
// single row instead of gaining another.
TEST_P(NewWareTest, AnEanIsMappedOnce) {
    cNewWare w(*ctx_);
    w.idtranslate = true;
    w.Set_Data(ware("L01", "M", day(3, 1)));
    IdentBooking b = pieces(1);
    b.ean = "4000000000017";
    ASSERT_TRUE(w.Set_Ident(b));
    ASSERT_TRUE(w.Set_Ident(b));
    EXPECT_EQ(column("prcidtra.dbf", "taldorid"), (std::vector<std::string>{"10000001"}));
}

TEST_P(NewWareTest, LockedTablesLeaveTheirTextAndKeepEarlierSteps) {
    // Each round waits out the retry time on a held lock, so a short one keeps the case quick.
    ctx_->session().settings().retry = std::chrono::milliseconds(100);
    struct Case {
        const char* table;
        bool header;
        const char* errtxt;
        std::size_t articles, notes;
    };
    // The counts trace the order of the steps: article, then note, then stock. A locked article
    // table leaves nothing, a locked note table leaves the article, and a locked stock table
    // leaves both. Earlier steps are not rolled back. In the last row the article and the note
    // come from the preparing booking.
    const Case cases[] = {
        {"artikel.dbf", true, "ARTIKEL.DBF gesperrt", 0, 0},
        {"liefschn.dbf", true, "LIEFSCHN.DBF gesperrt", 1, 0},
        {"prolag.dbf", true, "PROLAG.DBF gesperrt", 1, 1},
        {"prolag.dbf", false, "10000001: PROLAG.DBF Datensatz gesperrt", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errtxt);
        ctx_->session().closeAll();
        samples::writeTable(
            data("artikel.dbf"),
            "artikelnr C(18), warentyp C(1), lieferant C(3), warengr C(3), "
            "farbe C(3), grschl C(2), eancode C(13), bezeichng C(35), mehrfach L, "
            "nosart L, created D, transfer L",
            {}, {{"ARTIKELNR", "artikelnr"}, {"LWART", "lieferant + warengr + artikelnr"}});
        samples::writeTable(data("liefschn.dbf"),
                            "refnum N(8,0), lieferant C(3), filiale C(3), lsnummer C(15), "
                            "lsdatum D, ordernr N(8,0), eingang D, anzahl N(8,0), "
                            "eksumme N(11,2), vonident C(8), bisident C(8), lsquelle C(10), "
                            "transnum N(8,0), rgrefnum N(8,0), rgnummer C(15), transfer L",
                            {}, {{"refnum", "refnum"}});
        samples::writeTable(data("prolag.dbf"),
                            "identnr C(8), warentyp C(1), filiale C(3), lagermenge N(5,0), "
                            "eingang D, lsrefnum N(8,0), lieferant C(3), warengr C(3), "
                            "farbe C(3), groesse C(9), artikelnr C(18), ekpreis N(8,2), "
                            "vkpreis N(8,2), eancode C(13), transfer L",
                            {}, {{"identnr", "identnr"}});
        const bool record = !c.header;
        // A record lock needs a record to hold. The first booking creates the quantity entry, and
        // the blocked one below uses type "M" again so that it must add to exactly that record; a
        // single piece would append a new one instead.
        if (record) {
            cNewWare first(*ctx_);
            first.Set_Data(ware("L01", "M", day(3, 1)));
            ASSERT_TRUE(first.Set_Ident(pieces(1))) << first.errtxt;
        }
        // A second session stands in for another workstation: its locks are honoured by the
        // context's session although both run in one process.
        xbase::Session other;
        xbase::WorkArea& holder = other.use(data(c.table));
        ASSERT_TRUE(record ? holder.lockRecord(1) : holder.lockHeader());
        cNewWare w(*ctx_);
        w.Set_Data(ware("L01", record ? "M" : " ", day(3, 1)));
        EXPECT_FALSE(w.Set_Ident(pieces(1)));
        EXPECT_EQ(w.errtxt, c.errtxt);
        holder.unlockAll();
        other.closeAll();
        EXPECT_EQ(column("artikel.dbf", "artikelnr").size(), c.articles);
        EXPECT_EQ(column("liefschn.dbf", "refnum").size(), c.notes);
        // Nothing stayed locked by the booking.
        xbase::WorkArea& check = other.use(data(c.table));
        // The booking object is still alive here, so the locks must have been given back by
        // Set_Ident on its way out and not by the object's destruction.
        EXPECT_TRUE(check.lockHeader());
        other.closeAll();
    }
}

TEST_P(NewWareTest, StoreArtikAndDoLsEntry) {
    // True means that a record was appended. The second call finds the record and returns false,
    // but fills in the description the first one left empty. Another supplier with the same number
    // gets a new record, and both are then marked.
    EXPECT_TRUE(StoreArtik(*ctx_, "L01", "  5", "ART-9", "", "M", false));
    EXPECT_FALSE(StoreArtik(*ctx_, "L01", "  5", "ART-9", "Hose", "M", false));
    EXPECT_EQ(column("artikel.dbf", "bezeichng")[0].substr(0, 4), "Hose");
    EXPECT_TRUE(StoreArtik(*ctx_, "L02", "  5", "ART-9", "Hose", " ", false));
    EXPECT_EQ(column("artikel.dbf", "mehrfach"), (std::vector<std::string>{"T", "T"}));

    // DoLsEntry takes supplier, branch and both dates from session variables rather than
    // parameters, so they have to be set before the call.
    xbase::Session& s = ctx_->session();
    s.setVariable("lieferant", Value::character("L01"));
    s.setVariable("filiale", Value::character("001"));
    s.setVariable("lsdatum", Value::date(day(5, 1)));
    s.setVariable("eingang", Value::date(day(5, 2)));
    // The result is the note's reference number. The second call finds note N-1 again despite its
    // other branch: quantities add up to 6, the branch goes blank, and the range widens at both
    // ends to 10000002 through 10000007. Another note number gives note 2.
    EXPECT_EQ(DoLsEntry(*ctx_, "EDI", "N-1", "10000005", "10000007", 3, 30), 1);
    s.setVariable("filiale", Value::character("002"));
    EXPECT_EQ(DoLsEntry(*ctx_, "EDI", "N-1", "10000002", "10000004", 3, 30), 1);
    EXPECT_EQ(column("liefschn.dbf", "anzahl"), (std::vector<std::string>{"6"}));
    EXPECT_EQ(column("liefschn.dbf", "vonident"), (std::vector<std::string>{"10000002"}));
    EXPECT_EQ(column("liefschn.dbf", "bisident"), (std::vector<std::string>{"10000007"}));
    EXPECT_EQ(column("liefschn.dbf", "filiale"), (std::vector<std::string>{"   "}));
    EXPECT_EQ(DoLsEntry(*ctx_, "EDI", "N-2", "10000009", "10000009", 1, 5), 2);

    // A lock another process holds: nothing written, the handler is told.
    std::vector<int> reported;
    ctx_->setErrorReporter([&](const xbase::Error& e) { reported.push_back(e.number()); });
    ctx_->session().settings().retry = std::chrono::milliseconds(100);
    xbase::Session other;
    // The header lock stops the append of a new article, and the lock on record 1 stops the update
    // of note N-1. The refusals show as false and 0, with one report to the handler for each call.
    ASSERT_TRUE(other.use(data("artikel.dbf")).lockHeader());
    ASSERT_TRUE(other.use(data("liefschn.dbf")).lockRecord(1));
    EXPECT_FALSE(StoreArtik(*ctx_, "L03", "  5", "ART-9", "Hose", " ", false));
    EXPECT_EQ(DoLsEntry(*ctx_, "EDI", "N-1", "10000001", "10000001", 1, 5), 0);
    EXPECT_EQ(reported, (std::vector<int>{109, 109}));
    EXPECT_EQ(column("artikel.dbf", "artikelnr").size(), 2u);
    EXPECT_EQ(column("liefschn.dbf", "anzahl"), (std::vector<std::string>{"6", "1"}));
}

// The missing tag has to surface before the first write. If it were noticed only at the stock
// step, the article and the note would already be stored, as happens with locked tables.
TEST_P(NewWareTest, AStockTableWithoutItsTagWritesNothing) {
    samples::writeTable(data("prolag.dbf"), "identnr C(8), warentyp C(1), lagermenge N(5,0)", {},
                        {{"other", "warentyp"}});
    cNewWare w(*ctx_);
    w.Set_Data(ware("L01", " ", day(3, 1)));
    // Caught by hand because the error number matters here, not just the exception type.
    try {
        w.Set_Ident(pieces(1));
        ADD_FAILURE() << "no error";
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.number(), xbase::err::kTagNotFound);
    }
    EXPECT_TRUE(column("artikel.dbf", "artikelnr").empty());
    EXPECT_TRUE(column("liefschn.dbf", "refnum").empty());
}

TEST_P(NewWareTest, TheCallersTablesStayAsTheCallerHadThem) {
    {
        cNewWare w(*ctx_);
        w.Set_Data(ware("L01", " ", day(3, 1)));
        ASSERT_TRUE(w.Set_Ident(pieces(3)));
    }
    EXPECT_EQ(ctx_->session().area("prolag"), nullptr);  // closed with the object
    // Now the caller has two of the booking's tables open, each on a chosen record, with identref
    // as the current area. Appending and searching in the booking must not show in position, order
    // or selection.
    xbase::WorkArea& mine = ctx_->session().use(data("prolag.dbf"), "prolag");
    mine.goTo(2);
    xbase::WorkArea& other = ctx_->session().use(data("identref.dbf"), "identref");
    other.goTo(1);
    cNewWare w(*ctx_);
    w.Set_Data(ware("L01", " ", day(3, 1)));
    ASSERT_TRUE(w.Set_Ident(pieces(2))) << w.errtxt;
    EXPECT_EQ(ctx_->session().currentNumber(), other.number());
    EXPECT_EQ(mine.recno(), 2u);
    EXPECT_EQ(mine.indexes().orderName(), "");
    EXPECT_EQ(other.recno(), 1u);
    // Three records from the first object plus two from this one, seen through the caller's own
    // area.
    EXPECT_EQ(mine.recCount(), 5u);
}

TEST_P(NewWareTest, ThroughExpressions) {
    const auto eval = [&](const std::string& e) {
        return xbase::Expression::parse(e).evaluate(ctx_->evalContext());
    };
    // Taken before the object exists and compared after the bookings, so neither creation nor
    // booking may change the selected area.
    const int caller = ctx_->session().currentNumber();
    // Without arguments a new object is created and its number returned. Later calls pass that
    // number and a member name, in either case of letters: a further value sets a property and
    // comes back as the result, and a method name runs the method.
    EXPECT_EQ(eval("cNewWare()"), Value::numeric(1, 0));
    EXPECT_EQ(eval("cNewWare(1, 'MULTIFIL')"), Value::logical(true));
    EXPECT_EQ(eval("cNewWare(1, 'multilab', 2)"), Value::numeric(2, 0));
    EXPECT_EQ(eval("cNewWare(1, 'makelist', .T.)"), Value::logical(true));
    // Too few arguments for a method give .F. with a text in errtxt, not an exception; the same
    // holds for Set_Ident below.
    EXPECT_EQ(eval("cNewWare(1, 'Set_Data', 'L01', '  5', 'S4', '010', 'ART-77', 'Chino', 'M')"),
              Value::logical(false));
    EXPECT_EQ(eval("cNewWare(1, 'errtxt')"), Value::character("Set_Data Parameter Error"));
    EXPECT_EQ(eval("cNewWare(1, 'Set_Data', 'L01', '  5', 'S4', '010', 'ART-77', 'Chino', 'M', "
                   ".F., '001', {^2024-03-01}, 'LS-1', {^2024-03-01}, 'EDI', 0)"),
              Value::logical(true));
    EXPECT_EQ(eval("cNewWare(1, 'Set_Ident', '', 3)"), Value::logical(false));
    EXPECT_EQ(eval("cNewWare(1, 'errtxt')"), Value::character("Set_Ident Parameter Error"));
    EXPECT_EQ(eval("cNewWare(1, 'Set_Ident', '', 3, '01  38', 10, 20, 0, 0)"),
              Value::logical(true));
    EXPECT_EQ(eval("cNewWare(1, 'qnty')").asDouble(), 3);
    // Three pieces at a purchase price of 10. Type "M" books them under one identifier, which is
    // why the first and last identifiers are equal.
    EXPECT_EQ(eval("cNewWare(1, 'cost')").asDouble(), 30);
    EXPECT_EQ(eval("cNewWare(1, 'firstid')").asDouble(), 10000001);
    EXPECT_EQ(eval("cNewWare(1, 'lastid')").asDouble(), 10000001);
    EXPECT_EQ(eval("cNewWare(1, 'identnr')"), Value::character("10000001"));
    EXPECT_EQ(eval("cNewWare(1, 'errtxt')"), Value::character(""));
    EXPECT_EQ(ctx_->session().currentNumber(), caller);
    // The identifier list holds min(multilab, quantity) rows.
    ASSERT_NE(ctx_->session().area("idlst"), nullptr);
    EXPECT_EQ(ctx_->session().area("idlst")->recCount(), 2u);
    EXPECT_EQ(eval("cNewWare(1, 'New_Ident')"), Value::character("10000002"));
    // A value of the wrong type, an unknown member name and, further down, the number of a
    // released object do raise an error, unlike a wrong argument count.
    EXPECT_THROW(eval("cNewWare(1, 'multilab', 'x')"), xbase::Error);
    EXPECT_THROW(eval("cNewWare(1, 'nothing')"), xbase::Error);
    EXPECT_EQ(eval("cNewWare(1, 'Release')"), Value::logical(true));
    EXPECT_EQ(ctx_->session().area("prolag"), nullptr);  // its tables closed
    EXPECT_THROW(eval("cNewWare(1, 'qnty')"), xbase::Error);
    // Release closes the tables but undoes nothing: the booked identifier is still found with its
    // note date.
    EXPECT_EQ(eval("FndLiefSch('10000001', {^2024-03-01})"), Value::logical(true));
    EXPECT_EQ(eval("StoreArtik('L09', '  5', 'ART-77', 'Chino', 'M', .F.)"), Value::logical(true));
}

// Bool() runs each case twice, and the name shows which table variant failed.
INSTANTIATE_TEST_SUITE_P(Indexes, NewWareTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Indexed" : "Required"; });

}  // namespace
}  // namespace portiva
