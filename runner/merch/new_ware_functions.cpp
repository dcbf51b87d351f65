// The booking object and its procedures in the expression registry.
//
// Expressions reach a booking object through one function, `cNewWare`, and a number:
//   cNewWare()                          creates an object; its number (1, 2, … per context)
//   cNewWare(n, "qnty")                 reads a property (case does not matter)
//   cNewWare(n, "multifil", .F.)        sets a property, answers the value set
//   cNewWare(n, "Set_Data", args…)      calls a method with its arguments
//   cNewWare(n, "Set_Ident", args…)     (also "New_Ident", "MakeIdLst")
//   cNewWare(n, "Release")              ends the object (the tables it opened are closed)
// A property set with a value of another kind, an unknown name or number is error 11.
// The objects live in the registration until released or until the context goes; when the
// context goes its session has closed every table already, so they close nothing then.
#include <strings.h>

#include <map>
#include <memory>
#include <variant>

#include "runner/core/runner_context.h"
#include "runner/merch/function_args.h"
#include "runner/merch/new_ware.h"

namespace portiva {
namespace {

using xbase::Args;
using xbase::EvalContext;
using xbase::Value;
using namespace function_args;

using Member = std::variant<std::string cNewWare::*, double cNewWare::*, bool cNewWare::*,
                            JulianDay cNewWare::*, Number cNewWare::*, std::uint32_t cNewWare::*>;

// Ties a name used in expressions to a pointer to the member. The pointer's type, kept in the
// variant, later decides which kind of value is read or accepted.
struct Property {
    const char* name;
    Member member;
};

// The names expressions can reach. A property added to the class stays unknown to `cNewWare(n, …)`
// until it has a row here; the order of rows matters only if two names were equal, as the first
// match wins.
const Property kProperties[] = {
    {"lieferant", &cNewWare::lieferant},
    {"warengr", &cNewWare::warengr},
    {"kollektion", &cNewWare::kollektion},
    {"farbe", &cNewWare::farbe},
    {"artikelnr", &cNewWare::artikelnr},
    {"artikelbez", &cNewWare::artikelbez},
    {"artean", &cNewWare::artean},
    {"warentyp", &cNewWare::warentyp},
    {"nosware", &cNewWare::nosware},
    {"filiale", &cNewWare::filiale},
    {"eingang", &cNewWare::eingang},
    {"lsnum", &cNewWare::lsnum},
    {"lsdat", &cNewWare::lsdat},
    {"lsquelle", &cNewWare::lsquelle},
    {"ordnum", &cNewWare::ordnum},
    {"transnum", &cNewWare::transnum},
    {"kassenr", &cNewWare::kassenr},
    {"cform", &cNewWare::cform},
    {"cmaterial", &cNewWare::cmaterial},
    {"corigin", &cNewWare::corigin},
    {"cliefarbe", &cNewWare::cliefarbe},
    {"cbtewar", &cNewWare::cbtewar},
    {"cdtbwar", &cNewWare::cdtbwar},
    {"multilie", &cNewWare::multilie},
    {"multifil", &cNewWare::multifil},
    {"makelist", &cNewWare::makelist},
    {"multilab", &cNewWare::multilab},
    {"checklevel", &cNewWare::checklevel},
    {"idtranslate", &cNewWare::idtranslate},
    {"curcode", &cNewWare::curcode},
    {"firstid", &cNewWare::firstid},
    {"lastid", &cNewWare::lastid},
    {"qnty", &cNewWare::qnty},
    {"cost", &cNewWare::cost},
    {"lsrefnum", &cNewWare::lsrefnum},
    {"art_rec", &cNewWare::art_rec},
    {"ls_rec", &cNewWare::ls_rec},
    {"identnr", &cNewWare::identnr},
    {"errtxt", &cNewWare::errtxt},
};

// Declared as not returning, so callers may go on as if their check had passed and `propertyNamed`
// needs no result after its loop.
[[noreturn]] void refuse(const std::string& what) {
    throw xbase::Error(xbase::err::kInvalidArgument, "cNewWare: " + what);
}

const Property& propertyNamed(const std::string& name) {
    for (const Property& p : kProperties)
        if (::strcasecmp(p.name, name.c_str()) == 0) return p;
    refuse("unbekannte Eigenschaft " + name);
}

// Turns a member into an expression value; the branch is chosen at compile time from the member's
// type. Types not named in a branch, the record and identifier numbers, fall to the last one and
// are answered without decimals.
Value read(const cNewWare& w, const Member& m) {
    return std::visit(
        [&](auto member) -> Value {
            using T = std::remove_cvref_t<decltype(w.*member)>;
            if constexpr (std::is_same_v<T, std::string>)
                return Value::character(w.*member);
            else if constexpr (std::is_same_v<T, bool>)
                return Value::logical(w.*member);
            else if constexpr (std::is_same_v<T, JulianDay>)
                return Value::date(w.*member);
            else if constexpr (std::is_same_v<T, double>)
                return Value::numeric(w.*member, -1);
            else
                return Value::numeric(static_cast<double>(w.*member), 0);
        },
        m);
}

// The kind of value is checked before the assignment, so a refused value leaves the property as it
// was. No conversion between kinds takes place: the text "1" is refused for a number and the
// number 1 for a logical property.
void write(cNewWare& w, const Member& m, const Value& v) {
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(w.*member)>;
            if constexpr (std::is_same_v<T, std::string>) {
                if (!v.isCharacter()) refuse("Text erwartet");
                w.*member = v.text();
            } else if constexpr (std::is_same_v<T, bool>) {
                if (!v.isLogical()) refuse("logischer Wert erwartet");
                w.*member = v.logical();
            } else if constexpr (std::is_same_v<T, JulianDay>) {
                if (v.type() != xbase::ValueType::Date) refuse("Datum erwartet");
                w.*member = v.julianDay();
            } else {
                if (!v.isNumber()) refuse("Zahl erwartet");
                // Converts to the member's own type, so a fraction is lost where that type is
                // whole: 12.7 written to `art_rec` is stored as 12, and the read that follows
                // answers 12.
                w.*member = static_cast<T>(v.asDouble());
            }
        },
        m);
}

// Set_Data's 15 arguments from position `first`, each of another kind as its empty value.
WareData wareOf(const Args& a, std::size_t first) {
    WareData d;
    // The targets stand in argument order; with `first` at 2 they take positions 2 to 8, `nosware`
    // follows at 9 and `artean` ends at 16. A new text argument in this row would shift the fixed
    // offsets below.
    std::string* texts[] = {&d.lieferant, &d.warengr,    &d.kollektion, &d.farbe,
                            &d.artikelnr, &d.artikelbez, &d.warentyp};
    for (std::size_t i = 0; i < 7; ++i)
        *texts[i] = textOr(a, first + i);
    d.nosware = flagArg(a, first + 7);
    d.filiale = textOr(a, first + 8);
    d.eingang = dateArg(a, first + 9).value_or(kEmptyDate);
    d.lsnum = textOr(a, first + 10);
    d.lsdat = dateArg(a, first + 11).value_or(kEmptyDate);
    d.lsquelle = textOr(a, first + 12);
    d.ordnum = numberArg(a, first + 13).value_or(0);
    d.artean = textOr(a, first + 14);
    return d;
}

// Reads the arguments of `Set_Ident` in their order. The object is passed in because its `curcode`
// decides whether the foreign amount counts, so the currency has to be set before the booking is
// called.
IdentBooking bookingOf(const Args& a, std::size_t first, const cNewWare& w) {
    IdentBooking b;
    b.identnr = textOr(a, first);
    b.quantity = numberArg(a, first + 1).value_or(0);
    b.size = textOr(a, first + 2);
    b.ekpreis = numberArg(a, first + 3).value_or(0);
    b.vkpreis = numberArg(a, first + 4).value_or(0);
    b.redvkpreis = numberArg(a, first + 5).value_or(0);
    b.vergleich = numberArg(a, first + 6).value_or(0);
    b.ean = textOr(a, first + 7);
    // Without a currency of the delivery a foreign amount counts as 0.
    b.foreignAmount = w.curcode.empty() ? 0 : numberArg(a, first + 8).value_or(0);
    return b;
}

// Owns the booking objects of one context and finds them by number. `call` tells apart creating,
// calling a method and using a property.
class Objects {
  public:
    explicit Objects(RunnerContext& ctx) : ctx_(ctx) {}
    ~Objects() {
        for (auto& [n, w] : objects_)
            w->keepTables();  // the session is gone already
    }
    Objects(const Objects&) = delete;
    Objects& operator=(const Objects&) = delete;

    Value call(const Args& a) {
        if (a.empty()) {
            // The counter only rises, so the number of a released object is not given out again
            // and an old number fails instead of reaching a newer object.
            objects_.emplace(++last_, std::make_unique<cNewWare>(ctx_));
            return Value::numeric(static_cast<double>(last_), 0);
        }
        const auto n = numberArg(a, 0);
        const auto* name = textArg(a, 1);
        // A call with arguments needs both a number and a text name; a number alone is refused
        // too.
        if (!n || !name) refuse("Nummer und Name erwartet");
        const int number = static_cast<int>(function_args::boundedWhole(*n, 0, 1 << 30));
        const auto it = objects_.find(number);
        if (it == objects_.end()) refuse("kein Objekt " + std::to_string(number));
        cNewWare& w = *it->second;
        const auto is = [&](const char* m) { return ::strcasecmp(name->c_str(), m) == 0; };
        // What remains after number and name. The check above has found a name at position 1, so
        // at least two arguments exist and the subtraction cannot wrap.
        const std::size_t args = a.size() - 2;
        if (is("Set_Data")) {
            // `artean`, the fifteenth argument, may be left out, so 14 are enough. With fewer,
            // only `errtxt` changes and the goods data of the last call stay.
            if (args < 14) {
                w.errtxt = "Set_Data Parameter Error";
                return Value::logical(false);
            }
            return Value::logical(w.Set_Data(wareOf(a, 2)));
        }
        if (is("Set_Ident")) {
            // The EAN and the foreign amount may be missing. Unlike the check for `Set_Data`, this
            // one also clears `identnr`, so no identifier of an earlier booking can be taken for
            // the result.
            if (args < 7) return Value::logical(w.parameterError("Set_Ident Parameter Error"));
            return Value::logical(w.Set_Ident(bookingOf(a, 2, w)));
        }
        if (is("New_Ident")) return text(w.New_Ident());
        if (is("MakeIdLst")) {
            w.MakeIdLst();
            return Value::logical(true);
        }
        if (is("Release")) {
            // Destroys the object that `w` refers to, so nothing after this line may use `w`.
            objects_.erase(it);
            return Value::logical(true);
        }
        // Reached when no method name fitted; a property named like a method could not be reached.
        // One further argument sets the property before it is read, and arguments after that are
        // ignored.
        const Property& p = propertyNamed(*name);
        if (args >= 1) write(w, p.member, a[2]);
        return read(w, p.member);
    }

  private:
    RunnerContext& ctx_;
    std::map<int, std::unique_ptr<cNewWare>> objects_;
    int last_ = 0;
};

}  // namespace

// `ctx` is captured by reference, so the context has to outlive the registered functions.
void registerNewWareFunctions(xbase::FunctionRegistry& r, RunnerContext& ctx) {
    // Shared ownership lets the registered function be copied while its copies go on using the
    // same objects and the same counter.
    auto objects = std::make_shared<Objects>(ctx);
    // The longest call, `Set_Data` with its 15 arguments plus number and name, needs 17, which
    // lies within the limit of 19.
    r.add("cNewWare", 0, 19, [objects](const Args& a, EvalContext&) { return objects->call(a); });
    r.add("DoLsEntry", 6, 8, [&ctx](const Args& a, EvalContext&) {
        // A null pointer tells `DoLsEntry` that no currency was passed, which is different from an
        // empty text; the foreign amount is likewise passed on as absent, not as 0.
        const auto* curcode = textArg(a, 6);
        const double refnum =
            DoLsEntry(ctx, textOr(a, 0), textOr(a, 1), textOr(a, 2), textOr(a, 3),
                      requiredNumber(a, 4), requiredNumber(a, 5), curcode, numberArg(a, 7));
        return Value::numeric(refnum, 0);
    });
    r.add("StoreArtik", 6, 6, [&ctx](const Args& a, EvalContext&) {
        return Value::logical(StoreArtik(ctx, textOr(a, 0), textOr(a, 1), textOr(a, 2),
                                         textOr(a, 3), textOr(a, 4), flagArg(a, 5)));
    });
    r.add("FndLiefSch", 1, 2, [&ctx](const Args& a, EvalContext&) {
        // Without a date the empty date is passed, the same value as the function's own default.
        return Value::logical(FndLiefSch(ctx, textOr(a, 0), dateArg(a, 1).value_or(kEmptyDate)));
    });
}

}  // namespace portiva
