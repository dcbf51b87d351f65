#include "xbase/memo/memo_file.h"

#include <algorithm>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"
#include "xbase/file/lock_offsets.h"
#include "xbase/file/scoped_byte_lock.h"

namespace xbase {
namespace {

[[noreturn]] void invalid(const File& f, const std::string& why) {
    throw Error(err::kMemoMissing, "Memodatei fehlt oder ist ungültig (" + why + "): " + f.path());
}

constexpr std::uint16_t kDbtBlockSize = 512;

}  // namespace

MemoFile::MemoFile(std::unique_ptr<File> file, Kind kind, std::uint16_t blockSize)
    : file_(std::move(file)), kind_(kind), blockSize_(blockSize) {}

std::unique_ptr<MemoFile> MemoFile::open(FileSystem& fs, const std::string& path, Kind kind,
                                         OpenMode mode) {
    const auto found = fs.findNoCase(path);
    if (!found) throw Error(err::kMemoMissing, "Memodatei fehlt: " + path);
    auto file = fs.open(*found, mode);
    unsigned char h[8];
    if (!readFully(*file, 0, h, sizeof h)) invalid(*file, "Kopf");
    std::uint16_t bs = kDbtBlockSize;
    if (kind == Kind::Fpt) {
        bs = bytes::be16(h + 6);
        if (bs == 0) bs = 1;  // block size 0 is taken as 1-byte blocks
    } else if (kind == Kind::Dbt4) {
        unsigned char b[2];
        if (!readFully(*file, 20, b, sizeof b)) invalid(*file, "Kopf");
        bs = bytes::le16(b);
        if (bs == 0) bs = kDbtBlockSize;
        if (bs % kDbtBlockSize != 0) invalid(*file, "Blockgröße " + std::to_string(bs));
    }
    return std::unique_ptr<MemoFile>(new MemoFile(std::move(file), kind, bs));
}

std::unique_ptr<MemoFile> MemoFile::create(FileSystem& fs, const std::string& path,
                                           std::uint16_t blockSize) {
    auto file = fs.create(path);
    std::string h(kFptHeaderSize, '\0');
    const std::uint32_t first = (kFptHeaderSize + blockSize - 1) / blockSize;
    bytes::putBe32(h.data(), first);
    bytes::putBe16(h.data() + 6, blockSize);
    file->writeAt(0, h.data(), h.size());
    return std::unique_ptr<MemoFile>(new MemoFile(std::move(file), Kind::Fpt, blockSize));
}

std::uint32_t MemoFile::headerBlocks() const {
    return (kFptHeaderSize + blockSize_ - 1) / blockSize_;
}

bool MemoFile::holds(std::uint64_t end, bool measured) {
    if (end <= known_ && (measured || !file_->mapped())) return true;
    known_ = file_->size();
    return end <= known_;
}

std::string MemoFile::fault(std::uint32_t block) {
    if (block == 0) return {};
    if (block < headerBlocks()) return "Block " + std::to_string(block) + " liegt im Dateikopf";
    if (!holds(std::uint64_t(block) * blockSize_ + 1))
        return "Block " + std::to_string(block) + " liegt hinter dem Dateiende";
    return {};
}

// dBASE III text: up to 0x1A 0x1A; a file whose texts end with a single 0x1A has none, so
// without a double mark up to the end of the file the first single one ends the text.
std::string MemoFile::readDbtText(std::uint64_t start, std::uint64_t size) {
    std::string out;
    char buf[kDbtBlockSize];
    for (std::uint64_t off = start; off < size; off += kDbtBlockSize) {
        const std::size_t n = file_->readAt(off, buf, sizeof buf);
        if (n == 0) break;
        const std::size_t from = out.empty() ? 0 : out.size() - 1;
        out.append(buf, n);
        const auto end = out.find("\x1A\x1A", from);
        if (end != std::string::npos) {
            out.resize(end);
            return out;
        }
    }
    const auto single = out.find('\x1A');
    if (single != std::string::npos) out.resize(single);
    return out;
}

std::string MemoFile::read(std::uint32_t block) {
    if (block == 0) return {};
    const std::string why = fault(block);
    if (!why.empty()) invalid(*file_, why);
    const std::uint64_t start = std::uint64_t(block) * blockSize_;
    unsigned char h[8];
    // dBASE III text runs up to its end mark or the end of the file: that end is measured.
    if (kind_ == Kind::Dbt) return readDbtText(start, file_->size());
    if (kind_ == Kind::Dbt4) {
        static constexpr unsigned char kRunMark[4] = {0xFF, 0xFF, 0x08, 0x00};
        if (!readFully(*file_, start, h, sizeof h) || !std::equal(h, h + 4, kRunMark))
            return readDbtText(start, file_->size());
        const std::uint32_t stored = bytes::le32(h + 4);
        const std::uint32_t length = stored < 8 ? 0 : stored - 8;
        if (!holds(start + 8 + length, true)) invalid(*file_, "Memo länger als die Datei");
        std::string out(length, '\0');
        if (!readFully(*file_, start + 8, out.data(), length)) invalid(*file_, "Lesefehler");
        return out;
    }
    if (!readFully(*file_, start, h, sizeof h))
        invalid(*file_, "Block " + std::to_string(block) + " hinter dem Dateiende");
    const std::uint32_t length = bytes::be32(h + 4);
    if (!holds(start + 8 + length, true)) invalid(*file_, "Memo länger als die Datei");
    std::string out(length, '\0');
    if (!readFully(*file_, start + 8, out.data(), length)) invalid(*file_, "Lesefehler");
    return out;
}

std::uint32_t MemoFile::blocksFor(std::size_t length) const {
    return static_cast<std::uint32_t>((8 + length + blockSize_ - 1) / blockSize_);
}

std::uint32_t MemoFile::readNextFree() {
    unsigned char h[4];
    if (!readFully(*file_, 0, h, 4)) invalid(*file_, "Kopf");
    return bytes::be32(h);
}

void MemoFile::writeNextFree(std::uint32_t next) {
    unsigned char h[4];
    bytes::putBe32(h, next);
    file_->writeAt(0, h, 4);
}

// The block after the last one the file holds: where a next-free number beyond the end of the
// file is put back to (another writer's unfinished run, or damage).
std::uint32_t MemoFile::endBlock() {
    known_ = file_->size();
    const std::uint64_t end = (known_ + blockSize_ - 1) / blockSize_;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(end, 0xFFFFFFFFu));
}

// Whether the value at oldBlock lies wholly inside the data part of the file and has room
// for length bytes: only then may it be overwritten where it is.
bool MemoFile::fitsInPlace(std::uint32_t oldBlock, std::size_t length) {
    if (oldBlock < headerBlocks()) return false;
    unsigned char h[8];
    const std::uint64_t at = std::uint64_t(oldBlock) * blockSize_;
    if (!readFully(*file_, at, h, 8)) return false;
    const std::uint32_t oldLength = bytes::be32(h + 4);
    return holds(at + 8 + oldLength, true) && blocksFor(oldLength) >= blocksFor(length);
}

std::uint32_t MemoFile::write(std::uint32_t oldBlock, const std::string& data, bool binary,
                              bool shared, std::chrono::milliseconds retry) {
    if (kind_ != Kind::Fpt)
        throw Error(err::kReadOnly, "dBASE-Memodateien werden nur gelesen: " + file_->path());
    if (data.empty()) return 0;
    if (data.size() > 0xFFFFFFFFu - 8)
        throw Error(err::kWriteError, "Memo zu lang für die Memodatei: " + file_->path());
    std::string run(8, '\0');
    bytes::putBe32(run.data(), binary ? 0 : 1);
    bytes::putBe32(run.data() + 4, static_cast<std::uint32_t>(data.size()));
    run += data;
    if (!shared && oldBlock != 0 && fitsInPlace(oldBlock, data.size())) {
        file_->writeAt(std::uint64_t(oldBlock) * blockSize_, run.data(), run.size());
        wrote(std::uint64_t(oldBlock) * blockSize_ + run.size());
        return oldBlock;
    }
    const ScopedByteLock allocation(*file_, lockpos::kMemoAllocation, 1, LockKind::Exclusive, retry,
                                    shared);
    if (shared && !allocation.held())
        throw Error(err::kFileInUseByOther, "Memodatei wird von anderem benutzt: " + file_->path());
    const std::uint32_t block = allocate(blocksFor(data.size()));
    run.resize(std::uint64_t(blocksFor(data.size())) * blockSize_, '\0');
    file_->writeAt(std::uint64_t(block) * blockSize_, run.data(), run.size());
    wrote(std::uint64_t(block) * blockSize_ + run.size());
    writeNextFree(block + blocksFor(data.size()));
    return block;
}

// The first block of a new run of `count` blocks, under the allocation lock (or alone). The
// next-free number is trusted only inside the file: one far beyond its end (seen in damaged
// files) would make a sparse file of gigabytes, so it is put back to the end of the file.
std::uint32_t MemoFile::allocate(std::uint32_t count) {
    std::uint32_t block = std::max(readNextFree(), headerBlocks());
    // Within the known size the number needs no check: the file only grows meanwhile.
    if (std::uint64_t(block) * blockSize_ > known_)
        block = std::min(block, std::max(endBlock(), headerBlocks()));
    if (std::uint64_t(block) + count > 0xFFFFFFFFu)
        throw Error(err::kWriteError, "Memodatei ist voll: " + file_->path());
    return block;
}

void MemoFile::truncateToEmpty() {
    const std::uint32_t first = headerBlocks();
    file_->truncate(kFptHeaderSize);
    writeNextFree(first);
    file_->truncate(std::uint64_t(first) * blockSize_);
    known_ = std::uint64_t(first) * blockSize_;
}

}  // namespace xbase
