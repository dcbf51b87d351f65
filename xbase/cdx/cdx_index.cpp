#include "xbase/cdx/cdx_index.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "xbase/base/error.h"
#include "xbase/table/field_codec.h"
#include "xbase/table/table_record_lock.h"
#include "xbase/table/table_structure.h"

namespace xbase {

namespace {

constexpr std::size_t kTagNameLength = 10;

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string directoryKey(std::string_view name) {
    std::string k = upper(name);
    k.resize(kTagNameLength, ' ');
    return k;
}

std::string trimmed(std::string_view k) {
    std::size_t n = k.size();
    while (n > 0 && (k[n - 1] == ' ' || k[n - 1] == '\0'))
        --n;
    return std::string(k.substr(0, n));
}

void checkTagName(const std::string& name) {
    bool ok = !name.empty() && name.size() <= kTagNameLength &&
              (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
    for (char c : name)
        ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!ok) throw Error(err::kInvalidArgument, "Ungültiger Tag-Name: " + messageText(name));
}

bool entryLess(const CdxEntry& a, const CdxEntry& b) {
    const int c = a.key.compare(b.key);
    return c != 0 ? c < 0 : a.recno < b.recno;
}

}  // namespace

std::string CdxIndex::structuralPath(FileSystem& fs, const std::string& tablePath) {
    const std::size_t slash = tablePath.find_last_of('/');
    const std::size_t dot = tablePath.find_last_of('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string base = hasExt ? tablePath.substr(0, dot) : tablePath;
    bool lowerExt = hasExt;
    for (std::size_t i = dot + 1; hasExt && i < tablePath.size(); ++i)
        lowerExt = lowerExt && std::islower(static_cast<unsigned char>(tablePath[i]));
    // A database container keeps its structural index in .DCX.
    const bool container = hasExt && upper(tablePath.substr(dot + 1)) == "DBC";
    const std::string ext = container ? "dcx" : "cdx";
    const std::string wanted = base + "." + (lowerExt ? ext : upper(ext));
    if (auto found = fs.findNoCase(wanted)) return *found;
    return wanted;
}

CdxIndex::CdxIndex(Table& table, std::unique_ptr<CdxFile> file, const FunctionRegistry& functions,
                   FileSystem& fs)
    : table_(table), file_(std::move(file)), fs_(fs), ctx_(table, functions) {
    loadTags();
    file_->setRepairer(this);
    if (file_->writable() && file_->interruptedUpdate() != 0) {
        try {
            CdxFile::UpdateScope repair(*file_);
            repair.commit();
        } catch (const Error&) {
            // The table opens all the same: the next update of the index repairs it, and
            // check reports the interrupted update until then.
        }
    }
    table_.addObserver(this);
}

CdxIndex::~CdxIndex() {
    table_.removeObserver(this);
}

std::unique_ptr<CdxIndex> CdxIndex::openStructural(FileSystem& fs, Table& table,
                                                   const FunctionRegistry& functions) {
    if ((table.structure().flags & tableflag::kStructuralIndex) == 0) return nullptr;
    const std::string path = structuralPath(fs, table.path());
    if (!fs.exists(path))
        throw Error(err::kStructuralIndexMissing,
                    "Strukturelle Indexdatei nicht gefunden: " + path);
    auto file =
        CdxFile::open(fs, path, table.access() != Access::ReadOnly, table.shared(), table.locks());
    return std::unique_ptr<CdxIndex>(new CdxIndex(table, std::move(file), functions, fs));
}

std::unique_ptr<CdxIndex> CdxIndex::openOrCreate(FileSystem& fs, Table& table,
                                                 const FunctionRegistry& functions) {
    const std::string path = structuralPath(fs, table.path());
    std::unique_ptr<CdxFile> file;
    if (fs.exists(path)) {
        file = CdxFile::open(fs, path, table.access() != Access::ReadOnly, table.shared(),
                             table.locks());
    } else {
        if (table.shared())
            throw Error(err::kExclusiveRequired,
                        "INDEX: Tabelle muss exklusiv geöffnet sein: " + table.path());
        file = CdxFile::create(fs, path, false, table.locks());
    }
    if ((table.structure().flags & tableflag::kStructuralIndex) == 0) {
        unsigned char flags = 0;
        readFully(table.file(), 28, &flags, 1);
        flags |= tableflag::kStructuralIndex;
        table.file().writeAt(28, &flags, 1);
    }
    return std::unique_ptr<CdxIndex>(new CdxIndex(table, std::move(file), functions, fs));
}

CdxTree CdxIndex::directory() {
    return CdxTree(*file_, 0, kTagNameLength, ' ', "(Verzeichnis)");
}

// The tags of the directory. A directory that cannot be walked (its sibling chain runs in a
// circle: a leaf seen twice, or out of order) refuses the whole index: the tags found on the
// way are kept, each unusable with the reason naming the index, so that the table opens,
// nothing is written while the index cannot follow, and reindex can rebuild them.
void CdxIndex::readDirectory() {
    tags_.clear();
    refused_.clear();
    CdxFile::ReadScope scope(*file_);
    std::vector<std::pair<std::string, std::uint32_t>> found;
    try {
        CdxTree dir = directory();
        std::unordered_set<std::uint32_t> leaves;
        CdxTree::Position p;
        for (bool ok = dir.first(p); ok; ok = dir.next(p)) {
            if (p.index == 0 && !leaves.insert(p.leaf->offset).second) {
                refused_ = "Index " + file_->path() +
                           ", Tag-Verzeichnis ist beschädigt: Schleife in der Geschwisterkette";
                break;
            }
            std::string name = trimmed(dir.key(p));
            const bool again = std::any_of(found.begin(), found.end(),
                                           [&](const auto& f) { return f.first == name; });
            if (!again) found.emplace_back(std::move(name), dir.recno(p));
        }
    } catch (const Error& e) {
        if (e.number() != err::kIndexCorrupt) throw;
        refused_ = e.what();
    }
    if (!refused_.empty()) refused_ += " (bitte neu indizieren)";
    for (auto& [name, offset] : found) {
        tags_.push_back(makeTag(name, offset));
        if (!refused_.empty()) tags_.back()->markUnusable(refused_);
    }
}

void CdxIndex::requireSound() const {
    if (!refused_.empty()) throw Error(err::kIndexCorrupt, refused_);
}

void CdxIndex::loadTags() {
    readDirectory();
    // Outside the index lock: the check may wait for a record lock.
    for (auto& t : tags_)
        if (t->unusable().empty() && t->format().type == CdxKeyType::Character) checkCollation(*t);
}

std::unique_ptr<CdxTag> CdxIndex::makeTag(std::string name, std::uint32_t headerOffset) {
    CdxTagHeader h = file_->readHeader(headerOffset, name);
    CdxKeyFormat format{CdxKeyType::Character, h.keyLength};
    std::string why;
    try {
        const Expression key = Expression::parse(h.keyExpression);
        format = CdxTag::formatOf(key, ctx_, table_.blankRecord());
    } catch (const Error& e) {
        why = "Tag " + messageText(name) + ": " + e.what();
    }
    format.nullable = h.nullable();
    const std::size_t valueLength = h.keyLength - (format.nullable ? 1 : 0);
    // An Integer expression's keys keep the form the file has: 8 bytes are doubles.
    if (format.type == CdxKeyType::Integer && valueLength == 8) format = {CdxKeyType::Numeric, 8};
    format.nullable = h.nullable();
    if (why.empty() && format.type != CdxKeyType::Character && format.length != valueLength)
        why = "Tag " + messageText(name) + ": Schlüssellänge " + std::to_string(h.keyLength) +
              " passt nicht zum Ausdruck " + messageText(h.keyExpression);
    format.length = h.keyLength;
    auto t = std::make_unique<CdxTag>(*file_, std::move(name), headerOffset, std::move(h), format);
    if (!why.empty() && t->unusable().empty()) t->markUnusable(why);
    return t;
}

// The first or last entry of a tag (false when the tag is empty or its tree is damaged: the
// damage shows when the tag is used and in check()).
bool CdxIndex::sampleEntry(CdxTag& tag, bool last, CdxEntry& entry) {
    try {
        CdxFile::ReadScope scope(*file_);
        CdxTree::Position p;
        if (!(last ? tag.tree().last(p) : tag.tree().first(p))) return false;
        entry.key.assign(tag.tree().key(p));
        entry.recno = tag.tree().recno(p);
        return true;
    } catch (const Error&) {
        return false;
    }
}

bool CdxIndex::keyMatches(CdxTag& tag, const CdxEntry& entry) {
    if (entry.recno > table_.recordCount(true) || !table_.readRecord(entry.recno, record_))
        return true;  // nothing to compare with
    try {
        return tag.keyOf(ctx_, record_, entry.recno, keyA_) && keyA_ == entry.key;
    } catch (const Error&) {
        return false;  // a key that cannot be computed is as foreign as a different one
    }
}

// Another process may be between writing a record and updating its key, or may have died there
// (the mark of an interrupted update names the record). A mismatch is looked
// at again under the record's lock, which that process holds until both are done; when the
// entry moved on meanwhile, the new one is looked at.
void CdxIndex::checkCollation(CdxTag& tag) {
    constexpr int kAttempts = 4;
    for (const bool last : {false, true}) {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            CdxEntry seen;
            if (!sampleEntry(tag, last, seen) || keyMatches(tag, seen)) break;
            // The record of an interrupted update is out of line until the next writer
            // repairs it: no sign of another collation.
            if (seen.recno == file_->interruptedUpdate()) break;
            bool foreign = false;
            {
                const TableRecordLock lock(table_, seen.recno);
                if (!lock.held()) return;  // cannot tell
                CdxEntry again;
                foreign = sampleEntry(tag, last, again) && again.recno == seen.recno &&
                          !keyMatches(tag, again);
            }
            if (foreign) {
                tag.markUnusable("Tag " + messageText(tag.name()) +
                                 ": gespeicherte Schlüssel weichen von " +
                                 "den berechneten ab (andere Sortierfolge als MACHINE?)");
                return;
            }
        }
    }
}

CdxTag* CdxIndex::tag(std::string_view name) {
    const std::string u = upper(name);
    for (auto& t : tags_)
        if (t->name() == u) return t.get();
    return nullptr;
}

CdxTag& CdxIndex::requireTag(std::string_view name) {
    if (CdxTag* t = tag(name)) return *t;
    requireSound();
    throw Error(err::kTagNotFound, "Tag nicht gefunden: " + messageText(name));
}

void CdxIndex::requireExclusive(const char* what) {
    if (table_.shared() || table_.access() == Access::ReadOnly)
        throw Error(err::kExclusiveRequired,
                    std::string(what) + ": Tabelle muss exklusiv geöffnet sein: " + table_.path());
}

std::vector<CdxEntry> CdxIndex::collect(CdxTag& tag) {
    std::vector<CdxEntry> entries;
    const std::uint32_t count = table_.recordCount(true);
    entries.reserve(count);
    std::string key;
    for (std::uint32_t r = 1; r <= count; ++r) {
        if (!table_.readRecord(r, record_, true)) break;
        if (tag.keyOf(ctx_, record_, r, key)) entries.push_back({key, r});
    }
    std::sort(entries.begin(), entries.end(), entryLess);
    if (tag.unique() || tag.candidate()) {
        auto sameKey = [](const CdxEntry& a, const CdxEntry& b) { return a.key == b.key; };
        const auto end = std::unique(entries.begin(), entries.end(), sameKey);
        if (tag.candidate() && end != entries.end())
            throw Error(err::kUniqueViolated,
                        "Eindeutigkeit von Tag " + messageText(tag.name()) + " verletzt");
        entries.erase(end, entries.end());
    }
    return entries;
}

CdxTag& CdxIndex::createTag(const CdxTagSpec& wanted) {
    requireExclusive("INDEX");
    const std::string name = upper(wanted.name);
    checkTagName(name);
    CdxTagHeader h;
    h.keyExpression = wanted.key;
    h.forExpression = wanted.forExpression;
    h.descending = wanted.descending;
    h.options = cdxopt::kCompact | cdxopt::kCompound;
    if (wanted.unique || wanted.candidate) h.options |= cdxopt::kUnique;
    if (wanted.candidate) h.options |= cdxopt::kCandidate;
    const Expression key = Expression::parse(wanted.key);
    if (!wanted.forExpression.empty()) Expression::parse(wanted.forExpression);
    CdxKeyFormat format = CdxTag::formatOf(key, ctx_, table_.blankRecord());
    if (CdxTag::yieldsNull(key, ctx_, nullRecord(table_.structure()))) {
        format.nullable = true;
        format.length += 1;
        h.options |= cdxopt::kNullable;
        if (format.length > kCdxMaxKeyLength)
            throw Error(err::kInvalidArgument, "Indexschlüssel ist länger als 240 Zeichen");
    }
    h.keyLength = static_cast<std::uint16_t>(format.length);
    CdxTag probe(*file_, name, 0, h, format);
    const std::vector<CdxEntry> entries = collect(probe);

    CdxFile::UpdateScope scope(*file_);
    if (tag(name)) deleteTag(name);
    const std::uint32_t offset = file_->allocateHeader();
    h.root = kCdxNone;
    file_->writeHeader(offset, h);
    auto t = std::make_unique<CdxTag>(*file_, name, offset, h, format);
    t->tree().build(entries);
    directory().insert(directoryKey(name), offset);
    scope.commit();
    tags_.push_back(std::move(t));
    std::sort(tags_.begin(), tags_.end(),
              [](const auto& a, const auto& b) { return a->name() < b->name(); });
    return *tag(name);
}

void CdxIndex::deleteTag(std::string_view name) {
    requireExclusive("DELETE TAG");
    CdxTag& t = requireTag(name);
    CdxFile::UpdateScope scope(*file_);
    t.tree().freeAll();
    const std::uint32_t offset = t.tree().headerOffset();
    if (!directory().remove(directoryKey(t.name()), offset))
        throw Error(err::kIndexCorrupt,
                    "Tag " + messageText(t.name()) + " fehlt im Tag-Verzeichnis");
    file_->freePage(offset);
    file_->freePage(offset + kCdxPageSize);
    scope.commit();
    tags_.erase(std::find_if(tags_.begin(), tags_.end(), [&](auto& p) { return p.get() == &t; }));
}

void CdxIndex::reindex() {
    requireExclusive("REINDEX");
    // A refused index is rebuilt from the tags found: their trees are what was damaged.
    if (!refused_.empty())
        for (auto& t : tags_)
            if (t->unusable() == refused_) t->markUnusable({});
    std::vector<std::vector<CdxEntry>> entries;
    try {
        for (auto& t : tags_)
            entries.push_back(collect(*t));
    } catch (...) {
        if (!refused_.empty())
            for (auto& t : tags_)
                if (t->unusable().empty()) t->markUnusable(refused_);
        throw;
    }
    refused_.clear();
    CdxFile::UpdateScope scope(*file_);
    file_->reset();
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        CdxTag& t = *tags_[i];
        const std::uint32_t offset = file_->allocateHeader();
        CdxTagHeader h = t.header();
        h.root = kCdxNone;
        file_->writeHeader(offset, h);
        t.moveTo(offset);
        t.tree().build(entries[i]);
        directory().insert(directoryKey(t.name()), offset);
    }
    scope.commit();
}

std::vector<std::string> CdxIndex::check() {
    std::vector<std::string> problems;
    try {
        CdxFile::ReadScope scope(*file_);
        if (const std::uint32_t r = file_->interruptedUpdate())
            problems.push_back("Index " + file_->path() + ": Änderung der Schlüssel von Satz " +
                               std::to_string(r) +
                               " wurde unterbrochen (der nächste Schreibzugriff ergänzt sie)");
        directory().verify();
        file_->freeList();
    } catch (const Error& e) {
        problems.push_back(e.what());
    }
    // Each tag under the lock on its own, so that writers of other processes wait for one
    // tag at a time.
    for (auto& t : tags_) {
        if (!t->unusable().empty()) {
            problems.push_back(t->unusable());
            continue;
        }
        try {
            CdxFile::ReadScope scope(*file_);
            const std::vector<CdxEntry> have = t->tree().verify();
            if (t->unique()) {
                checkUnique(*t, have, problems);
                continue;
            }
            const std::vector<CdxEntry> want = collect(*t);
            std::size_t i = 0;
            while (i < have.size() && i < want.size() && have[i].key == want[i].key &&
                   have[i].recno == want[i].recno)
                ++i;
            if (i < have.size() || i < want.size()) {
                const std::uint32_t r = i < want.size() ? want[i].recno : have[i].recno;
                problems.push_back("Tag " + messageText(t->name()) + ": " +
                                   std::to_string(have.size()) + " Schlüssel im Index, " +
                                   std::to_string(want.size()) +
                                   " erwartet; erste Abweichung bei Satz " + std::to_string(r));
            }
        } catch (const Error& e) {
            const std::string what = e.what();
            problems.push_back(what.find("Tag " + messageText(t->name())) != std::string::npos
                                   ? what
                                   : "Tag " + messageText(t->name()) + ": " + what);
        }
    }
    return problems;
}

// A unique tag keeps the first record of a key only as long as that record has it, so
// entries must be right and keys distinct, but a key may be missing.
void CdxIndex::checkUnique(CdxTag& tag, const std::vector<CdxEntry>& have,
                           std::vector<std::string>& problems) {
    std::string key;
    for (std::size_t i = 0; i < have.size(); ++i) {
        const std::uint32_t r = have[i].recno;
        const bool dup = i > 0 && have[i - 1].key == have[i].key;
        if (dup || !table_.readRecord(r, record_) || !tag.keyOf(ctx_, record_, r, key) ||
            key != have[i].key) {
            problems.push_back("Tag " + messageText(tag.name()) + ": falscher Schlüssel für Satz " +
                               std::to_string(r));
            return;
        }
    }
}

void CdxIndex::addKey(CdxTag& tag, const std::string& key, std::uint32_t recno) {
    if (tag.unique() || tag.candidate()) {
        CdxTree::Position p;
        if (tag.tree().seek(key, 0, false, p) && tag.tree().key(p) == key) {
            if (tag.candidate())
                throw Error(err::kUniqueViolated,
                            "Eindeutigkeit von Tag " + messageText(tag.name()) + " verletzt");
            return;
        }
    }
    tag.tree().insert(key, recno);
}

void CdxIndex::computeKeys(std::uint32_t recno, std::string_view before, std::string_view after) {
    pendingValid_ = false;
    pending_.resize(tags_.size());
    record_.assign(after);
    before_.assign(before);
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        CdxTag& t = *tags_[i];
        PendingKey& k = pending_[i];
        k.had = !before.empty() && t.keyOf(ctx_, before_, recno, k.before);
        k.has = t.keyOf(ctx_, record_, recno, k.after);
    }
    pendingRecno_ = recno;
    pendingAfter_.assign(after);
    pendingValid_ = true;
}

void CdxIndex::keysFor(std::uint32_t recno, std::string_view before, std::string_view after) {
    if (pendingValid_ && pendingRecno_ == recno && pendingAfter_ == after) return;
    computeKeys(recno, before, after);
}

void CdxIndex::applyKeys(std::uint32_t recno) {
    pendingValid_ = false;
    // The scope of the candidate check ends with this update, however it ends; the lock of an
    // append (lockForAppend) is kept, with the change published, until appendFinished.
    struct EndHeld {
        CdxIndex& index;
        bool keep = false;
        ~EndHeld() {
            if (keep) return;
            index.held_.reset();
            index.appendLock_ = false;
        }
    } endHeld{*this};
    // The descents of all the changes at once, so that their loads from memory overlap.
    CdxTree::Ahead ahead[CdxTree::kMaxAhead];
    std::size_t aheadCount = 0;
    for (std::size_t i = 0; i < tags_.size() && aheadCount + 2 <= CdxTree::kMaxAhead; ++i) {
        const PendingKey& k = pending_[i];
        if (!k.changes()) continue;
        if (k.had) ahead[aheadCount++] = {&tags_[i]->tree(), k.before, recno};
        if (k.has) ahead[aheadCount++] = {&tags_[i]->tree(), k.after, recno};
    }
    CdxTree::prefetchPaths(ahead, aheadCount);
    struct DropPaths {
        const CdxTree::Ahead* ahead;
        std::size_t count;
        ~DropPaths() {
            for (std::size_t i = 0; i < count; ++i)
                ahead[i].tree->dropPath();
        }
    } dropPaths{ahead, aheadCount};
    std::optional<CdxFile::UpdateScope> scope;
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        CdxTag& t = *tags_[i];
        const PendingKey& k = pending_[i];
        if (!k.changes()) continue;
        if (!scope) scope.emplace(*file_);
        if (k.had && !t.tree().remove(k.before, recno) && !t.unique())
            throw Error(err::kIndexCorrupt, "Index " + file_->path() + ", Tag " +
                                                messageText(t.name()) + ": Schlüssel von Satz " +
                                                std::to_string(recno) +
                                                " fehlt, bitte neu indizieren");
        if (k.has) addKey(t, k.after, recno);
    }
    if (std::exchange(marked_, false)) file_->clearUpdateMark();
    if (scope) scope->commit();
    if (held_ && appendLock_) {
        held_->publish();
        endHeld.keep = true;
    } else if (held_) {
        held_->commit();
    }
}

void CdxIndex::recordAppended(std::uint32_t recno, std::string_view record) {
    if (tags_.empty()) return;
    keysFor(recno, {}, record);
    applyKeys(recno);
}

void CdxIndex::recordChanged(std::uint32_t recno, std::string_view before, std::string_view after) {
    if (tags_.empty()) return;
    keysFor(recno, before, after);
    applyKeys(recno);
}

// Every key is evaluated here, before the record is written: an error refuses the change.
// The index lock is taken here too when a key changes, so that an index busy for longer than
// the retry time refuses the change before the record is written, never after it.
// A candidate tag refuses a record whose key another record has.
void CdxIndex::recordChecking(std::uint32_t recno, std::string_view before,
                              std::string_view after) {
    if (!appendLock_) held_.reset();
    marked_ = false;
    requireSound();
    if (tags_.empty()) return;
    computeKeys(recno, before, after);
    bool changes = false;
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        CdxTag& t = *tags_[i];
        const PendingKey& k = pending_[i];
        if (!k.changes()) continue;
        if (!held_) held_.emplace(*file_);
        changes = true;
        if (!t.candidate() || !k.has) continue;
        CdxTree::Position p;
        if (t.tree().seek(k.after, 0, false, p) && t.tree().key(p) == k.after &&
            t.tree().recno(p) != recno) {
            checkAbandoned();
            throw Error(err::kUniqueViolated,
                        "Eindeutigkeit von Tag " + messageText(t.name()) + " verletzt");
        }
    }
    // From here on the record may reach the file before its keys: a writer killed in between
    // leaves the mark for the next one to repair.
    if (changes) {
        file_->markUpdate(recno);
        marked_ = true;
    }
}

// An append of a table with tags updates at least one of them (unless every FOR clause leaves
// the record out, which the keys tell only under the header lock: then the lock was taken for
// nothing, and given up with the append).
bool CdxIndex::lockForAppend() {
    checkAbandoned();
    if (tags_.empty() || !refused_.empty() || !table_.shared()) return false;
    held_.emplace(*file_);
    appendLock_ = true;
    return true;
}

void CdxIndex::appendFinished() {
    if (!appendLock_) return;
    appendLock_ = false;
    if (held_) held_->commit();
    held_.reset();
}

// A change abandoned after its mark was set may have reached the table in part: the mark
// stays, and the next update repairs whatever the record holds then.
void CdxIndex::checkAbandoned() {
    marked_ = false;
    held_.reset();
    appendLock_ = false;
    pendingValid_ = false;
}

void CdxIndex::rewriteChecking() {
    requireSound();
    for (auto& t : tags_)
        t->requireUsable();
}

void CdxIndex::deletionChanged(std::uint32_t, bool, std::string_view) {
    // Keys stay with deleted records; navigation hides them when the session says so.
}

void CdxIndex::tableRewritten() {
    reindex();
}

}  // namespace xbase
