/*
 * Gives `EvalContext` its defaults for a session without tables, and implements `SimpleContext`,
 * which answers names from a vector of fields and a map of variables. The setters upper-case names
 * before storing them, so lookups compare exactly. A name that resolved to a field remembers its
 * slot together with `stamp_`; changes to what names may mean raise `stamp_`, which sends the next
 * lookup down the full path again.
 */
#include "xbase/expr/eval_context.h"

#include <chrono>
#include <ctime>

#include "xbase/base/error.h"
#include "xbase/functions/functions.h"

namespace xbase {

namespace {

// Independent of the locale: bytes outside a-z, umlauts included, pass through unchanged.
std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

std::uint64_t freshStamp(const void* owner) noexcept {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::uint64_t x = static_cast<std::uint64_t>(ticks) ^
                      (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(owner)) << 17);
    // splitmix64, so that close inputs give far-apart stamps
    x += 0x9E3779B97F4A7C15ULL;
    // Each mixing step can be undone, so two different values of x never end in the same stamp.
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

std::optional<DateFormat> dateFormatFromName(std::string_view name) {
    static constexpr struct {
        const char* name;
        DateFormat format;
    } kNames[] = {
        {"AMERICAN", DateFormat::American}, {"ANSI", DateFormat::Ansi},
        {"BRITISH", DateFormat::British},   {"FRENCH", DateFormat::French},
        {"GERMAN", DateFormat::German},     {"ITALIAN", DateFormat::Italian},
        {"JAPAN", DateFormat::Japan},       {"TAIWAN", DateFormat::Taiwan},
        {"USA", DateFormat::Usa},           {"MDY", DateFormat::Mdy},
        {"DMY", DateFormat::Dmy},           {"YMD", DateFormat::Ymd},
    };
    const std::string upper = upperAscii(name);
    // Only whole names match: "german" finds its format, "GER" yields nullopt.
    for (const auto& entry : kNames) {
        if (upper == entry.name) return entry.format;
    }
    return std::nullopt;
}

std::string NameRef::display() const {
    switch (kind) {
        case Kind::Plain:
            return name;
        case Kind::Variable:
            return "M." + name;
        case Kind::Qualified:
            return alias + "." + name;
    }
    return name;
}

Value EvalContext::workAreaQuery(AreaQuery query, const Value* /*area*/) {
    if (query == AreaQuery::RecNo || query == AreaQuery::RecCount) return Value::numeric(0, 0);
    return Value::logical(false);
}

bool EvalContext::seek(const Value& /*key*/, const Value* /*area*/, const Value* /*tag*/) {
    throw Error(err::kNoTable, "Im Arbeitsbereich ist keine Tabelle geöffnet.");
}

Value EvalContext::now() const {
    using namespace std::chrono;
    const auto tp = system_clock::now();
    const std::time_t t = system_clock::to_time_t(tp);
    std::tm local{};
    localtime_r(&t, &local);
    // Taken from the same time point as the seconds, so both belong to one instant even when a
    // second is just ending.
    const auto ms = duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000;
    const std::int64_t day =
        julianDayFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // Example: 13:05:07.250 gives ((13 * 60 + 5) * 60 + 7) * 1000 + 250 = 47107250.
    const std::int64_t msOfDay =
        ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000LL + ms;
    return Value::dateTime(day * kMsPerDay + msOfDay);
}

SimpleContext::SimpleContext(const FunctionRegistry* registry) : registry_(registry) {
    if (!registry_) {
        ownRegistry_ = makeBuiltinRegistry();
        registry_ = ownRegistry_.get();
    }
}

// Defined here because deleting `ownRegistry_` needs the complete `FunctionRegistry`, which the
// header only declares.
SimpleContext::~SimpleContext() = default;

void SimpleContext::setVariable(std::string_view name, Value value) {
    auto key = upperAscii(name);
    auto it = variables_.find(key);
    if (it == variables_.end()) {
        variables_.emplace(std::move(key), std::move(value));
        ++stamp_;  // a plain name may now mean this variable
    } else {
        it->second = std::move(value);
    }
}

void SimpleContext::removeVariable(std::string_view name) {
    variables_.erase(upperAscii(name));
    ++stamp_;
}

void SimpleContext::setField(std::string_view alias, std::string_view name, Value value) {
    const std::string a = upperAscii(alias);
    const std::string n = upperAscii(name);
    if (current_.empty()) current_ = a;
    const std::int64_t at = findField(a, n);
    // An existing field keeps its slot, so names already bound to it stay valid and read the new
    // value.
    if (at >= 0) {
        fields_[static_cast<std::size_t>(at)].value = std::move(value);
        return;
    }
    fields_.push_back(Field{a, n, std::move(value)});
    ++stamp_;
}

void SimpleContext::selectArea(std::string_view alias) {
    current_ = upperAscii(alias);
    // Plain names may be bound to slots of the former area; without a new stamp they would go on
    // reading its fields.
    ++stamp_;
}

std::int64_t SimpleContext::findField(std::string_view alias, std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].alias == alias && fields_[i].name == name) return static_cast<int64_t>(i);
    }
    return -1;
}

void SimpleContext::resolveName(const NameRef& ref, Value& out) {
    NameBinding& b = ref.binding;
    // The fast path needs no text comparison. The slot cannot be out of range, as fields are never
    // removed from the vector.
    if (b.owner == this && b.stamp == stamp_ && b.slot >= 0) {
        out = fields_[static_cast<std::size_t>(b.slot)].value;
        return;
    }
    // `M` as an alias always means variables, so a field stored under an area named M is not
    // reachable as M.name.
    const bool variableOnly = ref.kind == NameRef::Kind::Variable ||
                              (ref.kind == NameRef::Kind::Qualified && ref.alias == "M");
    if (!variableOnly) {
        const std::string& alias = ref.kind == NameRef::Kind::Qualified ? ref.alias : current_;
        const std::int64_t at = findField(alias, ref.name);
        if (at >= 0) {
            // Only fields are bound; a name that ends at a variable is searched in the map on
            // every evaluation.
            b = NameBinding{this, stamp_, at, -1};
            out = fields_[static_cast<std::size_t>(at)].value;
            return;
        }
        // A qualified name never falls back to a variable. The scan only picks the error: an alias
        // without a single field counts as unknown, otherwise the field is what is missing.
        if (ref.kind == NameRef::Kind::Qualified) {
            bool aliasKnown = false;
            for (const Field& f : fields_)
                aliasKnown = aliasKnown || f.alias == ref.alias;
            if (!aliasKnown)
                throw Error(err::kAliasNotFound,
                            "Alias '" + messageText(ref.alias) + "' nicht gefunden.");
            throw Error(err::kVariableNotFound,
                        "Variable '" + messageText(ref.display()) + "' nicht gefunden.");
        }
    }
    // Reached by variable names and by plain names without a field in the current area, so a field
    // hides a variable of the same name.
    auto it = variables_.find(ref.name);
    if (it == variables_.end()) {
        throw Error(err::kVariableNotFound,
                    "Variable '" + messageText(ref.display()) + "' nicht gefunden.");
    }
    out = it->second;
}

Value SimpleContext::now() const {
    if (fixedNow_.isNull()) return EvalContext::now();
    return fixedNow_;
}

}  // namespace xbase
