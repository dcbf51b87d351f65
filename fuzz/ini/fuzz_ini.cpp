// The settings file reader: the input is a settings file. Its bytes must come back unchanged,
// lookups must not fail, and a value set must read back and leave the rest of the file alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runner/util/ini_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    portiva::IniDocument doc(bytes);
    if (doc.bytes() != bytes) std::abort();  // reading alone changed the file
    for (const char* section : {"GENERAL", "general", "", "["}) {
        doc.keys(section);
        doc.value(section, "DATADIR");
    }
    doc.setValue("Fuzz", "Wert", "42");
    const auto back = doc.value("Fuzz", "Wert");
    if (!back || *back != "42") std::abort();  // a value set does not read back
    portiva::IniDocument reread(doc.bytes());
    if (reread.value("Fuzz", "Wert") != back) std::abort();
    return 0;
}
