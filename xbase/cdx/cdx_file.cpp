#include "xbase/cdx/cdx_file.h"

#include <sched.h>
#include <time.h>

#include <cstring>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"
#include "xbase/file/lock_offsets.h"
#include "xbase/file/lock_retry.h"

namespace xbase {

namespace {

[[noreturn]] void damaged(const std::string& path, const std::string& what) {
    throw Error(err::kIndexCorrupt, "Indexdatei " + path + " ist beschädigt: " + what);
}

// The monotonic clock as the kernel last stored it: read at every move inside a leaf, it
// costs a fraction of the exact clock and is off by less than a tick (a few ms) of kTrust.
std::chrono::nanoseconds coarseNow() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

std::uint64_t roundUp(std::uint64_t v) {
    return (v + kCdxPageSize - 1) / kCdxPageSize * kCdxPageSize;
}

}  // namespace

CdxFile::CdxFile(std::unique_ptr<File> file, bool shared, const LockSettings& locks)
    : file_(std::move(file)), shared_(shared), locks_(locks) {}

std::unique_ptr<CdxFile> CdxFile::open(FileSystem& fs, const std::string& path, bool writable,
                                       bool shared, const LockSettings& locks) {
    auto file = fs.open(path, writable ? OpenMode::ReadWrite : OpenMode::ReadOnly);
    std::unique_ptr<CdxFile> f(new CdxFile(std::move(file), shared, locks));
    if (f->file_->size() < kCdxHeaderSize) damaged(path, "Dateikopf fehlt");
    ReadScope scope(*f);
    f->readHeader(0, "Dateikopf");
    return f;
}

std::unique_ptr<CdxFile> CdxFile::create(FileSystem& fs, const std::string& path, bool shared,
                                         const LockSettings& locks) {
    std::unique_ptr<CdxFile> f(new CdxFile(fs.create(path), shared, locks));
    const unsigned char zero[kCdxHeaderSize] = {};
    f->file_->writeAt(0, zero, kCdxHeaderSize);  // a counter to read before the first scope
    UpdateScope scope(*f);
    f->reset();
    scope.commit();
    return f;
}

void CdxFile::reset() {
    file_->truncate(0);
    dropCache();
    CdxTagHeader h;
    h.keyLength = 10;
    h.options = cdxopt::kCompact | cdxopt::kCompound | cdxopt::kStructure;
    h.root = kCdxHeaderSize;
    h.counter = counter_;
    unsigned char block[kCdxHeaderSize];
    encodeCdxTagHeader(h, block);
    file_->writeAt(0, block, kCdxHeaderSize);
    CdxNode root;
    root.offset = kCdxHeaderSize;
    root.keyLength = 10;
    root.attributes = cdxattr::kRoot | cdxattr::kLeaf;
    size_ = kCdxHeaderSize;
    sizeKnown_ = true;
    writeNode(root, ' ');
}

CdxFile::ReadScope::ReadScope(CdxFile& f, bool locked) : f_(f) {
    if (f_.readDepth_++ == 0 && f_.updateDepth_ == 0) {
        try {
            f_.begin(LockKind::Shared, locked);
        } catch (...) {
            --f_.readDepth_;
            throw;
        }
    }
}

CdxFile::ReadScope::~ReadScope() {
    if (--f_.readDepth_ == 0 && f_.updateDepth_ == 0) f_.end(false);
}

CdxFile::UpdateScope::UpdateScope(CdxFile& f) : f_(f) {
    if (!f_.writable()) throw Error(err::kReadOnly, "Index " + f_.path() + " ist schreibgeschützt");
    if (f_.readDepth_ > 0 && f_.updateDepth_ == 0)
        throw std::logic_error("index update inside a read scope");
    if (f_.updateDepth_++ == 0) {
        try {
            f_.begin(LockKind::Exclusive, true);
        } catch (...) {
            --f_.updateDepth_;
            throw;
        }
    }
}

CdxFile::UpdateScope::~UpdateScope() {
    if (done_) return;
    if (--f_.updateDepth_ == 0) {
        // Cached nodes may hold edits that never reached the file, and pages taken past its
        // end may not have been written.
        if (f_.edited_) f_.dropCache();
        f_.sizeKnown_ = false;
        try {
            f_.end(true);
        } catch (...) {
            // Already leaving with the error that ended the update.
        }
    }
}

void CdxFile::UpdateScope::commit() {
    if (done_) return;
    done_ = true;
    if (--f_.updateDepth_ == 0) f_.end(true);
}

void CdxFile::UpdateScope::publish() {
    if (done_ || f_.updateDepth_ != 1)
        throw std::logic_error("publish outside the outermost update");
    f_.publishCounter();
}

void CdxFile::begin(LockKind kind, bool locked) {
    readLocked_ = false;
    waited_ = false;
    edited_ = false;
    if (shared_ && locked) {
        if (!lockWithRetry(*file_, lockpos::kIndexUpdate, 1, kind, locks_.retry, &waited_,
                           LockHold::Brief))
            throw Error(err::kFileInUseByOther,
                        "Index " + path() + " wird von einem anderen benutzt");
        readLocked_ = true;
    }
    try {
        // Alone does not mean unchanged: a second view of the table in this process has its
        // own index handle, so the counter is compared in every outermost scope.
        refreshCounter();
        if (kind == LockKind::Exclusive && mark_ != 0 && repairer_) {
            repairer_->repairInterruptedUpdate(mark_);
            clearUpdateMark();
        }
    } catch (...) {
        if (kind == LockKind::Exclusive) dropCache();
        if (readLocked_) file_->unlock(lockpos::kIndexUpdate, 1);
        readLocked_ = false;
        throw;
    }
}

void CdxFile::markUpdate(std::uint32_t recno) {
    unsigned char b[8];
    bytes::putBe32(b, recno);
    bytes::putBe32(b + 4, ~recno);
    file_->writeAt(24, b, sizeof b);
    mark_ = recno;
}

void CdxFile::clearUpdateMark() {
    if (mark_ == 0) return;
    const unsigned char zero[8] = {};
    file_->writeAt(24, zero, sizeof zero);
    mark_ = 0;
}

// In an unlocked read scope, the first read from the file takes the lock; nodes cached
// before are only good when no update finished in between.
void CdxFile::beforeDiskRead() {
    if (underLock() || readDepth_ == 0) return;
    if (!lockWithRetry(*file_, lockpos::kIndexUpdate, 1, LockKind::Shared, locks_.retry, nullptr,
                       LockHold::Brief))
        throw Error(err::kFileInUseByOther, "Index " + path() + " wird von einem anderen benutzt");
    readLocked_ = true;
    const std::uint64_t before = generation_;
    refreshCounter();
    if (generation_ != before) throw Restart{};
}

void CdxFile::end(bool update) {
    if (update) {
        try {
            publishCounter();
        } catch (...) {
            if (shared_) file_->unlock(lockpos::kIndexUpdate, 1);
            throw;
        }
    }
    if (shared_ && (update || readLocked_)) file_->unlock(lockpos::kIndexUpdate, 1);
    readLocked_ = false;
    edited_ = false;
    // An update that had to wait for the lock found others at it, who are likely waiting now:
    // the processor is given up once, so that the one the release woke takes the lock before
    // this process comes back for it (a writer that returns within microseconds would take
    // it again and again, and the writers with more to do between two updates would starve).
    if (update && std::exchange(waited_, false)) sched_yield();
}

// The edits of the update are on the file (or the update failed and is counted all the
// same): the cached nodes hold nothing that did not reach it.
void CdxFile::publishCounter() {
    if (!dirty_) return;
    dirty_ = false;
    ++counter_;
    unsigned char b[4];
    bytes::putBe32(b, counter_);
    file_->writeAt(8, b, 4);
    edited_ = false;
}

void CdxFile::refreshCounter() {
    const std::uint32_t c = readCounter();
    counterKnown_ = true;
    lastCheck_ = coarseNow();
    // A mark of an interrupted update found by an update says a writer died under the lock:
    // what it wrote was never counted, so neither the cached nodes nor the known size can be
    // trusted. (Only in an update, which never starts over: a read scope would drop its
    // nodes again at every look while the mark stays.)
    if (c != counter_ || (mark_ != 0 && updateDepth_ > 0)) {
        counter_ = c;
        dropCache();
        sizeKnown_ = false;
    }
}

bool CdxFile::recentlyChecked() const {
    return coarseNow() - lastCheck_ < kTrust;
}

void CdxFile::dropCache() {
    cache_.clear();
    ++generation_;
}

// Without the lock the counter comes from the file itself, not from a mapping of it: another
// program's reindex may be shortening the file at that very moment.
std::uint32_t CdxFile::changeCounter() {
    unsigned char b[4];
    const std::size_t got = underLock() ? file_->readAt(8, b, 4) : file_->readUnmapped(8, b, 4);
    if (got != 4) damaged(path(), "Dateikopf fehlt");
    return bytes::be32(b);
}

std::uint32_t CdxFile::readCounter() {
    if (!underLock()) return changeCounter();
    unsigned char b[24];  // bytes 8–31: the counter, then up to the mark
    if (file_->readAt(8, b, sizeof b) != sizeof b) damaged(path(), "Dateikopf fehlt");
    const std::uint32_t recno = bytes::be32(b + 16);
    mark_ = recno != 0 && bytes::be32(b + 20) == ~recno ? recno : 0;
    return bytes::be32(b);
}

void CdxFile::readPage(std::uint32_t offset, unsigned char* page) {
    if (!readFully(*file_, offset, page, kCdxPageSize))
        damaged(path(), "Knoten " + std::to_string(offset) + " unvollständig");
}

void CdxFile::writePage(std::uint32_t offset, const unsigned char* page) {
    file_->writeAt(offset, page, kCdxPageSize);
}

std::uint64_t CdxFile::knownSize() {
    if (!sizeKnown_) {
        size_ = file_->size();
        sizeKnown_ = true;
    }
    return size_;
}

bool CdxFile::holds(std::uint64_t end) {
    if (end <= knownSize()) return true;
    size_ = file_->size();
    return end <= size_;
}

std::uint64_t CdxFile::pageCount() {
    size_ = std::max(size_, file_->size());
    return size_ / kCdxPageSize;
}

void CdxFile::checkPage(std::uint32_t offset) {
    if (offset == kCdxNone || offset % kCdxPageSize != 0 || offset < kCdxHeaderSize)
        damaged(path(), "ungültiger Knotenverweis " + std::to_string(offset));
    if (!holds(std::uint64_t(offset) + kCdxPageSize))
        damaged(path(), "Knotenverweis " + std::to_string(offset) + " hinter dem Dateiende");
}

CdxConstNodeRef CdxFile::node(std::uint32_t offset, std::size_t keyLength, char trail) {
    ++stats_.nodeVisits;
    if (const auto* cached = cache_.find(offset); cached && (*cached)->keyLength == keyLength)
        return *cached;
    beforeDiskRead();
    checkPage(offset);
    unsigned char page[kCdxPageSize];
    readPage(offset, page);
    ++stats_.pageReads;
    auto n = cache_.make(decodeCdxNode(page, offset, keyLength, trail));
    cache_.put(n);
    return n;
}

CdxNodeRef CdxFile::editable(const CdxConstNodeRef& held) {
    edited_ = true;
    return cache_.exclusive(held);
}

void CdxFile::writeNode(const CdxNode& node, char trail) {
    writeNode(cache_.make(node), trail);
}

void CdxFile::writeNode(const CdxNodeRef& node, char trail) {
    if (!storeNode(node, trail)) throw std::logic_error("index node does not fit its page");
}

bool CdxFile::storeNode(const CdxNodeRef& node, char trail, std::size_t* usedBytes) {
    const bool kept = node->exact && node->trail == trail;
    if (!cdxRefreshPage(*node, trail)) {
        if (checkEncoding_) checkOverfull(*node, trail);
        return false;
    }
    if (kept && checkEncoding_) checkKeptPage(*node, trail);
    const unsigned char* page = node->page.data();
    if (usedBytes)
        *usedBytes = node->leaf() ? cdxNodeRoom(*node) - bytes::le16(page + 12)
                                  : cdxNodeUsedBytes(*node, trail);
    writePage(node->offset, page);
    size_ = std::max<std::uint64_t>(size_, std::uint64_t(node->offset) + kCdxPageSize);
    dirty_ = true;
    cache_.put(node);
    return true;
}

void CdxFile::checkKeptPage(const CdxNode& node, char trail) const {
    unsigned char full[kCdxPageSize];
    if (!encodeCdxNode(node, trail, full) || std::memcmp(full, node.page.data(), kCdxPageSize) != 0)
        throw std::logic_error("index node " + std::to_string(node.offset) +
                               ": edited page differs from its full encoding");
}

void CdxFile::checkOverfull(const CdxNode& node, char trail) const {
    unsigned char full[kCdxPageSize];
    if (encodeCdxNode(node, trail, full))
        throw std::logic_error("index node " + std::to_string(node.offset) +
                               ": taken for too full, but its full encoding fits");
}

std::uint32_t CdxFile::allocatePage() {
    unsigned char b[4];
    if (!readFully(*file_, 4, b, 4)) damaged(path(), "Dateikopf fehlt");
    const std::uint32_t head = bytes::le32(b);
    dirty_ = true;
    if (head != 0 && head != kCdxNone) {
        checkPage(head);
        unsigned char next[4];
        if (!readFully(*file_, head, next, 4)) damaged(path(), "freie Seite unvollständig");
        const std::uint32_t n = bytes::le32(next);
        if (n != 0 && n != kCdxNone) checkPage(n);
        file_->writeAt(4, next, 4);
        cache_.erase(head);
        return head;
    }
    // A page past the end reaches the file with the node stored in it (written through the
    // file, where the mapping does not reach yet): not first as zeros, then again.
    const std::uint64_t end = roundUp(knownSize());
    if (end + kCdxPageSize > 0xFFFFFFFEull) throw Error(err::kWriteError, "Index ist voll");
    size_ = end + kCdxPageSize;
    return static_cast<std::uint32_t>(end);
}

std::uint32_t CdxFile::allocateHeader() {
    const std::uint64_t end = roundUp(knownSize());
    unsigned char zero[kCdxHeaderSize] = {};
    file_->writeAt(end, zero, kCdxHeaderSize);
    size_ = end + kCdxHeaderSize;
    dirty_ = true;
    return static_cast<std::uint32_t>(end);
}

void CdxFile::freePage(std::uint32_t offset) {
    checkPage(offset);
    unsigned char head[4];
    if (!readFully(*file_, 4, head, 4)) damaged(path(), "Dateikopf fehlt");
    unsigned char page[kCdxPageSize] = {};
    std::memcpy(page, head, 4);
    file_->writeAt(offset, page, kCdxPageSize);
    unsigned char b[4];
    bytes::putLe32(b, offset);
    file_->writeAt(4, b, 4);
    cache_.erase(offset);
    dirty_ = true;
}

std::vector<std::uint32_t> CdxFile::freeList() {
    std::vector<std::uint32_t> out;
    std::unordered_set<std::uint32_t> seen;
    unsigned char b[4];
    if (!readFully(*file_, 4, b, 4)) damaged(path(), "Dateikopf fehlt");
    for (std::uint32_t p = bytes::le32(b); p != 0 && p != kCdxNone;) {
        checkPage(p);
        if (!seen.insert(p).second) damaged(path(), "Schleife in der Liste freier Seiten");
        out.push_back(p);
        if (!readFully(*file_, p, b, 4)) damaged(path(), "freie Seite unvollständig");
        p = bytes::le32(b);
    }
    return out;
}

CdxTagHeader CdxFile::readHeader(std::uint32_t offset, const std::string& where) {
    beforeDiskRead();
    if (offset % kCdxPageSize != 0 || !holds(std::uint64_t(offset) + kCdxHeaderSize))
        damaged(path(), "Kopf von " + where + " liegt hinter dem Dateiende");
    unsigned char block[kCdxHeaderSize];
    if (!readFully(*file_, offset, block, kCdxHeaderSize)) damaged(path(), "Kopf unvollständig");
    return decodeCdxTagHeader(block, where);
}

void CdxFile::writeHeader(std::uint32_t offset, const CdxTagHeader& h) {
    unsigned char block[kCdxHeaderSize];
    encodeCdxTagHeader(h, block);
    if (offset == 0) {
        // The file header's free list and counter belong to the file, not to the directory.
        unsigned char keep[8];
        if (readFully(*file_, 4, keep, 8)) std::memcpy(block + 4, keep, 8);
    }
    file_->writeAt(offset, block, kCdxHeaderSize);
    dirty_ = true;
}

std::uint32_t CdxFile::readRoot(std::uint32_t headerOffset) {
    beforeDiskRead();
    unsigned char b[4];
    if (!readFully(*file_, headerOffset, b, 4)) damaged(path(), "Kopf unvollständig");
    return bytes::le32(b);
}

void CdxFile::writeRoot(std::uint32_t headerOffset, std::uint32_t root) {
    unsigned char b[4];
    bytes::putLe32(b, root);
    file_->writeAt(headerOffset, b, 4);
    dirty_ = true;
}

}  // namespace xbase
