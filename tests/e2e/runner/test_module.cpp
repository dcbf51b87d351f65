// Transfer modules that misbehave, for the runner's process tests. One source, one behaviour
// per build (TEST_MODULE_MODE): "throw" throws from the entry, "twice" reports an error to the
// handler and then throws, "exit" calls exit(3), "wait"
// writes a line and waits (serving events) until the file "stop" appears in the base folder or
// 20 seconds pass, "abi" answers another interface number.
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "runner/core/runner_host.h"
#include "runner/core/transfer_module.h"

namespace {

void run(bool) {
    const std::string mode = TEST_MODULE_MODE;
    portiva::RunnerHost& host = portiva::host();
    if (mode == "twice") {
        host.errors.report({1705, "Zugriff verweigert", "KQ_LESEN", 0, std::nullopt});
        throw std::runtime_error("Zweiter Fehler");
    }
    if (mode == "throw")
        throw std::runtime_error(
            "Importdatei ist besch\xE4"
            "digt");
    if (mode == "exit") std::exit(3);
    const std::string stop = host.context.globals().basedir + "stop";
    host.context.ui().writeLine("wartet");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (::access(stop.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

#if defined(TEST_MODULE_WRONG_ABI)
extern "C" __attribute__((visibility("default"))) int portiva_module_abi() {
    return PORTIVA_MODULE_ABI + 1;
}
extern "C" __attribute__((visibility("default"))) void portiva_module_entry(bool flag) {
    run(flag);
}
#else
PORTIVA_TRANSFER_MODULE(run)
#endif
