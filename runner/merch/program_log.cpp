/*
 * Appends time-stamped lines to a log file named after the running executable. `WriteLog` builds
 * the complete line first, then opens the file, writes once and closes it, so no descriptor is
 * kept between calls.
 */
#include "runner/merch/program_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "runner/core/runner_context.h"
#include "runner/util/calendar.h"
#include "xbase/base/codepage.h"
#include "xbase/expr/expr_format.h"

namespace portiva {
namespace {

// The link names the executable itself, whatever the working directory or the arguments are. If it
// cannot be read, the empty result makes `programLogPath` use `_taldor`.
std::string programStem() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    std::string stem = exe.stem().string();
    for (char& c : stem)
        c = static_cast<char>(xbase::upper1252(static_cast<std::uint8_t>(c)));
    return stem;
}

}  // namespace

std::string programLogPath(RunnerContext& ctx) {
    std::string name = programStem();
    if (name.empty()) name = ctx.globals()._taldor;
    return (std::filesystem::path(ctx.globals().logdir) / (name + ".LOG")).string();
}

void WriteLog(RunnerContext& ctx, std::string_view text) {
    const xbase::Value now = xbase::Value::dateTime(localDateTimeFromUnix(std::time(nullptr)));
    std::string line = xbase::displayText(now, ctx.evalContext().settings());
    line += ":  ";
    line += text;
    line += "\r\n";
    // The file is created on the first line, and child programs started later do not inherit the
    // descriptor.
    const int fd =
        ::open(programLogPath(ctx).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;  // a log that cannot be written is ignored
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

}  // namespace portiva
