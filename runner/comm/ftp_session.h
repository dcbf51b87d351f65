// One FTP connection on a libcurl easy handle, and the server replies of its last request.
//
// `FtpSession` owns the handle; every request runs on it, so libcurl keeps the control
// connection between requests. A request names its URL and what it does (check only, fetch,
// store, custom listing command, commands before and after); data flows through the request's
// sink and source. The server's replies of the last request are kept with the command each
// answers (a password is never kept: "PASS" and "ACCT" lines are kept as "PASS ***", and the
// password in a reply text becomes "***"). Used from one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runner/comm/ftp_address.h"

namespace portiva {

struct FtpLogin {
    std::string host;  // where libcurl connects (the server, or an FTP proxy)
    int port = 21;
    std::string user;  // for an FTP proxy "user@server[:port]"
    std::string password;
    bool passive = false;
    FtpProxyRoute route;
    std::string proxyUser, proxyPassword;
    std::string userAgent;
};

struct FtpRequest {
    std::string url;
    bool checkOnly = false;  // no data transfer (login, folder change, size)
    bool upload = false;
    std::int64_t uploadSize = -1;        // -1: not known in advance
    std::vector<std::string> quote;      // before the transfer, after login ("*" first: may fail)
    std::vector<std::string> preQuote;   // right before the data command
    std::vector<std::string> postQuote;  // after the transfer, in the URL's folder
    std::string customRequest;           // a listing command in place of LIST
    long bufferSize = 0;                 // receive buffer, 0: libcurl's
    bool ignoreSize = false;             // no SIZE before the download (refused in text mode)
    // Receives the data; false stops the transfer (CURLE_WRITE_ERROR).
    std::function<bool(std::string_view)> sink;
    // Fills the buffer; the byte count, 0 at the end, or `kAbort`.
    std::function<std::size_t(char*, std::size_t)> source;
    // Called about once a second and between chunks; true stops the transfer.
    std::function<bool()> idle;
};

class FtpSession {
  public:
    static constexpr std::size_t kAbort = 0x10000000;  // libcurl's CURL_READFUNC_ABORT

    // Nothing when libcurl cannot give a handle.
    static std::unique_ptr<FtpSession> open();
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    void setLogin(FtpLogin login);
    const FtpLogin& login() const { return login_; }
    // Connect, reply and stall time-outs in seconds; 0: libcurl's defaults.
    void setTimeouts(int seconds);
    void setProxyLogin(const std::string& user, const std::string& password);

    // The CURLcode of the request.
    int perform(const FtpRequest& request);

    struct Exchange {
        std::string command;  // empty for the greeting
        std::string reply;    // lines with their CR LF
    };
    const std::vector<Exchange>& exchanges() const { return exchanges_; }
    // The last reply of the last request (empty when none came) and its code (0: none).
    std::string lastReply() const;
    int lastReplyCode() const;
    // The reply to the first command of the last request that was exactly `command`.
    std::string replyTo(std::string_view command) const;
    // The size libcurl learnt for the remote file, -1 when unknown.
    std::int64_t remoteSize() const;
    std::uintptr_t handle() const;

    // Called by libcurl's callbacks.
    void noteTraffic(bool incoming, std::string_view text);
    const FtpRequest* current() const { return current_; }

  private:
    explicit FtpSession(void* easy);
    std::string masked(std::string text) const;

    void* easy_;
    FtpLogin login_;
    std::vector<Exchange> exchanges_;
    const FtpRequest* current_ = nullptr;
};

}  // namespace portiva
