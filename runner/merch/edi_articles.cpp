/*
 * Turns a supplier's article data into the installation's own by falling back step by step from
 * own values to the delivered ones. The description lookup uses the number translation for its
 * second attempt, and that in turn asks `edi_fact` for the supplier's colour rule. `edi_fact` and
 * `prolief` are taken as the session has them open; without `edi_fact`, numbers stay without
 * colour and no unique supplier is found. Searches that move these tables put the record pointer
 * back.
 */
#include "runner/merch/edi_articles.h"

#include "runner/core/runner_context.h"
#include "runner/merch/code_lookups.h"
#include "runner/merch/kept_position.h"
#include "runner/util/byte_text.h"
#include "xbase/session/cdx_work_area.h"

namespace portiva {
namespace {

bool blank(const std::string& s) {
    return trim(s).empty();
}

// The `farbsuffix` of the own supplier in the open `edi_fact`: its current record when that is
// the supplier, else the one found under `taldorlie`.
std::optional<double> colourSuffixLength(RunnerContext& ctx, const std::string& supplier) {
    xbase::WorkArea* edi = ctx.session().area("edi_fact");
    if (!edi) return std::nullopt;
    const std::string wanted = trim(supplier);
    // At the end of the table there is no current record, and its blank field would equal a blank
    // supplier; hence the `eof` test first.
    if (!edi->eof() && trim(edi->value("taldorlie").text()) == wanted)
        return edi->value("farbsuffix").asDouble();
    // Needed only from here on, as the seek is what moves the pointer; the value is read before
    // the position is restored on return.
    const KeptPosition kept(*edi);
    if (!edi->indexes().seek(xbase::Value::character(supplier), true, false, "taldorlie"))
        return std::nullopt;
    return edi->value("farbsuffix").asDouble();
}

}  // namespace

std::string EDI_XLate_Art(RunnerContext& ctx, const std::string& ediNumber,
                          const std::string& colour, const std::string& ownNumber,
                          const std::string& ownSupplier) {
    if (!blank(ownNumber)) return ownNumber;
    const std::string number = trim(ediNumber);
    if (blank(colour) || trim(colour) == "-") return number;
    const auto suffix = colourSuffixLength(ctx, ownSupplier);
    // The length limit is inclusive: with a `farbsuffix` of 8, "12345678" and colour "07" give
    // "12345678-07", while a number of 9 characters stays as it is.
    if (!suffix || static_cast<double>(number.size()) > *suffix) return number;
    // The cut takes from the colour's end: 16 characters, "-" and "07" make 19, so the last digit
    // is lost.
    return (number + "-" + colour).substr(0, 18);
}

std::string EDI_XLate_Bez(RunnerContext& ctx, const std::string& ediNumber,
                          const std::string& colour, const std::string& ownNumber,
                          const std::string& ownSupplier, const std::string& ownGroup,
                          const std::string& description, const std::string& groupDescription) {
    using xbase::Value;
    const auto articleText = [&](const std::string& number) {
        return trim(ArtBezFunc(ctx, Value::character(number), Value::character(ownSupplier),
                               Value::character(ownGroup)));
    };
    // Both article lookups need the own group; without it the delivered description is used at
    // once, or the group's when that is blank.
    if (!blank(ownNumber) && !blank(ownGroup)) {
        const std::string own = articleText(ownNumber);
        if (!own.empty()) return own;
    }
    if (!blank(ownGroup)) {
        const std::string translated =
            articleText(EDI_XLate_Art(ctx, ediNumber, colour, ownNumber, ownSupplier));
        if (!translated.empty()) return translated;
    }
    return blank(description) ? groupDescription : description;
}

std::string EDI_UniqueSuppl(RunnerContext& ctx) {
    xbase::WorkArea* edi = ctx.session().area("edi_fact");
    if (!edi) return {};
    const KeptPosition kept(*edi);
    int count = 0;
    std::string supplier;
    // Stops at the second record, since two already rule out a single supplier; the code is taken
    // from the first.
    for (edi->goTop(); !edi->eof() && count < 2; edi->skip()) {
        if (count++ == 0) supplier = edi->value("taldorlie").text();
    }
    if (count != 1) return {};
    xbase::WorkArea* suppliers = ctx.session().area("prolief");
    if (!suppliers) return {};
    const KeptPosition keptSuppliers(*suppliers);
    return suppliers->indexes().seek(xbase::Value::character(supplier), true, false, "codnr")
               ? supplier
               : std::string();
}

}  // namespace portiva
