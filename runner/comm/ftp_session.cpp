/*
 * Runs FTP requests one at a time on a single libcurl easy handle and keeps what the server
 * answered. The constructor, setLogin() and setTimeouts() set options that stay on the handle;
 * perform() sets the options of one request and blocks until it ends. Meanwhile libcurl's
 * callbacks get the session as their user pointer and reach the request's sink, source and idle
 * functions through current(). The debug callback feeds noteTraffic(), which fills exchanges_;
 * lastReply(), lastReplyCode() and replyTo() read that list until the next perform() clears it.
 */
#include "runner/comm/ftp_session.h"

#include <curl/curl.h>

#include "runner/comm/curl_list.h"

namespace portiva {
namespace {

CURL* easyOf(void* p) {
    return static_cast<CURL*>(p);
}

FtpSession* sessionOf(void* p) {
    return static_cast<FtpSession*>(p);
}

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    if (type == CURLINFO_HEADER_IN || type == CURLINFO_HEADER_OUT) {
        sessionOf(self)->noteTraffic(type == CURLINFO_HEADER_IN, std::string_view(data, size));
    }
    return 0;
}

// A return value other than the chunk's size makes libcurl stop, so a sink that says false turns
// into 0. Without a sink the data is dropped and counted as taken.
size_t onWrite(char* data, size_t size, size_t count, void* self) {
    const FtpRequest* r = sessionOf(self)->current();
    const std::size_t n = size * count;
    if (r == nullptr || !r->sink) return n;
    return r->sink(std::string_view(data, n)) ? n : 0;
}

// 0 tells libcurl that the upload is complete, which is also the answer when the request has no
// source.
size_t onRead(char* buffer, size_t size, size_t count, void* self) {
    const FtpRequest* r = sessionOf(self)->current();
    if (r == nullptr || !r->source) return 0;
    const std::size_t n = r->source(buffer, size * count);
    return n == FtpSession::kAbort ? CURL_READFUNC_ABORT : n;
}

// Any value but 0 ends the transfer with CURLE_ABORTED_BY_CALLBACK.
int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const FtpRequest* r = sessionOf(self)->current();
    return (r != nullptr && r->idle && r->idle()) ? 1 : 0;
}

// Only `text` is folded to upper case, so `prefix` must be given in upper case: "pass x" matches
// "PASS ".
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<FtpSession> FtpSession::open() {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) return nullptr;
    return std::unique_ptr<FtpSession>(new FtpSession(easy));
}

FtpSession::FtpSession(void* easy) : easy_(easy) {
    CURL* e = easyOf(easy_);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);  // for the reply capture; nothing is printed
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, onDebug);
    // libcurl keeps this raw pointer for as long as the handle lives, so the session must stay at
    // its address.
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(e, CURLOPT_READDATA, this);
    // Progress calls are off by default; without this line onProgress, and with it the request's
    // idle function, would not run.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    // One CWD with the whole folder path instead of one CWD for each level.
    curl_easy_setopt(e, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
}

FtpSession::~FtpSession() {
    // Runs while the members still exist, since closing the connection may still report traffic to
    // onDebug.
    curl_easy_cleanup(easyOf(easy_));
}

// Host and port are only stored here; perform() connects to what the request's URL names. With
// FTPPORT a null pointer means passive mode, and "-" means active mode on the machine's default
// address.
void FtpSession::setLogin(FtpLogin login) {
    login_ = std::move(login);
    CURL* e = easyOf(easy_);
    curl_easy_setopt(e, CURLOPT_USERNAME, login_.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, login_.password.c_str());
    curl_easy_setopt(e, CURLOPT_FTPPORT, login_.passive ? nullptr : "-");
    curl_easy_setopt(e, CURLOPT_USERAGENT, login_.userAgent.c_str());
    switch (login_.route.kind) {
        case FtpProxyRoute::Kind::Environment:
            // A null proxy lets libcurl look at the proxy environment variables, whereas an empty
            // string turns proxies off.
            curl_easy_setopt(e, CURLOPT_PROXY, nullptr);
            break;
        case FtpProxyRoute::Kind::HttpTunnel:
            curl_easy_setopt(e, CURLOPT_PROXY, login_.route.proxy.c_str());
            curl_easy_setopt(e, CURLOPT_HTTPPROXYTUNNEL, 1L);
            break;
        default:
            curl_easy_setopt(e, CURLOPT_PROXY, "");  // also against proxy variables
            curl_easy_setopt(e, CURLOPT_HTTPPROXYTUNNEL, 0L);
            break;
    }
    setProxyLogin(login_.proxyUser, login_.proxyPassword);
}

// An empty value clears the option, so a proxy login set earlier does not linger on the handle.
// setLogin() passes the members of login_ themselves, which makes the assignments harmless
// self-assignments.
void FtpSession::setProxyLogin(const std::string& user, const std::string& password) {
    login_.proxyUser = user;
    login_.proxyPassword = password;
    CURL* e = easyOf(easy_);
    curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, user.empty() ? nullptr : login_.proxyUser.c_str());
    curl_easy_setopt(e, CURLOPT_PROXYPASSWORD,
                     password.empty() ? nullptr : login_.proxyPassword.c_str());
}

// A negative value counts as 0. With 30, connecting and each server reply may take 30 seconds, the
// server's data connection in active mode 30000 ms, and a transfer ends after 30 seconds below 1
// byte per second. A long transfer that keeps moving has no limit.
void FtpSession::setTimeouts(int seconds) {
    CURL* e = easyOf(easy_);
    const long s = seconds > 0 ? seconds : 0;
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, s);
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, s);
    curl_easy_setopt(e, CURLOPT_ACCEPTTIMEOUT_MS, s * 1000);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, s > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, s);
}

// Options persist on the handle, so each one that depends on the request is set every time, also
// to its neutral value; otherwise an upload or a custom command would carry over into the next
// request.
int FtpSession::perform(const FtpRequest& request) {
    CURL* e = easyOf(easy_);
    exchanges_.clear();
    const CurlList quote(request.quote), preQuote(request.preQuote), postQuote(request.postQuote);
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOBODY, request.checkOnly ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_UPLOAD, request.upload ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.uploadSize));
    curl_easy_setopt(e, CURLOPT_QUOTE, quote.get());
    curl_easy_setopt(e, CURLOPT_PREQUOTE, preQuote.get());
    curl_easy_setopt(e, CURLOPT_POSTQUOTE, postQuote.get());
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST,
                     request.customRequest.empty() ? nullptr : request.customRequest.c_str());
    curl_easy_setopt(e, CURLOPT_IGNORE_CONTENT_LENGTH, request.ignoreSize ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, request.bufferSize > 0 ? request.bufferSize : 0L);
    // Set only while libcurl runs, because the caller's request need not outlive this call; the
    // callbacks check for null.
    current_ = &request;
    const CURLcode code = curl_easy_perform(e);
    current_ = nullptr;
    // The lists die with this call; libcurl must not keep pointers to them.
    curl_easy_setopt(e, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(e, CURLOPT_PREQUOTE, nullptr);
    curl_easy_setopt(e, CURLOPT_POSTQUOTE, nullptr);
    return static_cast<int>(code);
}

// A sent command opens a new exchange and received text is added to the newest one, so a command
// with several replies keeps them together in order.
void FtpSession::noteTraffic(bool incoming, std::string_view text) {
    if (!incoming) {
        std::string command(text);
        // Without its line end the command can be found by replyTo(), which compares exactly.
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) {
            command.pop_back();
        }
        if (startsWithNoCase(command, "PASS ") || startsWithNoCase(command, "ACCT ")) {
            command = command.substr(0, 4) + " ***";
        }
        exchanges_.push_back({std::move(command), {}});
        return;
    }
    // The greeting arrives before any command and needs an exchange with an empty command.
    if (exchanges_.empty()) exchanges_.push_back({});
    exchanges_.back().reply += masked(std::string(text));
}

std::string FtpSession::masked(std::string text) const {
    const std::string& secret = login_.password;
    if (secret.size() < 3) return text;
    for (std::size_t p = text.find(secret); p != std::string::npos; p = text.find(secret, p)) {
        text.replace(p, secret.size(), "***");
    }
    return text;
}

// Goes backwards because the newest command may have no reply, for example when the connection
// broke after it was sent.
std::string FtpSession::lastReply() const {
    for (auto it = exchanges_.rbegin(); it != exchanges_.rend(); ++it) {
        if (!it->reply.empty()) return it->reply;
    }
    return {};
}

// Searching from the second last character skips the final line feed. "150 Opening\r\n226
// Done\r\n" has 23 characters: the search starts at 21, finds the line feed at 12, and the code is
// read from 13, giving 226. A single line has no earlier line feed and is read from 0; an empty or
// non-numeric reply gives 0.
int FtpSession::lastReplyCode() const {
    const std::string r = lastReply();
    std::size_t p = r.rfind('\n', r.size() >= 2 ? r.size() - 2 : 0);
    p = p == std::string::npos ? 0 : p + 1;  // the last line holds the final code
    if (r.size() < p + 3) return 0;
    int code = 0;
    for (std::size_t i = p; i < p + 3; ++i) {
        if (r[i] < '0' || r[i] > '9') return 0;
        code = code * 10 + (r[i] - '0');
    }
    return code;
}

// Commands are compared as they were stored, so a password command is found only as "PASS ***".
std::string FtpSession::replyTo(std::string_view command) const {
    for (const Exchange& x : exchanges_) {
        if (x.command == command) return x.reply;
    }
    return {};
}

std::int64_t FtpSession::remoteSize() const {
    // Stays -1 if libcurl cannot answer the query.
    curl_off_t size = -1;
    curl_easy_getinfo(easyOf(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return size;
}

std::uintptr_t FtpSession::handle() const {
    return reinterpret_cast<std::uintptr_t>(easy_);
}

}  // namespace portiva
