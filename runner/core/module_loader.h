// Finding, loading and running a transfer module.
//
// `findModule` looks for the module's file ("kq_imprt.so") in the given folders, in that order,
// in any letter case. `runModule` loads it with dlopen(RTLD_NOW | RTLD_LOCAL), checks that its
// `portiva_module_abi` answers the runner's number and calls `portiva_module_entry(true)`. A
// module that cannot be found, is not a loadable shared object, lacks the two functions or was
// built for another interface number is refused with a `RunnerError` before any of its code
// runs (static constructors aside); an exception that leaves the entry is passed on as it is.
// A loaded module is never unloaded: objects it registered may live until the process ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace portiva {

// Number of the errors raised here (the platform's "file does not exist" for a missing one).
inline constexpr int kModuleNotFound = 1;
inline constexpr int kModuleNotLoadable = 1098;

std::optional<std::string> findModule(const std::vector<std::string>& folders,
                                      const std::string& fileName);

// `procedure` is the module's name as the error handler shows it ("KQ_IMPRT").
void runModule(const std::vector<std::string>& folders, const std::string& fileName,
               const std::string& procedure);

}  // namespace portiva
