// Benchmarks of the runner's utility library: settings-file reads (which never cache, so each
// one parses the file), atomic settings-file writes, checksums and date parsing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "runner/util/checksums.h"
#include "runner/util/date_texts.h"
#include "runner/util/ini_access.h"

namespace portiva {
namespace {

// A settings file of the size installations have: 20 sections of 15 keys.
class SettingsFile {
  public:
    SettingsFile() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/portiva-bench-XXXXXX";
        dir_ = mkdtemp(pattern);
        path_ = dir_ + "/TILVERO.INI";
        std::ofstream out(path_, std::ios::binary);
        for (int s = 0; s < 20; ++s) {
            out << "[Section" << s << "]\r\n";
            for (int k = 0; k < 15; ++k)
                out << "Key" << k << "=value " << s << "/" << k << "\r\n";
            out << "\r\n";
        }
    }
    ~SettingsFile() { std::filesystem::remove_all(dir_); }
    const std::string& path() const { return path_; }

  private:
    std::string dir_, path_;
};

// Asks for the last key of the last section, so a search from the top passes all 300 keys before
// it finds the value.
void BM_GetIniVal(benchmark::State& state) {
    SettingsFile file;
    const IniAccess ini(file.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.Get_IniVal("Section19", "Key14", "x"));
}
BENCHMARK(BM_GetIniVal);

// The counter gives each write a value different from the one before, so no write repeats what the
// file already holds. The key lies in the middle of the file.
void BM_SetIniVal(benchmark::State& state) {
    SettingsFile file;
    const IniAccess ini(file.path());
    int n = 0;
    for (auto _ : state)
        ini.Set_IniVal("Section10", "Key7", std::to_string(n++));
}
BENCHMARK(BM_SetIniVal);

// Run with 64 bytes and with 1 MiB: the short input shows the cost of a call, the long one the
// throughput. Bytes processed are iterations times input size.
void BM_Crc32(benchmark::State& state) {
    const std::string data(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(CRC_32(data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(64)->Arg(1 << 20);

void BM_Crc16(benchmark::State& state) {
    const std::string data(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(CRC_16(data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// The same two sizes as for CRC_32, so the two checksums can be compared directly.
BENCHMARK(BM_Crc16)->Arg(64)->Arg(1 << 20);

void BM_ParseDate(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Parse_Date("05.03.2014", "DD.MM.CCYY", xbase::DateFormat::German));
    }
}
BENCHMARK(BM_ParseDate);

}  // namespace
}  // namespace portiva

BENCHMARK_MAIN();
