// Public header of the table engine.
//
// The evaluation context: everything an expression reaches outside itself.
//
// A parsed expression (`Expression`) knows only its own text. Names, work-area functions, the
// session settings that change evaluation, the clock and the function registry come from an
// `EvalContext` handed to each evaluation. The table layer implements it for a session's work
// areas; `SimpleContext` below serves tests and tools that have variables only.
//
// Contract for implementers:
// - `resolveName` writes the value of a name into `out` (assigning in place keeps the text
//   buffer, so a field read allocates nothing once the buffer is large enough).
//   Plain names: a field of the current work area, else a variable. `m.name`: a variable only.
//   `alias.name` / `alias->name`: a field of that work area (alias `M` means variables).
//   Unknown names throw `Error(err::kVariableNotFound)`, unknown aliases
//   `Error(err::kAliasNotFound)`.
// - `NameRef::binding` is a cache the context may fill on the first lookup and trust later
//   (for instance a field index), as long as `owner` and `stamp` still match. The evaluator
//   never reads it; a context must bump its stamp when what a name means may have changed,
//   and should start it from `freshStamp(this)`, so that a parsed expression that outlives
//   one context never trusts its binding in a new context built at the same address.
// - Work-area functions take an optional area: nullptr = the current area, otherwise the
//   value passed by the expression (a text alias or an area number).
// - `now()` is the local date-time of the clock, so tests can fix it.
// A context is used by one thread at a time; it borrows the registry it returns.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/expr/value.h"

namespace xbase {

class FunctionRegistry;

// Order and separator of dates shown and typed.
enum class DateFormat : std::uint8_t {
    American,  // mm/dd/yy
    Ansi,      // yy.mm.dd
    British,   // dd/mm/yy
    French,    // dd/mm/yy
    German,    // dd.mm.yy
    Italian,   // dd-mm-yy
    Japan,     // yy/mm/dd
    Taiwan,    // yy/mm/dd
    Usa,       // mm-dd-yy
    Mdy,       // mm/dd/yy
    Dmy,       // dd/mm/yy
    Ymd,       // yy/mm/dd
};

// The format of a name such as "GERMAN" or "dmy" (case-insensitive), if known.
std::optional<DateFormat> dateFormatFromName(std::string_view name);

// The session settings that change what an expression yields.
struct EvalSettings {
    bool exact = false;  // "=" on texts: false = a text equals every shorter text it begins with
    int decimals = 2;    // decimals of calculated numbers without a hint of their own
    DateFormat dateFormat = DateFormat::German;
    bool century = true;     // four-digit years in date texts
    char point = '.';        // decimal point in number texts
    char separator = ',';    // thousands separator in pictures
    int firstDayOfWeek = 2;  // 1 = Sunday ... 7 = Saturday, for DOW(d, 0) and WEEK(d, n, 0)
    // Week 1 of a year, for WEEK(d, 0): 1 = the week of 1 January, 2 = the first with four
    // days of the new year, 3 = the first whole week. Monday first and 2: ISO 8601 weeks.
    int firstWeek = 2;
};

// Opaque cache of a name lookup, owned by whichever context filled it.
struct NameBinding {
    const void* owner = nullptr;
    std::uint64_t stamp = 0;
    std::int64_t slot = -1;
    std::int64_t extra = -1;
};

// A name as written in an expression, normalised to upper case.
struct NameRef {
    enum class Kind : std::uint8_t {
        Plain,      // name: field of the current area, else variable
        Variable,   // m.name
        Qualified,  // alias.name or alias->name
    };
    Kind kind = Kind::Plain;
    std::string alias;  // Qualified only
    std::string name;
    mutable NameBinding binding;

    // "NAME", "M.NAME" or "ALIAS.NAME", for messages.
    std::string display() const;
};

// A starting value for stamps and revisions that differs between objects, even between two
// objects created one after the other at the same address.
std::uint64_t freshStamp(const void* owner) noexcept;

enum class AreaQuery : std::uint8_t { Deleted, RecNo, RecCount, Eof, Bof, Found };

class EvalContext {
  public:
    virtual ~EvalContext() = default;

    virtual void resolveName(const NameRef& name, Value& out) = 0;
    virtual const EvalSettings& settings() const = 0;
    virtual const FunctionRegistry& functions() const = 0;

    // DELETED() RECNO() RECCOUNT() EOF() BOF() FOUND(). Default: no table open anywhere, which
    // answers .F. and 0 as the platform does for an empty work area.
    virtual Value workAreaQuery(AreaQuery query, const Value* area);
    // SEEK(key [, area [, tag]]): true when found. Default: Error 52 (no table open).
    virtual bool seek(const Value& key, const Value* area, const Value* tag);
    // Local date-time now. Default: the system clock in local time.
    virtual Value now() const;
};

// Variables in a map, an optional current record of named fields, fixed settings and clock.
// Fields live in one vector so a bound name reads its field without a lookup.
class SimpleContext : public EvalContext {
  public:
    // Uses `registry` (borrowed); without one, a registry of the built-ins owned by this object.
    explicit SimpleContext(const FunctionRegistry* registry = nullptr);
    ~SimpleContext() override;

    void setVariable(std::string_view name, Value value);
    void removeVariable(std::string_view name);
    // Fields of the current record under `alias`; the first alias added is the current area.
    void setField(std::string_view alias, std::string_view name, Value value);
    void selectArea(std::string_view alias);
    // Sets the clock (date-time value); a null value restores the system clock.
    void setNow(Value dateTime) { fixedNow_ = std::move(dateTime); }

    EvalSettings& mutableSettings() { return settings_; }

    void resolveName(const NameRef& name, Value& out) override;
    const EvalSettings& settings() const override { return settings_; }
    const FunctionRegistry& functions() const override { return *registry_; }
    Value now() const override;

  private:
    struct Field {
        std::string alias;
        std::string name;
        Value value;
    };
    std::int64_t findField(std::string_view alias, std::string_view name) const;

    std::unique_ptr<FunctionRegistry> ownRegistry_;
    const FunctionRegistry* registry_;
    EvalSettings settings_;
    std::map<std::string, Value, std::less<>> variables_;
    std::vector<Field> fields_;
    std::string current_;
    std::uint64_t stamp_ = freshStamp(this);
    Value fixedNow_;
};

}  // namespace xbase
