// FTP transfer rates on loopback: `Ftp_Class` down and up in steps of 4096 bytes (the
// procedure library's step) and of larger steps, beside the `curl` program on the command line
// against the same server in the same run. The server is vsftpd with a private configuration
// when it runs here, else pyftpdlib. The file is 200 MB (FTP_BENCH_MB to change it).
//
//   build/bin/comm_ftp_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "ftp_servers.h"
#include "runner/comm/ftp_class.h"

namespace portiva {
namespace {

namespace fs = std::filesystem;
using testing::FtpServerKind;
using testing::FtpTestServer;

std::size_t fileBytes() {
    const char* mb = std::getenv("FTP_BENCH_MB");
    return static_cast<std::size_t>(mb != nullptr ? std::atoi(mb) : 200) * 1024 * 1024;
}

// One server and one local folder for the whole run.
struct Setup {
    Setup() {
        server = std::make_unique<FtpTestServer>(FtpServerKind::Vsftpd);
        if (!server->problem().empty()) {
            server = std::make_unique<FtpTestServer>(FtpServerKind::Pyftpdlib);
        }
        // The local side in memory when it can be, so that the disk's write-back does not
        // stand in for the transfer; both clients write to the same place.
        char pattern[] = "/dev/shm/ftp-bench-XXXXXX";
        char fallback[] = "/tmp/ftp-bench-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        local = made != nullptr ? made : ::mkdtemp(fallback);
        std::string block(1 << 20, '\0');
        std::mt19937 gen(7);
        for (char& c : block)
            c = static_cast<char>(gen());
        std::ofstream out(local / "big.bin", std::ios::binary);
        for (std::size_t done = 0; done < fileBytes(); done += block.size())
            out << block;
        out.close();
        fs::copy_file(local / "big.bin", server->root() / "big.bin");
        ::sync();
        // curl reads the login from a file, so that no password is on its command line
        std::ofstream(local / "curl.conf")
            << "user = \"" << server->user() << ":" << server->password() << "\"\n";
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(local, ec);
    }
    std::unique_ptr<FtpTestServer> server;
    fs::path local;
};

Setup& setup() {
    static Setup s;
    return s;
}

void connect(Ftp_Class& ftp) {
    ftp.nhttpport = setup().server->port();
    ftp.lpassiveftp = true;
    ftp.FtpConnect("127.0.0.1", setup().server->user(), setup().server->password());
}

void BM_FtpDownload(benchmark::State& state) {
    Ftp_Class ftp;
    connect(ftp);
    ftp.nftpworkbuffersize = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (ftp.FtpGetFileEx("big.bin", setup().local / "down.bin") != 0) {
            state.SkipWithError(ftp.cerrormsg.c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes()));
}
BENCHMARK(BM_FtpDownload)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FtpUpload(benchmark::State& state) {
    Ftp_Class ftp;
    connect(ftp);
    ftp.nftpworkbuffersize = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (ftp.FtpSendFileEx(setup().local / "big.bin", "up.bin") != 0) {
            state.SkipWithError(ftp.cerrormsg.c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes()));
}
BENCHMARK(BM_FtpUpload)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

int runCurl(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"/usr/bin/curl", "-s", "-S", "-K",
                                    (setup().local / "curl.conf").string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string serverUrl(const std::string& name) {
    return "ftp://127.0.0.1:" + std::to_string(setup().server->port()) + "/" + name;
}

void BM_CurlProgramDownload(benchmark::State& state) {
    for (auto _ : state) {
        if (runCurl({"-o", (setup().local / "curl-down.bin").string(), serverUrl("big.bin")})) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes()));
}
BENCHMARK(BM_CurlProgramDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlProgramUpload(benchmark::State& state) {
    for (auto _ : state) {
        if (runCurl({"-T", (setup().local / "big.bin").string(), serverUrl("curl-up.bin")})) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes()));
}
BENCHMARK(BM_CurlProgramUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace portiva

BENCHMARK_MAIN();
