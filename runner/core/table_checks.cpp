/*
 * Answers questions about tables that are already open and closes them on request. The functions
 * that take one alias resolve it through areaOf() and answer false when no area comes back.
 * AnyChanges() then walks the fields of the current record and compares each with a memory
 * variable through sameValue().
 */
#include "runner/core/table_checks.h"

#include "runner/util/byte_text.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/base/error.h"

namespace portiva {
namespace {

// An alias of blanks counts as empty. The result is null when no table is open there, so callers
// must test it.
xbase::WorkArea* areaOf(xbase::Session& session, std::string_view alias) {
    return trimView(alias).empty() ? session.area(session.currentNumber())
                                   : session.area(trimView(alias));
}

// "12" equals "12  ", and numbers compare by value, whatever decimals they are shown with.
bool sameValue(const xbase::Value& a, const xbase::Value& b) {
    if (a.isCharacter() && b.isCharacter()) return rtrim(a.text()) == rtrim(b.text());
    if (a.isNumber() && b.isNumber()) return a.asDouble() == b.asDouble();
    return a == b;
}

}  // namespace

bool CheckField(xbase::Session& session, std::string_view field, std::string_view alias,
                std::string_view type) {
    xbase::WorkArea* area = areaOf(session, alias);
    if (!area) return false;
    const xbase::Field* f = area->structure().find(trimView(field));
    if (!f) return false;
    const std::string_view t = trimView(type);
    // Only the first letter counts, so "Char" matches a field of type C.
    return t.empty() || upperChar(t.front()) == upperChar(f->type);
}

bool CheckIndex(xbase::Session& session, std::string_view tag, std::string_view alias) {
    xbase::WorkArea* area = areaOf(session, alias);
    if (!area) return false;
    // The structural index the work area opened with its table; none → no tag.
    xbase::CdxIndex* index = area->indexes().index();
    if (!index) return false;
    const auto& tags = index->tags();
    for (std::size_t i = 0; i < tags.size() && i < 99; ++i) {
        if (equalsNoCase(tags[i]->name(), trimView(tag))) return true;
    }
    return false;
}

void UnUse(xbase::Session& session, std::span<const std::string> aliases) {
    for (const std::string& alias : aliases) {
        // An alias listed twice is simply no longer open the second time.
        if (!trimView(alias).empty() && session.area(trimView(alias))) {
            session.close(trimView(alias));
        }
    }
}

bool AnyChanges(xbase::Session& session, std::string_view alias) {
    xbase::WorkArea* area = areaOf(session, alias);
    if (!area) return false;
    for (const xbase::Field* f : area->structure().userFields()) {
        // Skipped before the lookup, so a memo needs no variable.
        if (f->isMemo()) continue;
        const xbase::Value* copy = session.variable(f->name);
        if (!copy) {
            throw xbase::Error(xbase::err::kVariableNotFound,
                               "Variable '" + f->name + "' wurde nicht gefunden.");
        }
        // The first difference ends the search, so a variable missing for a later field raises no
        // error.
        if (!sameValue(area->value(f->name), *copy)) return true;
    }
    return false;
}

}  // namespace portiva
