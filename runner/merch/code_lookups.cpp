/*
 * Turns codes into the descriptions shown for them, and in a few cases into a rate or a
 * replacement code. Most functions take one path: a blank or zero argument is settled first, then
 * lookupRecord or lookupField searches the named tag, a small lambda reads the record, and an
 * empty optional is replaced by the caller's default or an UNBEKANNT text. BezFunc gets the table
 * name as an argument and does its own opening and seeking. Results differ in their trailing
 * blanks, and the two fallback constants are padded to suit.
 */
#include "runner/merch/code_lookups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "runner/core/runner_context.h"
#include "runner/core/used_table.h"
#include "runner/merch/kept_position.h"
#include "runner/merch/table_lookup.h"
#include "runner/util/byte_text.h"
#include "runner/util/number_text.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/expr/expr_format.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {
namespace {

using xbase::Value;

// The closing blank matches the one that description() adds, so a fallback joins on to other text
// as a found description does.
const std::string kUnknown = "UNBEKANNT ";
const std::string kUnknownPadded = "UNBEKANNT       ";  // padded to 15, plus a blank

// A default that is set but empty is used as it is; the fallback stands in just for a missing one.
std::string orDefault(const Default& d, const std::string& fallback) {
    return d ? *d : fallback;
}

// A number argument (text read as a number); 0 when neither.
double numberOf(const Value& v) {
    if (v.isNumber()) return v.asDouble();
    if (v.isCharacter()) return readNumber(v.text());
    return 0;
}

// The trimmed description plus one blank.
RecordText description(const char* field = "codbez") {
    // The lambda keeps the pointer and not the text, so field must outlive it; the callers here
    // pass literals.
    return [field](xbase::WorkArea& a) { return trimmedField(a, field) + " "; };
}

// These codes are answered from the list without a table. The comparison is case-sensitive, and an
// unlisted code gives the fallback.
std::string pseudoGroup(std::string_view code, const std::string& fallback) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kTexts = {{
        {"!AE", "\xC4nderung "},
        {"!AU", "Kassenausgabe "},
        {"!GS", "Gutschein "},
        {"!SL", "Sonderleistung "},
        {"!EZ", "Einzahlung "},
    }};
    const std::string key = trim(code);
    for (const auto& [c, text] : kTexts)
        if (key == c) return std::string(text);
    return fallback;
}

std::string codeDescription(RunnerContext& ctx, const char* table, const Value& code,
                            const Default& d) {
    if (blankCode(code)) return {};
    const std::string fallback = orDefault(d, kUnknown);
    // Two failures are kept apart: a table that cannot be opened gives the empty text, a code
    // without a record gives the fallback.
    return lookupRecord(ctx, {table, "codnr"}, code, description(), Unopenable::EmptyText)
        .value_or(fallback);
}

std::string monthYear(const Value& date) {
    // The placeholder is as wide as a real result such as "03.24", so columns stay aligned when a
    // date is empty.
    if (date.type() != xbase::ValueType::Date || date.julianDay() == 0) return "  .  ";
    const xbase::CivilDate c = xbase::civilFromJulianDay(date.julianDay());
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d", c.month, c.year % 100);
    return buf;
}

std::string sizeText(xbase::WorkArea& a, int position) {
    const std::string value = a.value("gr" + std::to_string(position)).text();
    // The size text starts after the first four characters; a value no longer than that has none.
    return value.size() > 4 ? value.substr(4, 5) : std::string();
}

std::string centred(const std::string& s, std::size_t width) {
    if (s.size() >= width) return s.substr(0, width);
    // An odd remainder goes to the right: three characters in a width of six get one blank before
    // and two after.
    const std::size_t left = (width - s.size()) / 2;
    return std::string(left, ' ') + s + std::string(width - s.size() - left, ' ');
}

std::string scaleHeading(xbase::WorkArea& a) {
    // One non-blank size among positions 13 to 15 widens the heading from 12 to 15 columns, that
    // is from 72 to 90 characters.
    bool upper15 = false;
    for (int i = 13; i <= 15; ++i)
        upper15 = upper15 || !trim(sizeText(a, i)).empty();
    std::string line;
    for (int i = 1; i <= (upper15 ? 15 : 12); ++i) {
        const std::string size = trim(sizeText(a, i));
        // Each size is set right in six characters, so "42" gets four blanks before it. A size
        // text has at most five characters, which leaves a blank between columns.
        line += std::string(6 - std::min<std::size_t>(6, size.size()), ' ') + size.substr(0, 6);
    }
    return line;
}

// The industry group tables are only read when the caller has them open.
std::string openOnlyLookup(RunnerContext& ctx, const char* table, const char* tag,
                           const char* field, const Value& code, const Default& d) {
    // With the table closed the result is empty, and the default d is not used; d applies to a
    // code that is missing from an open table.
    if (!ctx.session().area(table)) return {};
    return lookupRecord(ctx, {table, tag, false}, code,
                        [field](xbase::WorkArea& a) { return storedField(a, field); })
        .value_or(orDefault(d, kUnknownPadded));
}

// Returns the tag's name for use in a seek, not its key expression; empty when the area has no
// index or no tags.
std::string firstTagKey(xbase::WorkArea& area) {
    const xbase::CdxIndex* index = area.indexes().index();
    if (!index || index->tags().empty()) return {};
    return index->tags().front()->name();
}

bool firstTagOnCodnr(xbase::WorkArea& area) {
    const xbase::CdxIndex* index = area.indexes().index();
    if (!index || index->tags().empty()) return false;
    // The expression must be the field alone, so a key that joins codnr with something else does
    // not count.
    return upper(trim(index->tags().front()->header().keyExpression)) == "CODNR";
}

}  // namespace

bool blankCode(const Value& code) {
    // Every value that is not text counts as blank, numbers included. Functions that also accept
    // numbers therefore need a second test beside this one.
    return !code.isCharacter() || code.text().find_first_not_of(' ') == std::string::npos;
}

std::string WarBezFunc(RunnerContext& ctx, const Value& code, const Default& d) {
    // blankCode has to come first, as it ensures that the text has a first character to look at.
    if (!blankCode(code) && code.text().front() == '!')
        return pseudoGroup(code.text(), orDefault(d, kUnknown));
    return codeDescription(ctx, "prowar", code, d);
}
std::string LieBezFunc(RunnerContext& ctx, const Value& code, const Default& d) {
    return codeDescription(ctx, "prolief", code, d);
}
std::string FarBezFunc(RunnerContext& ctx, const Value& code, const Default& d) {
    return codeDescription(ctx, "profarbe", code, d);
}
std::string KolBezFunc(RunnerContext& ctx, const Value& code, const Default& d) {
    return codeDescription(ctx, "prokoll", code, d);
}

std::string FilBezFunc(RunnerContext& ctx, const Value& code, const Default& d) {
    // A number is taken as the branch number and searched under filnum, a text as the branch code;
    // 0 gives the empty text.
    if (!code.isNumber()) return codeDescription(ctx, "profil", code, d);
    if (code.asDouble() == 0) return {};
    return lookupRecord(ctx, {"profil", "filnum"}, code, description(), Unopenable::EmptyText)
        .value_or(orDefault(d, kUnknown));
}

std::string BezFunc(RunnerContext& ctx, const Value& table, const Value& code, const Default& d) {
    if (blankCode(table) || blankCode(code)) return {};
    const std::string name = upper(trim(table.text()));
    if (name == "PROWAR" && code.text().front() == '!')
        return pseudoGroup(code.text(), orDefault(d, kUnknown));
    TableCatalog catalog(ctx.session(), ctx.globals());
    UsedTable used(catalog, trim(table.text()), TableOpen::lookup({}));
    xbase::WorkArea& area = used.area();
    // The search below runs on the first tag with a bare code as key, which makes sense just when
    // that tag is built on codnr. Otherwise this marker is returned, whatever the default.
    if (!firstTagOnCodnr(area)) return "FEHLER";
    std::optional<KeptPosition> kept;
    // The seek moves the record pointer, so the position is kept when the table was open before
    // this call.
    if (!used.openedHere()) kept.emplace(area);
    Value key = code;
    std::string fallback = orDefault(d, kUnknown);
    if (name == "PRCZAHL") {
        // This table is searched with a number, so the text is converted first. Here and for
        // PROKOLL the fallback is the fixed text, even when the caller gave a default.
        key = Value::numeric(readNumber(code.text()));
        fallback = kUnknown;
    } else if (name == "PROKOLL") {
        // Just the first two characters take part in the search, so anything the caller appended
        // to the code is ignored.
        key = Value::character(code.text().substr(0, 2));
        fallback = kUnknown;
    }
    if (!area.indexes().seek(key, true, false, firstTagKey(area))) return fallback;
    return trimmedField(area, "codbez") + " ";
}

std::string WarCodeFnc(RunnerContext& ctx, const Value& code, std::optional<int> digits) {
    if (!code.isCharacter()) return {};
    // Without the global switch, or for a code that starts with "!", the code comes back unchanged
    // and no table is read.
    if (!ctx.globals().gl_numwarcod || (!code.text().empty() && code.text().front() == '!'))
        return code.text();
    const auto number = lookupRecord(
        ctx, {"prowar", "codnr"}, code,
        [](xbase::WorkArea& a) { return xbase::fixedText(a.value("numprodgrp").asDouble(), 0); },
        Unopenable::EmptyText);
    // Three outcomes must be told apart, in this order: no record gives the code back, an empty
    // text means the table did not open, and "0" means the record has no number, so the code is
    // used again.
    if (!number) return code.text();
    if (number->empty()) return {};  // the table cannot be opened
    if (*number == "0") return code.text();
    std::string text = *number;
    // digits is a least width and never cuts: 7 with three digits becomes "007", while 1234 stays
    // as it is.
    if (digits && *digits > 0 && text.size() < static_cast<std::size_t>(*digits))
        text.insert(0, static_cast<std::size_t>(*digits) - text.size(), '0');
    return text;
}

std::string PersFunc(RunnerContext& ctx, const Value& number, const Default& d) {
    const std::string fallback = orDefault(d, kUnknownPadded);
    const double n = numberOf(number);
    // Number 0 gives the fallback here, where the functions for text codes return the empty text
    // for a blank one.
    if (n == 0) return fallback;
    // The pnr tag is searched with text, so the number is first written three characters wide.
    const Value key = Value::character(xbase::strText(n, 3));
    return lookupRecord(ctx, {"propers", "pnr"}, key,
                        [](xbase::WorkArea& a) { return storedField(a, "pname"); })
        .value_or(fallback);
}

std::string zahlfunc(RunnerContext& ctx, const Value& number, const Default& d) {
    const std::string fallback = orDefault(d, kUnknown);
    const double n = numberOf(number);
    if (n == 0) return fallback;
    // The key goes in as a number even when the caller passed text, because numberOf has already
    // converted it.
    return lookupRecord(ctx, {"prczahl", "codnr"}, Value::numeric(n), description())
        .value_or(fallback);
}

std::string kollfunc(RunnerContext& ctx, const Value& code, const Default& d) {
    if (blankCode(code)) return {};
    return lookupRecord(ctx, {"prokoll", "codnr"}, code,
                        [](xbase::WorkArea& a) {
                            // The part after the name is always 14 characters long, as in "
                            // (03.24-08.24)", because monthYear fills an empty date with a
                            // placeholder of equal width.
                            return fitted(storedField(a, "codbez"), 10) + " (" +
                                   monthYear(a.value("kollanfang")) + "-" +
                                   monthYear(a.value("kollende")) + ")";
                        })
        .value_or(orDefault(d, kUnknown));
}

std::string grbez(RunnerContext& ctx, const Value& scale, double position) {
    // Written as a negated range so that NaN is refused too. A fraction is cut off afterwards: 2.9
    // reads position 2, while 15.5 is already out of range.
    if (blankCode(scale) || !(position >= 1 && position <= 15)) return {};
    const int pos = static_cast<int>(position);
    return lookupRecord(ctx, {"progrsch", "grschl", false, true}, scale,
                        [pos](xbase::WorkArea& a) { return sizeText(a, pos); })
        .value_or(std::string());
}

std::string grschfunc(RunnerContext& ctx, const Value& scale) {
    // The literal is split after \xDF because the following "e" would otherwise be read as a
    // further hex digit.
    if (blankCode(scale))
        return "Fehler im Gr\xF6\xDF"
               "enschl\xFC"
               "ssel";
    // The message for a missing scale is centred in 72 characters, the width of a heading with 12
    // columns.
    return lookupRecord(ctx, {"progrsch", "grschl", false}, scale, scaleHeading)
        .value_or(centred("Gr\xF6\xDF"
                          "enschl\xFC"
                          "ssel nicht gefunden",
                          72));
}

std::string ArtBezFunc(RunnerContext& ctx, const Value& article, const Value& supplier,
                       const Value& group) {
    if (blankCode(article)) return " ";
    const std::string number = fitted(article.text(), 18);
    const bool bySupplier = !blankCode(supplier), byGroup = !blankCode(group);
    // The tag and the key built below depend on the same two flags and must be changed together.
    const char* tag = bySupplier && byGroup ? "LWART"
                      : bySupplier          ? "LART"
                      : byGroup             ? "WART"
                                            : "ARTIKELNR";
    std::string key = number;
    // Inserting at the front, group first and supplier second, gives supplier, group, number:
    // "123" and "AB" lead to "123AB" plus the number. Both codes go in unpadded, so one passed
    // without its trailing blanks shifts everything behind it.
    if (byGroup) key.insert(0, group.text());
    if (bySupplier) key.insert(0, supplier.text());
    return lookupRecord(ctx, {"artikel", tag}, Value::character(key), description("bezeichng"))
        .value_or(" ");
}

std::string kndfunc(RunnerContext& ctx, const Value& number, const Default& d) {
    const std::string fallback = orDefault(d, kUnknownPadded);
    // blankCode is true for every number, so the second test is what lets a number other than 0
    // through.
    if (blankCode(number) && numberOf(number) == 0) return fallback;
    return lookupRecord(ctx, {"prokunde", "ADRNR", false}, number,
                        [](xbase::WorkArea& a) {
                            std::string name = trimmedField(a, "adrname1");
                            const std::string second = trimmedField(a, "adrname2");
                            if (!second.empty()) name += ", " + second;
                            // The cut comes after joining, so a long first name can push the
                            // second one out partly or wholly.
                            return name.substr(0, 30);
                        })
        .value_or(fallback);
}

std::string kassfunc(RunnerContext& ctx, const Value& number, const Default& d) {
    const std::string fallback = orDefault(d, kUnknown);
    if (numberOf(number) == 0) return fallback;
    // A cash point given as text is searched by its numeric value, so "07" and 7 find the same
    // record.
    return lookupRecord(ctx, {"prckasse", "KASSENR", false}, Value::numeric(numberOf(number)),
                        [](xbase::WorkArea& a) { return storedField(a, "codbez"); })
        .value_or(fallback);
}

std::string SkontoBez(RunnerContext& ctx, const Value& code, const Default& d) {
    if (blankCode(code)) return {};
    return lookupRecord(ctx, {"proskto", "staffnr", false}, code,
                        [](xbase::WorkArea& a) { return trimmedField(a, "staffname"); })
        .value_or(orDefault(d, "UNBEKANNT"));
}

std::string ktobez(RunnerContext& ctx, const Value& account, const Default& d) {
    // An account may be a number or a text; no account gives the empty text, while an unknown one
    // gives the default.
    if (blankCode(account) && numberOf(account) == 0) return {};
    return lookupRecord(ctx, {"kbkonten", "KNTNUM", false}, account,
                        [](xbase::WorkArea& a) { return trimmedField(a, "kntbez"); })
        .value_or(orDefault(d, "UNBEKANNT"));
}

std::string ktoart(RunnerContext& ctx, const Value& account, const Default& d) {
    if (blankCode(account) && numberOf(account) == 0) return {};
    return lookupRecord(ctx, {"kbkonten", "KNTNUM", false, true}, account,
                        [](xbase::WorkArea& a) { return trimmedField(a, "knttyp"); })
        .value_or(orDefault(d, ""));
}

std::string ktotypbez(std::string_view letter) {
    // Blanks around the letter are ignored but case is not: "g" gives the empty text, as does any
    // other unlisted letter.
    const std::string l = trim(letter);
    if (l == "G") return "Geld";
    if (l == "K") return "Kasse";
    if (l == "A") return "Aufwand";
    if (l == "E") return "Ertrag";
    return {};
}

std::string BteBezFunc(RunnerContext& ctx, const Value& code, const Default& d) {
    // The length is tested on the trimmed code, while the search gets the code as passed. A code
    // of another length gives the empty text, not the default.
    if (!code.isCharacter() || trim(code.text()).size() != 6) return {};
    return openOnlyLookup(ctx, "BteWarGr", "BTEWAR", "btebez", code, d);
}
std::string DtbBezFunc(RunnerContext& ctx, const Value& code, const Default& d) {
    if (!code.isCharacter() || trim(code.text()).size() != 6) return {};
    return openOnlyLookup(ctx, "DtbWarGr", "DTBWAR", "dtbbez", code, d);
}
std::string FedasBezFunc(RunnerContext& ctx, const Value& code, const Default& d) {
    if (blankCode(code)) return {};
    return openOnlyLookup(ctx, "FedasGrp", "fedaswar", "fedasbez", code, d);
}

std::string vatbezfunc(RunnerContext& ctx, const Value& code, const Default& d) {
    // A blank text gets the default, but every number is searched for, 0 included.
    if (blankCode(code) && !code.isNumber()) return orDefault(d, "UNBEKANNT");
    return lookupRecord(ctx, {"vatcodes", "codnr", false}, code,
                        [](xbase::WorkArea& a) { return storedField(a, "descript"); })
        .value_or(orDefault(d, "UNBEKANNT"));
}

double vatpercfnc(RunnerContext& ctx, const Value& code, double fallback) {
    if (blankCode(code) && !code.isNumber()) return fallback;
    const auto rate = lookupField(ctx, {"vatcodes", "codnr", false}, code, "vatperc");
    // The fallback stands for a missing record; a stored rate of 0 is returned as 0.
    return rate ? rate->asDouble() : fallback;
}

std::string CurBezFunc(RunnerContext& ctx, const Value& code, const Default& d) {
    // Numbers are refused here, unlike in the VAT functions, because blankCode is the sole test.
    if (blankCode(code)) return orDefault(d, "UNBEKANNT");
    return lookupRecord(ctx, {"curcodes", "codnr", false}, code,
                        [](xbase::WorkArea& a) { return storedField(a, "descript"); })
        .value_or(orDefault(d, "UNBEKANNT"));
}

double Cur_Rate(RunnerContext& ctx, const Value& code, double fallback) {
    if (blankCode(code)) return fallback;
    const auto rate = lookupField(ctx, {"curcodes", "codnr", false}, code, "eurorate");
    return rate ? rate->asDouble() : fallback;
}

}  // namespace portiva
