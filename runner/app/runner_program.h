// The program `portiva`: start sequence, dispatch to the transfer module and shutdown.
//
// `runPortiva` is the whole life of the process: the start parameters decide the transfer
// word; the context, the application object `goApp`, the instance lock, the error handler, the
// settings file, `Taldor_Init` and the main window are set up in the platform's order; the
// start line is logged, the import or export module runs, the end line is logged, and
// `ShutDown` releases forms, tables, the lock and `goApp`. Closing the main window, SIGTERM and
// SIGINT run the same `ShutDown` (the end line is not written then; a second signal ends the
// process at once). A module that calls exit() is reported and the process ends with code 0.
// The result is always 0.
#pragma once

#include <string>
#include <vector>

namespace portiva {

int runPortiva(int argc, char** argv);

}  // namespace portiva
