// A server program started by a test: its own process with extra environment variables (how
// the tests hand a server its password, never on a command line), the port it reports on the
// first line of its standard output ("PORT <n>"), stopped when the object goes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace portiva::testing {

class ServerProcess {
  public:
    // Starts the program. Without a known port it is read from the program's first line;
    // with one, the object waits until the port accepts connections.
    ServerProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  int knownPort = 0) {
        int out[2];
        if (::pipe(out) != 0) return;
        std::vector<std::string> envStore = env;
        for (char** e = environ; *e != nullptr; ++e)
            envStore.emplace_back(*e);
        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        for (const std::string& e : envStore)
            envp.push_back(const_cast<char*>(e.c_str()));
        args.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
        if (pid_ > 0) port_ = knownPort > 0 ? awaitPort(knownPort) : readPort();
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool running() const { return pid_ > 0 && port_ > 0; }
    int port() const { return port_; }

  private:
    static int awaitPort(int port) {
        for (int attempt = 0; attempt < 150; ++attempt) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<std::uint16_t>(port));
            const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            if (ok) return port;
            ::usleep(100 * 1000);
        }
        return 0;
    }

    int readPort() {
        std::string line;
        char c;
        pollfd p{out_, POLLIN, 0};
        while (line.find('\n') == std::string::npos) {
            if (::poll(&p, 1, 15000) <= 0 || ::read(out_, &c, 1) != 1) return 0;
            line += c;
        }
        return line.starts_with("PORT ") ? std::stoi(line.substr(5)) : 0;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
};

// A port that was free a moment ago, for servers that must be told their port.
inline int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace portiva::testing
