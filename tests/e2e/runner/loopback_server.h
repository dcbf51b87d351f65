// A one-shot TCP server on loopback for the runner's network tests: it accepts one
// connection, sends its answer (possibly nothing) and closes, or, when told to hold, keeps the
// connection open without a word until it is destroyed. Runs in a thread of its own.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace portiva::testing {

class LoopbackServer {
  public:
    // port 0: any free port.
    explicit LoopbackServer(std::string answer, int port = 0, bool hold = false)
        : answer_(std::move(answer)), hold_(hold) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 1) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            if (!answer_.empty()) ::send(c, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            if (hold_) {
                char byte;
                ::recv(c, &byte, 1, 0);  // until the client goes
            }
            ::shutdown(c, SHUT_RDWR);
            ::close(c);
        });
    }
    ~LoopbackServer() {
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool listening() const { return fd_ >= 0; }
    int port() const { return port_; }

  private:
    std::string answer_;
    bool hold_ = false;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace portiva::testing
