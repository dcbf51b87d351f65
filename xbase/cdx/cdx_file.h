// An open compound index file: its pages, the node cache, the free list, the change counter
// and the update lock.
//
// The file is a sequence of 512-byte pages addressed by byte offset; the first 1024 bytes are
// the file header (cdx_tag_header.h), which also heads the tag directory. One `CdxFile` is
// owned by the index that opened it (one per table handle) and used by one thread at a time.
//
// Across processes: every process that updates the index holds the update lock (byte
// 0x7FFFFFFE of the .CDX, lock_offsets.h) exclusively while it writes, and increments the
// change counter (offset 8, BE) before it unlocks. Readers hold that byte shared while they
// read pages from the file; a seek or move that finds every node it needs in the cache reads
// only the counter (nodes cached at that counter are the state of the last finished update,
// whatever a writer is doing meanwhile). Each outermost read or update scope re-reads the
// counter; when
// it moved, every cached node is dropped and `generation()` steps on, which tells the trees
// to re-read their tag headers. So no node read before another process's change survives
// taking the lock. Alone (exclusive table), no locks are taken, but the counter is still
// compared: a second view of the table in this process may have changed the index. An update
// that had to wait for the lock gives up the processor once after releasing it, so that the
// waiters get their turn against a writer that comes straight back.
//
// Pages are read and written in one place each (readPage, writePage), through the file's
// memory mapping where it has one (file_mapping.h); the change counter read without the lock
// always comes from the file itself. The file's size is asked for only after another
// process's change (the counter moved) or when something seems to lie past the size known;
// our own writes keep that size up to date, so a new page at the end costs no measuring.
//
// Nodes come decoded from the cache (cdx_node_cache.h: bounded in bytes, a full cache drops
// some of its leaves); an update edits a cached node in place when nobody else holds it. Every
// pointer is checked before it is followed: a page offset that is not a multiple of 512, lies in
// the file header or past the end of the file gives Error 114. `stats()` counts the nodes visited
// and the pages read from the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "xbase/cdx/cdx_node.h"
#include "xbase/cdx/cdx_node_cache.h"
#include "xbase/cdx/cdx_tag_header.h"
#include "xbase/file/file.h"
#include "xbase/file/lock_settings.h"

namespace xbase {

struct CdxStats {
    std::uint64_t nodeVisits = 0;  // nodes asked for by tree operations
    std::uint64_t pageReads = 0;   // pages read from the file (cache misses)
};

// Brings an index in line with a record whose key update was interrupted (the index that owns
// the file); called under the update lock, before the update that found the mark.
class CdxUpdateRepairer {
  public:
    virtual void repairInterruptedUpdate(std::uint32_t recno) = 0;

  protected:
    ~CdxUpdateRepairer() = default;
};

class CdxFile {
  public:
    // Opens an existing index; shared: other processes may use it at the same time. locks:
    // the table's lock settings, read at every lock attempt; they must outlive the index.
    static std::unique_ptr<CdxFile> open(FileSystem& fs, const std::string& path, bool writable,
                                         bool shared, const LockSettings& locks);
    // Creates an index with an empty tag directory (replacing any file of that name).
    static std::unique_ptr<CdxFile> create(FileSystem& fs, const std::string& path, bool shared,
                                           const LockSettings& locks);

    const std::string& path() const { return file_->path(); }
    bool writable() const { return file_->writable(); }

    // Scopes; nested scopes join the outermost. An update scope inside a read scope is not
    // allowed. Error 108 when the lock cannot be had in the retry time.
    // A read scope with locked = false (for seeks and moves) only re-reads the counter and
    // works from cached nodes; the first node it has to read from the file takes the lock,
    // and when the counter moved in between it throws `Restart`: the caller starts over.
    struct Restart {};
    class ReadScope {
      public:
        explicit ReadScope(CdxFile& f, bool locked = true);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

      private:
        CdxFile& f_;
    };
    // commit() ends the scope: the outermost one increments the counter and unlocks, and
    // reports a failed write. A scope left without commit (an error on the way) still
    // counts the change and unlocks, as far as it can. publish() (outermost scope, all its
    // edits stored) increments the counter now and keeps the lock until commit: whoever
    // looks at the counter from then on sees the change and waits for the lock to read it.
    class UpdateScope {
      public:
        explicit UpdateScope(CdxFile& f);
        ~UpdateScope();
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;
        void commit();
        void publish();

      private:
        CdxFile& f_;
        bool done_ = false;
    };

    // Empties the file to a header and an empty tag directory (update scope); the counter
    // goes on from where it was.
    void reset();

    // Steps on whenever cached nodes were dropped for another process's change.
    std::uint64_t generation() const { return generation_; }
    // Whether the counter was compared within the last moment (kTrust): moves inside a
    // cached leaf may go on without looking again.
    static constexpr std::chrono::milliseconds kTrust{100};
    bool recentlyChecked() const;

    CdxConstNodeRef node(std::uint32_t offset, std::size_t keyLength, char trail);
    // For reading ahead only: the cached node at offset (CdxNodeCache::peek), valid until the
    // cache changes; counts nothing and never reads the file. prefetchCached asks the processor
    // for where cachedNode will look.
    CdxNodeCache::Peek cachedNode(std::uint32_t offset) const { return cache_.peek(offset); }
    // Counts nodes a tree operation took from a read-ahead instead of asking node() for them.
    void countVisits(std::size_t nodes) { stats_.nodeVisits += nodes; }
    void prefetchCached(std::uint32_t offset) const { cache_.prefetch(offset); }
    // Asks for the page at offset in the file's mapping ahead of writing it: its first line
    // only, for the address translation; the write itself goes past the processor's cache and
    // needs none of its bytes.
    void prefetchPage(std::uint32_t offset) const { file_->prefetch(offset, 1); }
    // A node of held's to change (update scope): the cached node itself when nobody else
    // holds it, else a copy. It must be stored before the scope ends; an update scope left
    // without commit drops the cache, edits that were not stored with it.
    CdxNodeRef editable(const CdxConstNodeRef& held);
    // Writes a copy of node, or the held node itself, and caches it (logic_error when it does
    // not fit its page).
    void writeNode(const CdxNode& node, char trail);
    void writeNode(const CdxNodeRef& node, char trail);
    // An empty node from the cache's memory, to fill and store (not cached until stored).
    CdxNodeRef newNode() { return cache_.make(CdxNode{}); }
    // Writes node when it fits its page (its kept page image brought up to date, or it is
    // encoded whole) and caches it; false (nothing written) otherwise. usedBytes (when given)
    // receives the bytes its entries take.
    bool storeNode(const CdxNodeRef& node, char trail, std::size_t* usedBytes = nullptr);
    // What the node cache takes on the heap.
    std::size_t cacheBytes() const { return cache_.bytes(); }

    // Pages for nodes: from the free list, else at the end of the file. Update scope only.
    std::uint32_t allocatePage();
    void freePage(std::uint32_t offset);
    // A 1024-byte block for a tag header, at the end of the file.
    std::uint32_t allocateHeader();

    CdxTagHeader readHeader(std::uint32_t offset, const std::string& where);
    void writeHeader(std::uint32_t offset, const CdxTagHeader& h);
    std::uint32_t readRoot(std::uint32_t headerOffset);
    void writeRoot(std::uint32_t headerOffset, std::uint32_t root);

    // Checks that offset may name a node page (Error 114 otherwise).
    void checkPage(std::uint32_t offset);
    std::uint64_t pageCount();
    // The page count as last seen, without asking the file.
    std::uint64_t knownPageCount() const { return size_ / kCdxPageSize; }
    // The free list as offsets, for checks (Error 114 on a loop or a bad pointer).
    std::vector<std::uint32_t> freeList();

    std::uint32_t changeCounter();

    // The mark of a key update under way, in the file header's reserved bytes 24–31 (other
    // programs leave them zero): the record whose keys are being changed, and its complement.
    // An update sets it before the table record is written and clears it once the keys are
    // stored, both under the update lock. A mark that the next update scope finds was left by
    // a writer that died in between (its lock went with it): the repairer brings the index in
    // line with the record before that update goes on, and the mark is cleared.
    void markUpdate(std::uint32_t recno);
    void clearUpdateMark();
    // The mark as read when a scope last took the lock (0: none).
    std::uint32_t interruptedUpdate() const { return mark_; }
    void setRepairer(CdxUpdateRepairer* repairer) { repairer_ = repairer; }
    const CdxStats& stats() const { return stats_; }
    // Check mode (for tests): every node page kept up to date by its edits is compared with
    // the full encoding of the node before it is written, and a node refused as too full is
    // encoded whole to see that it does not fit; a difference throws logic_error.
    void setEncodingCheck(bool on) { checkEncoding_ = on; }
    void resetStats() { stats_ = {}; }
    void dropCache();

  private:
    CdxFile(std::unique_ptr<File> file, bool shared, const LockSettings& locks);
    void begin(LockKind kind, bool locked);
    void beforeDiskRead();
    void end(bool update);
    void publishCounter();
    void refreshCounter();
    // Whether nobody else can be changing the file now: alone, or the update lock held.
    bool underLock() const { return !shared_ || readLocked_ || updateDepth_ > 0; }
    // The counter, and under the lock the mark of an interrupted update with it (one read).
    std::uint32_t readCounter();
    // One 512-byte page at offset (Error 114 when the file ends before it), and its write.
    void readPage(std::uint32_t offset, unsigned char* page);
    void writePage(std::uint32_t offset, const unsigned char* page);
    void checkKeptPage(const CdxNode& node, char trail) const;
    void checkOverfull(const CdxNode& node, char trail) const;
    // The file's size as last measured or reached by our own writes, measured again only
    // after another process's change (the counter moved); holds: whether the file has end
    // bytes, measured again when the known size falls short.
    std::uint64_t knownSize();
    bool holds(std::uint64_t end);

    std::unique_ptr<File> file_;
    bool shared_;
    const LockSettings& locks_;
    int readDepth_ = 0;
    int updateDepth_ = 0;
    bool dirty_ = false;
    bool edited_ = false;  // nodes were handed out for editing in this update
    std::uint32_t counter_ = 0;
    bool counterKnown_ = false;
    bool readLocked_ = false;
    bool waited_ = false;                          // the lock of this scope had to be waited for
    std::chrono::nanoseconds lastCheck_{-kTrust};  // on the coarse monotonic clock
    std::uint64_t generation_ = 0;
    std::uint64_t size_ = 0;
    bool sizeKnown_ = false;
    CdxNodeCache cache_;
    CdxStats stats_;
    bool checkEncoding_ = false;
    std::uint32_t mark_ = 0;
    CdxUpdateRepairer* repairer_ = nullptr;
};

}  // namespace xbase
