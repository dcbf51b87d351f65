/*
 * Turns a Ctrl and right click on the title label into a status message naming a module. The click
 * handler takes the chain of levels from the function put in with setLevels or, without one, from
 * runningLevels, which reads it from Linux's /proc. moduleMessage then picks one level by its
 * position, so the order and number of entries decide the result.
 */
#include "runner/forms/win_title.h"

#include <QMouseEvent>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runner/core/runner_context.h"
#include "runner/forms/form_context.h"
#include "runner/ui/qt_text.h"

namespace portiva {

namespace {

// An unreadable time gives an empty string, on which the caller leaves out the brackets. The day
// is that of the local time zone.
std::string fileDate(const std::string& path) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec) return {};
    const auto system = std::chrono::file_clock::to_sys(written);
    const std::time_t t = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// An empty folder would be a prefix of every path, so it is ruled out first.
bool inFolder(const std::string& path, const std::string& folder) {
    return !folder.empty() && path.rfind(folder, 0) == 0;
}

}  // namespace

std::string moduleMessage(const std::vector<std::string>& levels) {
    const int count = static_cast<int>(levels.size());
    int chosen = 0;
    // A chain of 4 chooses level 2, one of 6 level 4, and 12 or more level 10; with 3 or fewer
    // nothing qualifies.
    for (int level = 2; level <= 10; ++level) {
        if (level + 2 <= count) chosen = level;
    }
    if (chosen == 0) return {};
    const std::string& file = levels[static_cast<std::size_t>(chosen - 1)];
    std::string message = "Modul: " + file;
    if (std::filesystem::is_regular_file(file)) {
        if (const std::string date = fileDate(file); !date.empty()) message += " [" + date + "]";
    }
    return message;
}

std::vector<std::string> runningLevels(const FormContext& context) {
    std::vector<std::string> levels;
    std::error_code ec;
    // On failure an empty name still takes the first place, so the later levels keep their
    // numbers.
    levels.push_back(std::filesystem::read_symlink("/proc/self/exe", ec).string());
    if (context.runner) {
        const RunnerGlobals& g = context.runner->globals();
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line)) {
            const std::size_t slash = line.find('/');
            if (slash == std::string::npos) continue;
            const std::string path = line.substr(slash);
            const bool module = inFolder(path, g.progdir) || inFolder(path, g.basedir);
            // The maps list a library once per mapped segment, hence the search for duplicates.
            if (module && path.ends_with(".so") &&
                std::find(levels.begin(), levels.end(), path) == levels.end()) {
                levels.push_back(path);
            }
        }
    }
    // These two entries give the last loaded module the two followers that moduleMessage asks for.
    levels.push_back("FORM");
    levels.push_back("WINTITLE.RIGHTCLICK");
    return levels;
}

WinTitle::WinTitle(FormContext& context, QWidget* parent) : QLabel(parent), context_(context) {
    setObjectName(QStringLiteral("WinTitle"));
    QFont f = font();
    f.setPointSize(18);
    setFont(f);
}

void WinTitle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton || !(event->modifiers() & Qt::ControlModifier)) {
        QLabel::mousePressEvent(event);
        return;
    }
    const std::string message = moduleMessage(levels_ ? levels_() : runningLevels(context_));
    if (!message.empty() && context_.runner) context_.runner->ui().statusMessage(message, 0);
}

}  // namespace portiva
