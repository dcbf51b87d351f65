#include <QApplication>
#include <cstdlib>
#include <iostream>

#include "tools/portiva-report/report_command.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool preview = false;
    for (const std::string& a : args)
        preview = preview || a == "--preview";
    // Files and printers need no display; only the preview shows a window (without a display
    // the command says so instead of failing to start).
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if ((!preview || !display) && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return portiva::runReportCommand(args, std::cout, std::cerr);
}
