/*
 * Searches the folders for a module, loads it and checks its interface before giving it control.
 * Each step that fails throws with the caller's procedure name, so the next one can rely on a
 * path, a handle and both functions being there. The handle is not kept, since nothing closes it
 * later.
 */
#include "runner/core/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include "runner/core/directory_tree.h"
#include "runner/core/runner_error.h"
#include "runner/core/transfer_module.h"

namespace portiva {

namespace {

using AbiFunction = int (*)();
using EntryFunction = void (*)(bool);

template <typename F>
F symbol(void* handle, const char* name) {
    return reinterpret_cast<F>(::dlsym(handle, name));
}

}  // namespace

std::optional<std::string> findModule(const std::vector<std::string>& folders,
                                      const std::string& fileName) {
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        const std::string path = findNoCase(folder, fileName);
        // Tests existence only: a file that is there but cannot be read is still returned, and
        // then fails in dlopen as not loadable.
        if (::access(path.c_str(), F_OK) == 0) return path;
    }
    return std::nullopt;
}

void runModule(const std::vector<std::string>& folders, const std::string& fileName,
               const std::string& procedure) {
    const std::optional<std::string> path = findModule(folders, fileName);
    if (!path) {
        // The literal is split after \xDC because a hex escape takes in every hex digit that
        // follows, and "be" would be read as two more.
        throw RunnerError(kModuleNotFound,
                          "Das \xDC"
                          "bertragungsmodul " +
                              fileName + " wurde nicht gefunden.",
                          procedure);
    }
    // RTLD_NOW makes an unresolved function fail here, with a reason to report, instead of in the
    // middle of a transfer.
    void* handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and the result kept; "?"
        // stands in for null.
        const char* reason = ::dlerror();
        throw RunnerError(kModuleNotLoadable,
                          "Das \xDC"
                          "bertragungsmodul " +
                              *path + " kann nicht geladen werden: " + (reason ? reason : "?"),
                          procedure);
    }
    const auto abi = symbol<AbiFunction>(handle, "portiva_module_abi");
    const auto entry = symbol<EntryFunction>(handle, "portiva_module_entry");
    if (!abi || !entry) {
        throw RunnerError(kModuleNotLoadable,
                          "Das \xDC"
                          "bertragungsmodul " +
                              *path + " ist kein Modul dieses Programms.",
                          procedure);
    }
    // The casts above check no signature, so this number is the only sign that the entry fits; it
    // must be compared before the entry is called.
    if (const int number = abi(); number != PORTIVA_MODULE_ABI) {
        throw RunnerError(kModuleNotLoadable,
                          "Das \xDC"
                          "bertragungsmodul " +
                              *path +
                              " passt nicht zu diesem "
                              "Programm (Schnittstelle " +
                              std::to_string(number) + ", erwartet " +
                              std::to_string(PORTIVA_MODULE_ABI) + ").",
                          procedure);
    }
    entry(true);
}

}  // namespace portiva
