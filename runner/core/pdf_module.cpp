/*
 * Runs the PDF writer within one load and unload of its module. The handle goes to a guard as soon
 * as it is known to be valid, and the two exported functions are then looked up, checked and
 * called in turn. Refusals share one helper that throws under a fixed procedure name.
 */
#include "runner/core/pdf_module.h"

#include <dlfcn.h>

#include "runner/core/module_loader.h"
#include "runner/core/runner_error.h"

namespace portiva {

namespace {

using AbiFunction = int (*)();
using WriteFunction = void (*)(const char*, const char*, const char*, const char*);

constexpr const char* kProcedure = "PDFWRITE";

// Closes the module when the call is over, also when it threw.
struct LoadedModule {
    void* handle;
    ~LoadedModule() { ::dlclose(handle); }
};

// Never returns, so the checks in runPdfModule need no return of their own; `why` continues the
// sentence begun here.
[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw RunnerError(kModuleNotLoadable, "Das PDF-Modul " + path + " " + why, kProcedure);
}

}  // namespace

void runPdfModule(const std::string& modulePath, const std::string& report,
                  const std::string& message, const std::string& title, const std::string& clause) {
    void* handle = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        refuse(modulePath, std::string("kann nicht geladen werden: ") + (reason ? reason : "?"));
    }
    // Must follow the null check, as the destructor closes the handle untested. A refusal further
    // down unloads the module through it.
    const LoadedModule module{handle};
    const auto abi = reinterpret_cast<AbiFunction>(::dlsym(handle, "portiva_pdfwrite_abi"));
    const auto write = reinterpret_cast<WriteFunction>(::dlsym(handle, "portiva_pdfwrite"));
    if (!abi || !write) refuse(modulePath, "ist kein PDF-Modul dieses Programms.");
    if (const int number = abi(); number != PORTIVA_PDF_MODULE_ABI) {
        refuse(modulePath, "passt nicht zu diesem Programm (Schnittstelle " +
                               std::to_string(number) + ", erwartet " +
                               std::to_string(PORTIVA_PDF_MODULE_ABI) + ").");
    }
    // The pointers belong to the caller's strings, so the module must copy whatever it keeps
    // beyond the call.
    write(report.c_str(), message.c_str(), title.c_str(), clause.c_str());
}

}  // namespace portiva
