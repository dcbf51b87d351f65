// The memo reader: the input is a memo file, opened as .FPT and as .DBT, and the value at every
// block from 0 up to the end of the file (at most the first blocks) is read, header blocks
// included. Errors of the engine are the expected answer to a damaged file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/memory_file_system.h"
#include "xbase/base/error.h"
#include "xbase/memo/memo_file.h"

namespace {

constexpr std::uint32_t kBlocksRead = 64;

void readBlocks(fuzzing::MemoryFileSystem& fs, xbase::MemoFile::Kind kind) {
    std::unique_ptr<xbase::MemoFile> memo;
    try {
        memo = xbase::MemoFile::open(fs, "m", kind, xbase::OpenMode::ReadOnly);
    } catch (const xbase::Error&) {
        return;  // refused as damaged
    }
    const std::uint64_t blocks = memo->file().size() / memo->blockSize() + 1;
    for (std::uint32_t block = 0; block < blocks && block < kBlocksRead; ++block) {
        try {
            memo->read(block);
        } catch (const xbase::Error&) {
            // a block run past the end: the next block is still read
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::MemoryFileSystem fs;
    fs.put("m", std::string(reinterpret_cast<const char*>(data), size));
    readBlocks(fs, xbase::MemoFile::Kind::Fpt);
    readBlocks(fs, xbase::MemoFile::Kind::Dbt);
    return 0;
}
