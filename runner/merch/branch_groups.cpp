#include "runner/merch/branch_groups.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "runner/core/runner_context.h"
#include "runner/core/table_catalog.h"
#include "xbase/expr/quote.h"

namespace portiva {
namespace {

// Walks a second view of the table (its own alias, closed again) in the tag's order.
void walkView(RunnerContext& ctx, const char* table, const char* tag,
              const std::function<void(xbase::WorkArea&)>& visit) {
    xbase::Session& s = ctx.session();
    const int caller = s.currentNumber();
    TableCatalog catalog(s, ctx.globals());
    const std::string alias = std::string(table) + "_grp";
    xbase::WorkArea& view = catalog.open(table, TableOpen::lookup(tag).as(alias));
    try {
        for (view.goTop(); !view.eof(); view.skip())
            visit(view);
    } catch (...) {
        s.close(alias);
        s.select(caller);
        throw;
    }
    s.close(alias);
    s.select(caller);
}

// A code in single quotes; one that holds a single quote itself as the engine's literal, so
// that a code can never end the list early.
std::string quoted(const std::string& code) {
    if (code.find('\'') == std::string::npos) return "'" + code + "'";
    return xbase::quoteText(code);
}

}  // namespace

std::string GrpBranches(RunnerContext& ctx, double group,
                        const std::vector<std::string>& leaveOut) {
    if (group == 0) return {};
    std::vector<std::string> skip = leaveOut;
    skip.resize(3, "   ");
    std::string list;
    walkView(ctx, "profil", "codnr", [&](xbase::WorkArea& a) {
        if (a.value("branch_grp").asDouble() != group) return;
        const std::string code = a.value("codnr").text();
        if (std::find(skip.begin(), skip.end(), code) != skip.end()) return;
        if (!list.empty()) list += ",";
        list += quoted(code);
    });
    return list;
}

std::string GrpCashpoints(RunnerContext& ctx, double group, double leaveOut) {
    if (group == 0) return {};
    std::string list;
    walkView(ctx, "prckasse", "KASSENR", [&](xbase::WorkArea& a) {
        if (a.value("branch_grp").asDouble() != group) return;
        const double number = a.value("kassenr").asDouble();
        if (number == leaveOut) return;
        char text[32];
        std::snprintf(text, sizeof text, "%02.0f", number);
        if (!list.empty()) list += ",";
        list += text;
    });
    return list;
}

}  // namespace portiva
