// The PDF writer module: a shared object "pdfwrite.so" in the program folder, whose presence
// switches PDF output of reports on.
//
// The module exports two C functions: `portiva_pdfwrite_abi`, answering the interface number
// it was built for, and `portiva_pdfwrite(report, message, title, clause)`, which writes the
// report over the current table into a PDF file by itself (texts in Windows-1252; nothing is
// expected back). It reaches the running runner through `portiva::host()` like a transfer
// module. Write one as
//
//     #include "runner/core/pdf_module.h"
//     static void write(const char* report, const char* message, const char* title,
//                       const char* clause) { ... }
//     PORTIVA_PDF_MODULE(write)
//
// `runPdfModule` loads the file with dlopen(RTLD_NOW | RTLD_LOCAL), checks the number, calls
// the function and unloads the module again, so that the next call loads it afresh. A file
// that cannot be loaded, lacks the functions or answers another number is refused with a
// `RunnerError` before its function runs; an exception that leaves the function is passed on
// (the module is unloaded all the same).
#pragma once

#include <string>

#define PORTIVA_PDF_MODULE_ABI 1

#define PORTIVA_PDF_MODULE(function)                                                      \
    extern "C" __attribute__((visibility("default"))) int portiva_pdfwrite_abi() {        \
        return PORTIVA_PDF_MODULE_ABI;                                                    \
    }                                                                                     \
    extern "C" __attribute__((visibility("default"))) void portiva_pdfwrite(              \
        const char* report, const char* message, const char* title, const char* clause) { \
        function(report, message, title, clause);                                         \
    }

namespace portiva {

inline constexpr const char* kPdfModuleFile = "pdfwrite.so";

void runPdfModule(const std::string& modulePath, const std::string& report,
                  const std::string& message, const std::string& title, const std::string& clause);

}  // namespace portiva
