/*
 * Keeps the open work areas in numbered slots and answers what names, area numbers and aliases in
 * an expression mean. use fills a slot and makes it current; resolveName then looks for a field
 * through resolveField and falls back to the variables. Found fields are cached in the name itself
 * and stay valid only while stamp_ is unchanged, so code that opens or closes an area has to raise
 * it. Views of one file are recognised by their canonical path, through which use and close pass
 * exclusive access between them.
 */
#include "xbase/session/session.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "xbase/base/error.h"
#include "xbase/file/path_util.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/database.h"

namespace xbase {
namespace {

// A table of a database container learns its long field names from the container named by
// its backlink (relative to the table's folder, Windows separators allowed).
void applyLongNames(FileSystem& fs, Table& table, const LockSettings& locks) {
    // A relative link is joined to the table's folder: "lager.dbc" in a table at "/d/t.dbf" leads
    // to "/d/lager.dbc". The container is open only inside the try block; the table keeps the
    // names, not the container.
    std::string link = table.structure().backlink;
    if (link.empty()) return;
    for (char& c : link)
        if (c == '\\') c = '/';
    const std::string dbc = link.front() == '/' ? link : pathFolder(table.path()) + link;
    try {
        auto db = Database::open(fs, dbc, Access::ReadOnly, locks);
        table.setLongNames(db->longFieldNames(table.path()));
    } catch (const Error&) {
        // Without its container (missing, locked, damaged) the table still opens with its
        // short names; a tag that needs a long name is then refused, naming that name.
    }
}

// Work areas are numbered 1 to 32767; 0 is the current one.
constexpr double kMaxAreaNumber = 32767;

// A number from an expression for a message, whatever it holds.
std::string formatNumberText(double n) {
    // The longest result, a sign, 15 digits, a point and an exponent such as e+308, takes 22
    // characters and fits. NaN and infinity are printed as words.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", n);
    return buf;
}

// Resolves symbolic links and relative parts, so that two spellings of one file compare equal.
// When that fails the path is used as given.
std::string canonical(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

}  // namespace

Session::Session(std::unique_ptr<FileSystem> fs, const FunctionRegistry* functions)
    : fs_(fs ? std::move(fs) : std::make_unique<PosixFileSystem>()), functions_(functions) {
    if (!functions_) {
        ownFunctions_ = makeBuiltinRegistry();
        functions_ = ownFunctions_.get();
    }
}

// Defined here because deleting database_ needs the complete Database type. The areas and the
// container are declared after settings_ and so are destroyed before it, as the tables refer to it
// for their locks.
Session::~Session() = default;

WorkArea& Session::use(const std::string& path, std::string alias, Access access) {
    if (alias.empty()) alias = baseAlias(path);
    alias = upperAscii(alias);
    // M is kept free because resolveName sends the qualifier M to the variables, where a table of
    // that name could not be reached.
    if (alias == "M" || (alias.size() == 1 && alias[0] >= 'A' && alias[0] <= 'J'))
        throw Error(err::kAliasInUse, "Alias ist reserviert: " + messageText(alias));
    if (area(alias))
        throw Error(err::kAliasInUse, "Alias ist bereits vergeben: " + messageText(alias));
    const auto found = fs_->findNoCase(path);
    if (!found) throw Error(err::kFileNotFound, "Datei existiert nicht: " + path);
    const std::string canon = canonical(*found);
    bool heldExclusive = false;
    for (const auto& a : areas_) {
        if (!a || a->canonicalPath() != canon) continue;
        if (a->table().access() == Access::Exclusive) heldExclusive = true;
        a->table().setOtherViews(true);
    }
    // A second view cannot open shared against the exclusive hold of the first, so it joins that
    // hold; read-only access stays as asked.
    if (heldExclusive && access == Access::Shared) access = Access::Exclusive;
    const LockSettings& locks = settings_;
    auto table = Table::open(*fs_, *found, access, locks, heldExclusive);
    applyLongNames(*fs_, *table, settings_);
    // Gaps left by close are filled first: with areas 1 and 3 open, the new table gets slot 1 and
    // so number 2.
    std::size_t slot = 0;
    while (slot < areas_.size() && areas_[slot])
        ++slot;
    if (slot == areas_.size()) areas_.emplace_back();
    const int number = static_cast<int>(slot) + 1;
    areas_[slot] = std::make_unique<WorkArea>(*this, number, alias, std::move(table), canon);
    current_ = number;
    ++stamp_;
    return *areas_[slot];
}

WorkArea* Session::area(std::string_view alias) {
    for (const auto& a : areas_)
        if (a && equalsNoCase(a->alias(), alias)) return a.get();
    return nullptr;
}

// An unused number and a slot emptied by close both give nullptr.
WorkArea* Session::area(int number) {
    if (number < 1 || number > static_cast<int>(areas_.size())) return nullptr;
    return areas_[static_cast<std::size_t>(number - 1)].get();
}

WorkArea& Session::current() {
    WorkArea* a = area(current_);
    if (!a) throw Error(err::kNoTable, "Im Arbeitsbereich ist keine Tabelle geöffnet.");
    return *a;
}

void Session::select(std::string_view alias) {
    WorkArea* a = area(alias);
    if (!a) throw Error(err::kAliasNotFound, "Alias nicht gefunden: " + messageText(alias));
    current_ = a->number();
}

// An area without a table may be selected; current() raises the error once a table is needed.
void Session::select(int number) {
    if (number < 1) throw Error(err::kAliasNotFound, "Arbeitsbereich ungültig");
    current_ = number;
}

void Session::close(std::string_view alias) {
    WorkArea* a = area(alias);
    if (!a) return;
    // Copied because the reset destroys the area that holds the path. current_ is left alone, so
    // closing the current area leaves it selected without a table.
    const std::string canon = a->canonicalPath();
    areas_[static_cast<std::size_t>(a->number() - 1)].reset();
    ++stamp_;
    // Another view that shared the closed view's exclusive claim holds it from now on; a view
    // left alone knows that no other view of this process writes its file any more.
    std::vector<WorkArea*> views;
    for (const auto& other : areas_)
        if (other && other->canonicalPath() == canon) views.push_back(other.get());
    for (WorkArea* v : views)
        if (v->table().claimExclusive()) break;
    if (views.size() == 1) views[0]->table().setOtherViews(false);
}

void Session::closeAll() {
    areas_.clear();
    current_ = 1;
    ++stamp_;
}

void Session::setVariable(std::string_view name, Value v) {
    const std::string key = upperAscii(name);
    auto it = variables_.find(key);
    if (it == variables_.end())
        variables_.emplace(key, std::move(v));
    else
        it->second = std::move(v);
}

// The pointer refers to the stored value: adding other variables leaves it valid, setting the same
// name changes what it shows.
const Value* Session::variable(std::string_view name) const {
    auto it = variables_.find(upperAscii(name));
    return it == variables_.end() ? nullptr : &it->second;
}

Database& Session::createDatabase(const std::string& path) {
    // The assignment runs after the new container is complete, so an error leaves the former one
    // current. On success the former one is destroyed and references to it end.
    database_ = Database::create(*fs_, path, settings_);
    return *database_;
}

Database& Session::openDatabase(const std::string& path) {
    database_ = Database::open(*fs_, path, Access::Shared, settings_);
    return *database_;
}

void Session::closeDatabase() {
    database_.reset();
}

bool Session::resolveField(const NameRef& name, Value& out) {
    NameBinding& b = name.binding;
    const bool plain = name.kind == NameRef::Kind::Plain;
    // A cached field counts for this session and this stamp only. A plain name must also have been
    // bound in the current area, which is why select and swapCurrent can change current_ without
    // raising stamp_; a qualified name does not depend on it.
    if (b.owner == this && b.stamp == stamp_ && (!plain || b.slot == current_) && b.extra >= 0) {
        areas_[static_cast<std::size_t>(b.slot - 1)]->value(static_cast<int>(b.extra), out);
        return true;
    }
    WorkArea* a = plain ? area(current_) : area(name.alias);
    if (!a) {
        // Without a table in the current area a plain name may still be a variable, whereas an
        // unknown alias has no second meaning.
        if (plain) return false;
        throw Error(err::kAliasNotFound, "Alias nicht gefunden: " + messageText(name.alias));
    }
    const int index = a->structure().indexOf(name.name);
    if (index < 0) return false;
    b = {this, stamp_, a->number(), index};
    a->value(index, out);
    return true;
}

void Session::resolveName(const NameRef& name, Value& out) {
    const bool variableOnly = name.kind == NameRef::Kind::Variable ||
                              (name.kind == NameRef::Kind::Qualified && name.alias == "M");
    if (!variableOnly && resolveField(name, out)) return;
    // A plain name reaches this point when no field matched. A qualified one such as first.x does
    // not fall back to a variable x.
    if (name.kind != NameRef::Kind::Qualified || variableOnly) {
        if (const Value* v = variable(name.name)) {
            out = *v;
            return;
        }
    }
    throw Error(err::kVariableNotFound, "Variable nicht gefunden: " + messageText(name.display()));
}

WorkArea* Session::areaFor(const Value* areaValue) {
    if (!areaValue) return area(current_);
    if (areaValue->isCharacter()) {
        std::string alias(areaValue->text());
        while (!alias.empty() && alias.back() == ' ')
            alias.pop_back();
        WorkArea* a = area(alias);
        if (!a) throw Error(err::kAliasNotFound, "Alias nicht gefunden: " + messageText(alias));
        return a;
    }
    if (areaValue->isNumber()) {
        // Fractions are cut before the check, so 1.9 means area 1. The condition is written as a
        // negated range because NaN fails both comparisons and is refused before the conversion to
        // int.
        const double n = std::trunc(areaValue->asDouble());
        if (!(n >= 0 && n <= kMaxAreaNumber))
            throw Error(err::kInvalidAreaNumber,
                        "Ungültige Nummer eines Arbeitsbereichs: " + formatNumberText(n));
        return n == 0 ? area(current_) : area(static_cast<int>(n));
    }
    throw Error(err::kTypeMismatch, "Arbeitsbereich: falscher Datentyp");
}

Value Session::workAreaQuery(AreaQuery query, const Value* areaValue) {
    WorkArea* a = areaFor(areaValue);
    if (!a) return EvalContext::workAreaQuery(query, nullptr);
    switch (query) {
        case AreaQuery::Deleted:
            return Value::logical(a->deleted());
        case AreaQuery::RecNo:
            return Value::numeric(a->recno(), 0);
        case AreaQuery::RecCount:
            return Value::numeric(a->recCount(), 0);
        case AreaQuery::Eof:
            return Value::logical(a->eof());
        case AreaQuery::Bof:
            return Value::logical(a->bof());
        case AreaQuery::Found:
            return Value::logical(a->found());
    }
    return Value::logical(false);
}

bool Session::seek(const Value& key, const Value* areaValue, const Value* tag) {
    WorkArea* a = areaFor(areaValue);
    if (!a) throw Error(err::kNoTable, "Im Arbeitsbereich ist keine Tabelle geöffnet.");
    std::string name;
    if (tag && tag->isCharacter()) {
        name = tag->text();
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
    } else if (tag && tag->isNumber()) {
        CdxIndex* index = a->indexes().index();
        const double n = tag->asDouble();
        // The upper limit admits fractions of the last number: with 3 tags 3.9 still selects the
        // third, 4 is refused. NaN fails the range as well.
        if (!index || !(n >= 1 && n < double(index->tags().size()) + 1))
            throw Error(err::kTagNotFound, "Tag nicht gefunden: " + formatNumberText(n));
        name = index->tags()[std::size_t(n) - 1]->name();
    }
    // An empty name, left when no tag or a tag of another type is given, means the area's current
    // order.
    return a->indexes().seek(key, settings_.eval.exact, settings_.nearSeek, name);
}

}  // namespace xbase
