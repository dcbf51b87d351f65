// The version of the procedure library, for modules and the runner to show.
#include "runner/core/transfer_module.h"

extern "C" __attribute__((visibility("default"))) int portiva_library_abi() {
    return PORTIVA_MODULE_ABI;
}
