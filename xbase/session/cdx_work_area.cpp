/*
 * Keeps the structural index and the current tag order of a table in step with the navigation of
 * its work area. The area is handed a pointer to a CdxOrder that lives here, so a change of order
 * unplugs the old one before it is destroyed and plugs in its successor afterwards. A seek plugs
 * in its order for the length of the call and then puts the current one back, also when it throws.
 */
#include "xbase/session/cdx_work_area.h"

#include "xbase/base/error.h"
#include "xbase/session/work_area.h"

namespace xbase {

CdxWorkAreaIndex::CdxWorkAreaIndex(WorkArea& area, FileSystem& fs,
                                   const FunctionRegistry& functions)
    : area_(area), fs_(fs), functions_(functions) {
    try {
        index_ = CdxIndex::openStructural(fs, area.table(), functions);
    } catch (const Error& e) {
        if (e.number() != err::kStructuralIndexMissing || area.table().access() != Access::ReadOnly)
            throw;
        warning_ = std::string(e.what()) + " (ohne Index gelesen)";
    }
}

CdxWorkAreaIndex::~CdxWorkAreaIndex() {
    // order_ is destroyed after this body, so the area must let go of it first.
    area_.setOrder(nullptr);
}

std::string CdxWorkAreaIndex::orderName() const {
    return order_ ? order_->tag().name() : std::string();
}

void CdxWorkAreaIndex::setOrder(std::string_view tag) {
    if (tag.empty()) {
        area_.setOrder(nullptr);
        order_.reset();
        return;
    }
    if (!index_) throw Error(err::kNoOrder, "Tabelle hat keinen Index: " + area_.alias());
    // Looked up before anything changes: an unknown tag throws with the old order still in place.
    CdxTag& t = index_->requireTag(tag);
    area_.setOrder(nullptr);
    order_.emplace(*index_, t);
    area_.setOrder(&*order_);
}

bool CdxWorkAreaIndex::seek(const Value& key, bool exact, bool near, std::string_view tag) {
    std::optional<CdxOrder> temporary;
    CdxOrder* order = this->order();
    if (!tag.empty()) {
        if (!index_) throw Error(err::kNoOrder, "Tabelle hat keinen Index: " + area_.alias());
        temporary.emplace(*index_, index_->requireTag(tag));
        order = &*temporary;
    }
    if (!order) throw Error(err::kNoOrder, "Keine Indexreihenfolge gesetzt: " + area_.alias());
    area_.setOrder(order);
    bool found = false;
    try {
        const CdxOrder::SeekResult r = order->seek(key, exact);
        // The first visible record from the hit on; it must still carry a matching key.
        if (r.recno != 0 && area_.seekFrom(r.recno)) found = order->currentMatchesSeek();
        // A near seek keeps the record seekFrom reached; without a match otherwise, 0 sends the
        // area to the end of file.
        if (!found && (!near || r.recno == 0)) area_.seekFrom(0);
    } catch (...) {
        area_.setOrder(order_ ? &*order_ : nullptr);
        throw;
    }
    // The temporary order dies on return, so the area must not keep pointing to it.
    area_.setOrder(order_ ? &*order_ : nullptr);
    area_.setFound(found);
    return found;
}

CdxTag& CdxWorkAreaIndex::createTag(const CdxTagSpec& wanted) {
    if (!index_) index_ = CdxIndex::openOrCreate(fs_, area_.table(), functions_);
    return index_->createTag(wanted);
}

void CdxWorkAreaIndex::deleteTag(std::string_view tag) {
    if (!index_) throw Error(err::kTagNotFound, "Tag nicht gefunden: " + messageText(tag));
    // Comparing the name of the found tag lets "name" match NAME. The order refers to the tag and
    // has to go first.
    if (order_ && order_->tag().name() == index_->requireTag(tag).name()) setOrder({});
    index_->deleteTag(tag);
}

void CdxWorkAreaIndex::reindex() {
    if (!index_) return;
    // Copied because setOrder({}) destroys the order. If the rebuild throws, the area stays in
    // record order.
    const std::string current = orderName();
    setOrder({});
    index_->reindex();
    if (!current.empty()) setOrder(current);
}

}  // namespace xbase
