// The DBF header and record decoder: the input is a table file, opened read-only beside an
// empty memo file of each kind, and every field of the first records is decoded (memo fields
// read their blocks). Errors of the engine are the expected answer to a damaged table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/memory_file_system.h"
#include "xbase/base/error.h"
#include "xbase/table/table.h"

namespace {

constexpr std::uint32_t kRecordsRead = 64;

// Empty memo files: an .FPT with 64-byte blocks, next free block 8; a .DBT, next free block 1.
std::string emptyFpt() {
    std::string h(512, '\0');
    h[3] = 8;
    h[7] = 64;
    return h;
}
std::string emptyDbt() {
    std::string h(512, '\0');
    h[0] = 1;
    return h;
}

void readRecords(xbase::Table& table) {
    std::string record;
    xbase::Value value;
    const std::uint32_t count = table.recordCount();
    for (std::uint32_t recno = 1; recno <= count && recno <= kRecordsRead; ++recno) {
        if (!table.readRecord(recno, record, true)) break;
        for (const xbase::Field* f : table.structure().userFields()) {
            try {
                table.getValue(record, *f, value);
            } catch (const xbase::Error&) {
                // a damaged memo pointer: the other fields are still read
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::MemoryFileSystem fs;
    fs.put("t.dbf", std::string(reinterpret_cast<const char*>(data), size));
    fs.put("t.fpt", emptyFpt());
    fs.put("t.dbt", emptyDbt());
    try {
        auto table =
            xbase::Table::open(fs, "t.dbf", xbase::Access::ReadOnly, std::chrono::milliseconds(0));
        readRecords(*table);
    } catch (const xbase::Error&) {
        // refused as damaged
    }
    return 0;
}
