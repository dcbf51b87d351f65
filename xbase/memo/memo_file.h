// Memo files: .FPT (FoxPro, read and write) and .DBT (dBASE III, read).
//
// A memo file holds the long values of M, G and W fields in runs of blocks; the table's record
// holds the number of the first block (0 = empty). The `MemoFile` is owned by its table and
// shares its open mode. In shared use every write goes to new blocks at the end, allocated
// under the memo allocation lock (lock_offsets.h) with the next-free number re-read after
// locking, so that two processes never hand out the same blocks; in exclusive use a value is
// rewritten in place while it fits the blocks it had (and lies in the file's data part).
// Nothing read from the file is trusted past the file's end: a next-free number beyond it is
// put back to the end when the next run is allocated, and a stated memo length that the file
// cannot hold is an error before anything is allocated for it.
//
// .FPT header (512 bytes):
// | off | size | meaning                         |
// |-----|------|---------------------------------|
// | 0   | 4    | next free block, BE             |
// | 6   | 2    | block size in bytes, BE         |
// .FPT block run: | 0 | 4 | type BE (0 binary, 1 text) | 4 | 4 | data length BE | 8 | data |
//
// .DBT of dBASE III (table version 0x83): 512-byte blocks, next free block LE at 0, text ends
// with 0x1A 0x1A.
// .DBT of dBASE IV (table version 0x8B, 0xCB):
// | off | size | meaning                                                   |
// |-----|------|-----------------------------------------------------------|
// | 0   | 4    | next free block, LE                                       |
// | 20  | 2    | block size in bytes, LE (a multiple of 512; 0 = 512)      |
// block run: | 0 | 4 | FF FF 08 00 | 4 | 4 | length LE, these 8 bytes included | 8 | data |
// A dBASE IV block that does not begin with FF FF 08 00 is read as dBASE III text.
//
// A pointer into the header's blocks or past the end of the file is a fault of that one
// value: `fault` names it and the table reads the value as empty.
//
// The file's size is not asked for at every access. Other writers only lengthen the file (a
// pack or zap needs it alone), so the size last seen is a bound below the real one: a value
// that ends within it is there, and only one that seems to lie beyond makes the file be
// measured again; a next-free number past the known end is compared with the measured end
// before it is put back (another writer's new run lies there). A file shortened behind our
// back anyway gives the error of a short read through pread. Through a mapping it would not:
// the rest of the page that holds its new end reads as zeros. So a mapped file is measured once
// for every value read, as the check that its value lies within the file.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "xbase/file/file.h"

namespace xbase {

class MemoFile {
  public:
    enum class Kind { Fpt, Dbt, Dbt4 };
    static constexpr std::uint32_t kFptHeaderSize = 512;
    static constexpr std::uint16_t kDefaultBlockSize = 64;

    // Opens an existing memo file; error 41 when it is missing or its header is invalid.
    static std::unique_ptr<MemoFile> open(FileSystem& fs, const std::string& path, Kind kind,
                                          OpenMode mode);
    // Creates an empty .FPT with the given block size.
    static std::unique_ptr<MemoFile> create(FileSystem& fs, const std::string& path,
                                            std::uint16_t blockSize = kDefaultBlockSize);

    // Why block cannot start a value ("Block 1 liegt im Dateikopf"), or "" when it can.
    std::string fault(std::uint32_t block);
    // The value starting at block; error 41 when the block run lies past the end of the file.
    std::string read(std::uint32_t block);
    // Stores data and returns its first block (0 for an empty value). oldBlock is the value's
    // current block (0 = none); shared selects the append-only rule.
    std::uint32_t write(std::uint32_t oldBlock, const std::string& data, bool binary, bool shared,
                        std::chrono::milliseconds retry);

    std::uint16_t blockSize() const { return blockSize_; }
    File& file() { return *file_; }
    void truncateToEmpty();

  private:
    MemoFile(std::unique_ptr<File> file, Kind kind, std::uint16_t blockSize);
    std::uint32_t readNextFree();
    void writeNextFree(std::uint32_t next);
    std::uint32_t blocksFor(std::size_t length) const;
    std::uint32_t headerBlocks() const;
    std::string readDbtText(std::uint64_t start, std::uint64_t size);
    std::uint32_t endBlock();
    // Whether the file holds end bytes: by the size last seen (for a mapped file only when
    // `measured` says it was measured for this value), else measured again.
    bool holds(std::uint64_t end, bool measured = false);
    void wrote(std::uint64_t end) { known_ = std::max(known_, end); }
    bool fitsInPlace(std::uint32_t oldBlock, std::size_t length);
    std::uint32_t allocate(std::uint32_t count);

    std::unique_ptr<File> file_;
    Kind kind_;
    std::uint16_t blockSize_;
    std::uint64_t known_ = 0;  // the file holds at least this many bytes
};

}  // namespace xbase
