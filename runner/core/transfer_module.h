// What a transfer module exports, for the modules' authors and the runner's loader.
//
// A transfer module is a shared object (`kq_imprt.so`, `kq_exprt.so`) built against
// libportiva. It exports two C functions: `portiva_module_abi`, which answers the interface
// number the module was built for, and `portiva_module_entry`, which the runner calls once with
// true. The module reaches the running runner (context, error handler, application object)
// through `portiva::host()` (runner_host.h); nothing else is passed. Write a module as
//
//     #include "runner/core/transfer_module.h"
//     static void run(bool flag) { ... }
//     PORTIVA_TRANSFER_MODULE(run)
//
// An exception that leaves the entry reaches the runner's error handler.
#pragma once

// Raised whenever what a module may rely on changes incompatibly.
#define PORTIVA_MODULE_ABI 1

#define PORTIVA_TRANSFER_MODULE(function)                                                    \
    extern "C" __attribute__((visibility("default"))) int portiva_module_abi() {             \
        return PORTIVA_MODULE_ABI;                                                           \
    }                                                                                        \
    extern "C" __attribute__((visibility("default"))) void portiva_module_entry(bool flag) { \
        function(flag);                                                                      \
    }
