/*
 * Keeps the run's values in a vector beside a map from upper-case name to slot, and passes names
 * it does not hold to the session. A slot found by resolveName is cached in the name's binding and
 * reused while its stamp matches.
 */
#include "runner/report/report_context.h"

#include <cctype>

namespace portiva::report {

std::size_t ReportContext::declare(std::string_view name, xbase::Value initial) {
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Declaring a name again keeps its slot and the stamp, so cached bindings stay valid and read
    // the new value.
    if (auto it = slots_.find(key); it != slots_.end()) {
        values_[it->second] = std::move(initial);
        return it->second;
    }
    slots_.emplace(key, values_.size());
    values_.push_back(std::move(initial));
    // Bindings cached under the old stamp no longer match and are looked up again.
    ++stamp_;
    return values_.size() - 1;
}

// A plain name is a field of the current table before it is a variable, as everywhere in the
// expression engine; m.name is always the variable.
bool ReportContext::currentAreaHasField(const xbase::NameRef& name) {
    if (name.kind != xbase::NameRef::Kind::Plain) return false;
    xbase::WorkArea* area = session_.area(session_.currentNumber());
    return area && area->structure().find(name.name) != nullptr;
}

void ReportContext::resolveName(const xbase::NameRef& name, xbase::Value& out) {
    using Kind = xbase::NameRef::Kind;
    const bool ours = name.kind != Kind::Qualified || name.alias == "M";
    xbase::NameBinding& b = name.binding;
    if (ours && b.owner == this && b.stamp == stamp_) {
        out = values_[static_cast<std::size_t>(b.slot)];
        return;
    }
    // A binding the session owns skips both the field check and the map search.
    if (ours && b.owner != &session_ && !currentAreaHasField(name)) {
        if (auto it = slots_.find(name.name); it != slots_.end()) {
            b.owner = this;
            b.stamp = stamp_;
            b.slot = static_cast<std::int64_t>(it->second);
            out = values_[it->second];
            return;
        }
    }
    session_.resolveName(name, out);
}

}  // namespace portiva::report
