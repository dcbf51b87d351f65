// The B+-tree of one tag (or of the tag directory): seeks, cursor moves and maintenance.
//
// Entries are (key, record number), ordered by key bytes and then record number; each
// interior entry carries the greatest entry of its child's subtree. A `CdxTree` borrows the
// `CdxFile` it lives in and knows where its header is; the root offset is read from that
// header again whenever the file dropped its cache (another process changed the index).
// Callers hold a read scope for seeks and moves and an update scope for changes.
//
// Moves follow the sibling links of the leaves and check that keys keep ascending; a walk that
// steps onto more leaves in one direction than the file has pages is in a loop of a damaged
// sibling chain (whatever order its keys are in), and ends with Error 114 instead of running
// forever; a descent deeper
// than any real tree ends the same way. Inserting splits a full node into two (the new one
// to the right) and adds a root above a split root. Removing frees an emptied node, merges a
// node that fell below half with a neighbour under the same parent when both fit into one
// page, and lets a root with a single child hand over to that child. Freed pages go to the
// file's free list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/cdx/cdx_file.h"

namespace xbase {

struct CdxEntry {
    std::string key;
    std::uint32_t recno = 0;
};

class CdxTree {
  public:
    // A place in the leaves; valid while `generation` equals the file's.
    struct Position {
        CdxConstNodeRef leaf;
        std::size_t index = 0;
        std::uint64_t generation = 0;
        // Leaves stepped onto in one direction since the position was found or turned:
        // more than the file has pages means the sibling chain runs in a circle.
        std::uint64_t hops = 0;
        int direction = 0;  // 1 right, -1 left, 0 not moved yet
        bool valid() const { return leaf != nullptr; }
    };

    CdxTree(CdxFile& file, std::uint32_t headerOffset, std::size_t keyLength, char trail,
            std::string name);

    const std::string& name() const { return name_; }
    std::size_t keyLength() const { return keyLength_; }
    char trail() const { return trail_; }
    std::uint32_t headerOffset() const { return headerOffset_; }
    bool current(const Position& p) const {
        return p.valid() && p.generation == file_.generation();
    }

    // Each returns false (and an invalid position) when there is no such entry.
    bool first(Position& p);
    bool last(Position& p);
    // The first entry ≥ (key, recno), or > it when strict. key has keyLength bytes.
    bool seek(std::string_view key, std::uint32_t recno, bool strict, Position& p);
    bool next(Position& p);
    bool previous(Position& p);
    std::string_view key(const Position& p) const { return p.leaf->key(p.index); }
    std::uint32_t recno(const Position& p) const { return p.leaf->recnos[p.index]; }

    // One change ahead: the entry a change of tree will look for.
    struct Ahead {
        CdxTree* tree = nullptr;
        std::string_view key;
        std::uint32_t recno = 0;
    };
    // Brings the cached nodes on the way to each entry into the processor's cache, the
    // descents of all of them at once, so that their loads from memory overlap instead of
    // waiting one after the other (at most kMaxAhead; the rest are left out). Only reads cached
    // nodes, never the file, and changes nothing in the trees; a tree whose root is not known
    // yet is skipped. For the changes of one update, right before them: the path found for
    // the first entry of each tree is kept, and that tree's next change starts from it when it
    // looks for the same entry and every node of the path is still the cached one (a node
    // edited since was replaced in the cache: the path holds it, so nobody edited it in place).
    // dropPath lets a kept path go (the update's end).
    static constexpr std::size_t kMaxAhead = 16;
    static void prefetchPaths(const Ahead* ahead, std::size_t count);
    void dropPath();

    // Maintenance (update scope).
    void insert(std::string_view key, std::uint32_t recno);
    bool remove(std::string_view key, std::uint32_t recno);
    // Writes an empty root leaf and points the header at it.
    void initEmpty();
    // Replaces the whole content by entries (sorted), built bottom up with leaves about four
    // fifths full.
    void build(const std::vector<CdxEntry>& sorted);
    // Frees every page of the tree.
    void freeAll();

    // Checks the structure and returns every entry in order (Error 114 naming the tag).
    std::vector<CdxEntry> verify();

  private:
    // A node on the path of a change: the cached node, and the one being changed (from
    // edit: the cached node itself when nobody else holds it, else a copy).
    struct Step {
        CdxConstNodeRef cached;
        CdxNodeRef changed;
        std::size_t index = 0;
        const CdxNode& view() const { return changed ? *changed : *cached; }
    };
    CdxNode& edit(Step& step);
    // Writes the step's changed node; false (nothing written) when it does not fit.
    bool store(Step& step, std::size_t* usedBytes = nullptr);

    std::uint32_t root();
    void setRoot(std::uint32_t root);
    CdxConstNodeRef load(std::uint32_t offset);
    [[noreturn]] void damaged(const std::string& what) const;
    bool descend(std::string_view key, std::uint32_t recno, bool strict, bool toLast, Position& p);
    // Fills path_ from the root to the leaf where (key, recno) belongs.
    void pathTo(std::string_view key, std::uint32_t recno);
    bool stepRight(Position& p);
    bool stepLeft(Position& p);
    // Counts one leaf step of p in direction (Error 114 when the chain runs in a circle).
    void countHop(Position& p, int direction);
    void propagate(std::vector<Step>& path);
    void splitNode(std::vector<Step>& path, std::size_t level);
    std::size_t splitPoint(const CdxNode& n) const;
    void relink(std::uint32_t offset, bool leftLink, std::uint32_t to);
    void fixAfterRemove(std::vector<Step>& path);
    bool mergeWithNeighbour(std::vector<Step>& path, std::size_t level);
    void verifyNode(std::uint32_t offset, int depth, int& leafDepth, std::vector<CdxEntry>& out,
                    std::vector<std::uint32_t>& leaves, std::vector<std::uint32_t>& seen);

    CdxFile& file_;
    std::uint32_t headerOffset_;
    std::size_t keyLength_;
    char trail_;
    std::string name_;
    std::uint32_t root_ = kCdxNone;
    std::uint64_t rootGeneration_ = ~std::uint64_t(0);
    std::vector<Step> path_;  // of the change under way, kept for its capacity
    // The path prefetchPaths found to (readyKey_, readyRecno_) at readyGeneration_, down to the
    // leaf (whose index is left to the change); empty when none.
    std::vector<Step> ready_;
    std::string readyKey_;
    std::uint32_t readyRecno_ = 0;
    std::uint64_t readyGeneration_ = 0;
    bool takeReady(std::string_view key, std::uint32_t recno);
};

}  // namespace xbase
