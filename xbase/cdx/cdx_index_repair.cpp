// Repair of a key update that a killed writer left half done (the mark in cdx_file.h).
#include "xbase/base/error.h"
#include "xbase/cdx/cdx_index.h"

namespace xbase {

// Runs under the update lock, which every writer of keys holds from before its record is
// written until its keys are stored: the record is as that writer left it (or as a later
// change of its fields without a key change made it), and the table's count is final.
void CdxIndex::repairInterruptedUpdate(std::uint32_t recno) {
    if (!refused_.empty()) return;  // nothing is written until reindex rebuilds it all
    std::string record;
    const bool exists = recno <= table_.recordCount(true) && table_.readRecord(recno, record);
    for (auto& t : tags_)
        if (t->unusable().empty()) repairTag(*t, recno, exists ? &record : nullptr);
}

void CdxIndex::repairTag(CdxTag& tag, std::uint32_t recno, const std::string* record) {
    std::vector<CdxEntry> entries;
    try {
        entries = tag.tree().verify();
    } catch (const Error&) {
        // The writer died inside a split or a merge: the tag is built anew from the table.
        try {
            tag.tree().freeAll();
        } catch (const Error&) {
            // Pages of a broken structure that cannot be walked stay unused in the file.
        }
        tag.tree().build(collect(tag));
        return;
    }
    for (const CdxEntry& e : entries)
        if (e.recno == recno) tag.tree().remove(e.key, recno);
    std::string key;
    if (!record || !tag.keyOf(ctx_, *record, recno, key)) return;
    if (tag.unique() || tag.candidate()) {
        CdxTree::Position p;
        if (tag.tree().seek(key, 0, false, p) && tag.tree().key(p) == key) return;
    }
    tag.tree().insert(key, recno);
}

}  // namespace xbase
