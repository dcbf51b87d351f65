/*
 * Carries out FTP operations over one libcurl session. FtpConnect must come first: it chooses the
 * route, logs in and learns the server's name encoding, listing command and login folder. The
 * remote operations then build an FtpRequest, send it through `perform` and turn a failure into
 * `nerror` and `cerrormsg`. Relative paths are joined to `currentDirectory_` on this side, so a
 * request does not depend on the folder an earlier one left the server in. Transfers in steps
 * report through OnFtpBufferUpdate and stop when `lcanceldownload` is set.
 */
#include "runner/comm/ftp_class.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "runner/comm/ftp_session.h"
#include "runner/util/byte_text.h"
#include "runner/util/user_interface_port.h"

namespace portiva {
namespace {

constexpr const char* kNoConnect = "Couldn't connect to FTP Server";
constexpr const char* kSourceMissing = "Source file doesn't exist or is in use...";
constexpr const char* kOutputFailed = "Output file couldn't be created.";
constexpr const char* kCancelled = "Download canceled by user";
constexpr long kLargestBuffer = 10 * 1024 * 1024;  // libcurl's CURL_MAX_READ_SIZE
constexpr long kReceiveBuffer = 256 * 1024;

// A missing or empty argument falls back to the field; one made of blanks does not, and trims to
// an empty text.
std::string orField(const std::optional<std::string>& arg, const std::string& field) {
    return trim(arg && !arg->empty() ? *arg : field);
}

// Login and connection errors in which the server said no.
bool serverRefused(int code) {
    return code == CURLE_LOGIN_DENIED || code == CURLE_REMOTE_ACCESS_DENIED ||
           code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_FTP_WEIRD_PASS_REPLY ||
           code == CURLE_FTP_ACCEPT_FAILED;
}

// Any value other than 1 means text mode.
std::string typeCommand(int nftpbinary) {
    return nftpbinary == 1 ? "TYPE I" : "TYPE A";
}

// The folder named in a "257" reply: the text between the first quote and its partner, with
// doubled quotes standing for one.
std::string quotedPath(std::string_view reply) {
    const std::size_t open = reply.find('"');
    if (open == std::string_view::npos) return {};
    std::string path;
    for (std::size_t i = open + 1; i < reply.size(); ++i) {
        if (reply[i] != '"') {
            path += reply[i];
        } else if (i + 1 < reply.size() && reply[i + 1] == '"') {
            // A doubled quote: `"a""b"` yields a"b, and the extra ++i skips the second quote of
            // the pair.
            path += '"';
            ++i;
        } else {
            return path;
        }
    }
    // A reply without a closing quote counts as naming no folder; learnServer then falls back to
    // "/".
    return {};
}

// "/in" and "a.txt" give "/in/a.txt", while an absolute name replaces the folder. An empty name
// gives the folder with a closing slash.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (name.starts_with('/')) return name;
    if (folder.empty() || folder == "/") return "/" + name;
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

JulianDay today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Text-mode upload: a LF not preceded by CR becomes CR LF. `lastWasCr` carries the state
// from one chunk to the next.
std::size_t toCrLf(const char* in, std::size_t n, char* out, bool& lastWasCr) {
    // In the worst case each byte is a LF that gains a CR, so `out` must have room for 2 * n
    // bytes.
    std::size_t o = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (in[i] == '\n' && !lastWasCr) out[o++] = '\r';
        out[o++] = in[i];
        lastWasCr = in[i] == '\r';
    }
    return o;
}

// A temporary file beside the target; its descriptor, or -1 with errno set.
int createBeside(const std::string& target, std::string& tempPath) {
    struct stat st {};
    // A folder is turned down before any data is fetched, as the rename at the end could not
    // replace it with a file.
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    // Being in the target's own folder keeps both on one file system, so the later rename can
    // replace the target in one step.
    tempPath = target + ".XXXXXX";
    const int fd = ::mkstemp(tempPath.data());
    if (fd < 0) return -1;
    // mkstemp creates the file for its owner alone, and the mask can be read only by setting it.
    // With mask 022 the file ends up as 0644, like any newly created file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return fd;
}

}  // namespace

Ftp_Class::Ftp_Class(UserInterfacePort* ui) : ui_(ui) {}

Ftp_Class::~Ftp_Class() {
    FtpClose();
}

// Does nothing itself. Stepped transfers call it after each step with the running byte count, and
// once at the end with step -1.
void Ftp_Class::OnFtpBufferUpdate(std::int64_t, int, std::string_view, std::int64_t) {}

// FtpConnect sets the handle last, so a session still being set up does not count as connected.
bool Ftp_Class::connected() const {
    return session_ != nullptr && hftpsession != 0;
}

void Ftp_Class::clearError() {
    nerror = 0;
    cerrormsg.clear();
}

// `lastCurlCode_` is kept apart from `nerror` because clearError leaves it alone;
// GetSystemErrorMsg can still explain it after a later call has begun.
int Ftp_Class::storeError(int code) {
    lastCurlCode_ = code;
    nerror = code;
    cerrormsg = curl_easy_strerror(static_cast<CURLcode>(code));
    return code;
}

int Ftp_Class::notConnected() {
    return storeError(CURLE_FAILED_INIT);
}

// A line break inside a name would end the FTP command and begin another one. Names and commands
// from callers therefore pass here before they enter a request.
bool Ftp_Class::acceptLine(std::string_view text) {
    if (isSingleLine(text)) return true;
    storeError(CURLE_BAD_FUNCTION_ARGUMENT);
    return false;
}

std::string Ftp_Class::absolutePath(const std::string& remotePath) const {
    return joinPath(currentDirectory_, remotePath);
}

// The path is joined first and converted as a whole, since `currentDirectory_` is held in the
// runner's Windows-1252.
std::string Ftp_Class::wireOf(const std::string& remotePath) const {
    return toWireName(absolutePath(remotePath), utf8_);
}

std::string Ftp_Class::urlOf(const std::string& remotePath, bool directory) const {
    const FtpLogin& login = session_->login();
    return ftpUrl(login.host, login.port, wireOf(remotePath), directory);
}

// The reply is copied out of the session so that it can still be read once the session is gone, as
// after a refused login.
int Ftp_Class::perform(const FtpRequest& request) {
    const int code = session_->perform(request);
    lastReply_ = session_->lastReply();
    return code;
}

int Ftp_Class::FtpConnect(std::optional<std::string> server, std::optional<std::string> user,
                          std::optional<std::string> password) {
    // An earlier connection ends first, so a failed connect leaves no session behind.
    FtpClose();
    const std::string host = normalizeFtpServer(orField(server, cserver));
    const std::string name = orField(user, cusername);
    const int port = nhttpport == 0 ? 21 : nhttpport;
    nserviceflags = lpassiveftp ? (nserviceflags | kPassiveFlag) : (nserviceflags & ~kPassiveFlag);
    cserver = host;
    clearError();
    session_ = FtpSession::open();
    if (session_ == nullptr) return storeError(CURLE_FAILED_INIT);

    FtpLogin login;
    login.route = chooseFtpProxy(nhttpconnecttype, chttpproxyname.value_or(""),
                                 chttpproxybypass.value_or(""), host);
    login.host = host;
    login.port = port;
    login.user = name;
    if (login.route.kind == FtpProxyRoute::Kind::FtpProxy) {
        login.host = login.route.host;
        login.port = login.route.port;
        login.user = name + "@" + host + (port == 21 ? "" : ":" + std::to_string(port));
    }
    login.password = orField(password, cpassword);
    login.passive = lpassiveftp;
    login.userAgent = cuseragent;
    // The proxy needs its login before the tunnel is opened, so it goes with the connection.
    if (!chttpproxyusername.empty()) {
        login.proxyUser = chttpproxyusername;
        login.proxyPassword = chttpproxypassword;
    }
    session_->setLogin(std::move(login));
    // Zero leaves the session's own timeouts in place.
    if (nconnecttimeout != 0) WinInetSetTimeout(nconnecttimeout);

    FtpRequest hello;
    hello.url = ftpUrl(session_->login().host, session_->login().port, "", true);
    hello.checkOnly = true;
    // The leading "*" is libcurl's mark for a command that may fail, so a server without FEAT can
    // still be used.
    hello.quote = {"*FEAT"};
    const int code = perform(hello);
    if (code != CURLE_OK) {
        // The reply code has to be read before the reset destroys the session; the reply text was
        // already copied by `perform`.
        const int replyCode = session_->lastReplyCode();
        session_.reset();
        // If the server itself said no, the caller gets 1 and the server's own words. Other
        // failures, such as an unknown host, give the libcurl code and its text.
        if (replyCode >= 400 || serverRefused(code)) {
            std::string reply = lastReply_;
            while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) {
                reply.pop_back();
            }
            lastCurlCode_ = code;
            nerror = 1;
            cerrormsg = reply.empty() ? kNoConnect : reply;
            return nerror;
        }
        return storeError(code);
    }
    learnServer();
    hftpsession = session_->handle();
    return 0;
}

// Features, login folder and name encoding from the replies of the connect.
void Ftp_Class::learnServer() {
    // The blank before each name makes it match at the start of a word only; upper case makes the
    // search independent of the server's spelling.
    const std::string features = upper(session_->replyTo("FEAT"));
    utf8_ = features.find(" UTF8") != std::string::npos;
    mlsd_ =
        features.find(" MLST") != std::string::npos || features.find(" MLSD") != std::string::npos;
    // `utf8_` must be known by now, because the folder name arrives in the server's encoding.
    entryDirectory_ = fromWireName(quotedPath(session_->replyTo("PWD")), utf8_);
    if (entryDirectory_.empty()) entryDirectory_ = "/";
    currentDirectory_ = entryDirectory_;
    // Comes last because runCommands builds its URL from `entryDirectory_` and `utf8_`.
    if (utf8_) runCommands({"*OPTS UTF8 ON"});
}

// Forgets what was learned about the server but leaves the error fields and `lastReply_`, so a
// caller can still read why an operation failed.
void Ftp_Class::FtpClose() {
    session_.reset();  // sends QUIT on an open connection
    hftpsession = 0;
    utf8_ = mlsd_ = false;
    entryDirectory_.clear();
    currentDirectory_.clear();
}

int Ftp_Class::FtpGetFileEx(const std::string& remoteFile, const std::string& localFile) {
    return download(remoteFile, localFile, true);
}

int Ftp_Class::ftpgetfile(const std::string& remoteFile, const std::string& localFile) {
    return download(remoteFile, localFile, false);
}

// Asks for the size, writes to a temporary file beside the target and renames it only after a
// complete transfer. An existing local file therefore survives a failure or a cancel.
int Ftp_Class::download(const std::string& remoteFile, const std::string& localFile, bool inSteps) {
    clearError();
    if (!connected()) return notConnected();
    if (!acceptLine(remoteFile)) return nerror;
    FtpRequest probe;
    // A missing remote file shows up here, before anything is created locally.
    probe.url = urlOf(remoteFile, false);
    probe.checkOnly = true;
    probe.quote = {"TYPE I"};  // sizes are asked in binary mode
    if (const int code = perform(probe); code != CURLE_OK) return storeError(code);
    // An unknown size becomes 0, which also switches off the length check at the end.
    const std::int64_t size = std::max<std::int64_t>(session_->remoteSize(), 0);
    ncurrentfilesize = size;
    lcanceldownload = false;

    std::string tempPath;
    const int fd = createBeside(localFile, tempPath);
    std::FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (out == nullptr) {
        // errno is saved before close can change it. This path returns a system error number,
        // where failed requests return a libcurl code.
        const int error = errno;
        if (fd >= 0) ::close(fd);
        cerrormsg = kOutputFailed;
        ncurrentfilesize = 0;
        return error;
    }
    // A write buffer larger than a step, so that a step is no system call of its own.
    std::vector<char> writeBuffer(kReceiveBuffer);
    // The stream uses this memory until fclose, so the vector has to live at least that long.
    std::setvbuf(out, writeBuffer.data(), _IOFBF, writeBuffer.size());
    std::int64_t bytes = 0;
    int steps = 0;
    bool cancelled = false, writeFailed = false;
    // At least 1, since with a step of 0 the loop in the sink would never use up its data.
    const std::size_t step = static_cast<std::size_t>(std::max(1, nftpworkbuffersize));
    FtpRequest get;
    get.url = urlOf(remoteFile, false);
    get.preQuote = {typeCommand(nftpbinary)};
    get.ignoreSize = true;  // known from the check; the end is checked below
    // libcurl reads in large blocks; the steps are cut from them below.
    get.bufferSize = std::clamp<long>(nftpworkbuffersize, kReceiveBuffer, kLargestBuffer);
    // Whole steps of the step size; the rest of the file is the last step.
    std::string pending;
    // False stops the transfer; `writeFailed` and `cancelled` record which of the two reasons it
    // was.
    const auto takeStep = [&](std::string_view chunk) {
        if (std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size()) {
            writeFailed = true;
            return false;
        }
        bytes += static_cast<std::int64_t>(chunk.size());
        if (!inSteps) return true;
        ++steps;
        OnFtpBufferUpdate(bytes, steps, chunk, size);
        if (serveEvents) serveEvents();
        // Read after both calls, so a cancel made in either of them takes effect at this step.
        cancelled = lcanceldownload;
        return !cancelled;
    };
    // With steps of 4096, a block of 10000 bytes gives two whole steps and leaves 1808 in
    // `pending`. A following block of 5000 first adds 2288 to complete that step and leaves 2712.
    get.sink = [&](std::string_view data) {
        if (!inSteps) return takeStep(data);
        while (!data.empty()) {
            if (pending.empty() && data.size() >= step) {  // a whole step, without a copy
                if (!takeStep(data.substr(0, step))) return false;
                data.remove_prefix(step);
                continue;
            }
            const std::size_t take = std::min(step - pending.size(), data.size());
            pending.append(data.substr(0, take));
            data.remove_prefix(take);
            if (pending.size() == step) {
                if (!takeStep(pending)) return false;
                pending.clear();
            }
        }
        return true;
    };
    get.idle = [&] { return inSteps && lcanceldownload; };
    int code = perform(get);
    // The last, shorter step is written only after a successful transfer. If it fails or is
    // cancelled, the code must change too, or the file would be renamed as complete.
    if (code == CURLE_OK && !pending.empty() && !takeStep(pending)) {
        code = writeFailed ? CURLE_WRITE_ERROR : CURLE_ABORTED_BY_CALLBACK;
    }
    // A cancel noticed by the idle check does not pass through takeStep, so it is recognised by
    // the code and the flag together.
    cancelled = cancelled || (code == CURLE_ABORTED_BY_CALLBACK && lcanceldownload);
    // fclose writes out what is still buffered, so a full disk may show only here; it has to
    // happen before the rename.
    const bool closed = std::fclose(out) == 0;
    if (code == CURLE_OK && !closed) code = CURLE_WRITE_ERROR;
    // Only binary mode keeps the length; in text mode changed line ends can make the byte count
    // differ from the server's size.
    if (code == CURLE_OK && nftpbinary == 1 && size > 0 && bytes != size) {
        code = CURLE_PARTIAL_FILE;  // the data connection ended before the whole file came
    }
    if (code == CURLE_OK && std::rename(tempPath.c_str(), localFile.c_str()) != 0) {
        const int error = errno;
        ::unlink(tempPath.c_str());
        cerrormsg = kOutputFailed;
        ncurrentfilesize = 0;
        return error;
    }
    if (code != CURLE_OK) ::unlink(tempPath.c_str());
    if (code != CURLE_OK && !cancelled) {
        ncurrentfilesize = 0;
        return storeError(writeFailed ? CURLE_WRITE_ERROR : code);
    }
    // A cancelled download also arrives here: it gets the closing call and returns 0, with its
    // temporary file already removed.
    if (inSteps) OnFtpBufferUpdate(0, -1, {}, size);
    ncurrentfilesize = 0;
    return 0;
}

int Ftp_Class::FtpSendFileEx(const std::string& localFile, const std::string& remoteFile) {
    return upload(localFile, remoteFile, true);
}

// Sends without steps. On failure the message is shown and the connection closed, so the caller
// has to connect again before the next transfer.
int Ftp_Class::FtpSendFileEx2(const std::string& localFile, const std::string& remoteFile) {
    const int result = upload(localFile, remoteFile, false);
    if (result != 0) {
        if (ui_ != nullptr) ui_->statusMessage(cerrormsg, 1.0);
        FtpClose();
    }
    return result;
}

// A complete round of connect, send and close. Absent arguments come from the fields; an empty
// server, user or password is then replaced by its field in FtpConnect.
int Ftp_Class::FtpSendFile(std::optional<std::string> server, std::optional<std::string> localFile,
                           std::optional<std::string> remoteFile, std::optional<std::string> user,
                           std::optional<std::string> password) {
    const std::string local = trim(localFile.value_or(cftpsource));
    const std::string remote = trim(remoteFile.value_or(cftptarget));
    if (const int code =
            FtpConnect(trim(server.value_or(cftpserver)), trim(user.value_or(cusername)),
                       trim(password.value_or(cpassword)));
        code != 0) {
        return code;
    }
    const int result = upload(local, remote, false);
    FtpClose();
    return result;
}

int Ftp_Class::upload(const std::string& localFile, const std::string& remoteFile, bool inSteps) {
    clearError();
    cerrorpos.clear();
    if (!connected()) return notConnected();
    if (!acceptLine(remoteFile)) return nerror;
    std::FILE* in = std::fopen(localFile.c_str(), "rb");
    struct stat st {};
    // fopen can open a folder for reading on Linux, so the open handle is checked to be a regular
    // file.
    if (in == nullptr || ::fstat(::fileno(in), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (in != nullptr) std::fclose(in);
        cerrorpos = "FOPEN";
        cerrormsg = kSourceMissing;
        nerror = 1;
        return 1;
    }
    const std::int64_t size = st.st_size;
    ncurrentfilesize = size;
    lcanceldownload = false;
    const bool text = nftpbinary != 1;
    std::int64_t bytes = 0, counted = 0;
    int steps = 0;
    bool started = false, cancelled = false, readFailed = false, lastWasCr = false;
    std::string plain;
    FtpRequest put;
    put.url = urlOf(remoteFile, false);
    put.upload = true;
    // The CRs added in text mode make the final length unknown beforehand, hence -1.
    put.uploadSize = text ? -1 : size;
    put.preQuote = {typeCommand(nftpbinary)};
    put.source = [&](char* buffer, std::size_t capacity) -> std::size_t {
        started = true;
        // The block cut short by a cancel has already been handed over; this next call ends the
        // transfer.
        if (cancelled) return FtpSession::kAbort;
        // libcurl gets as much as fits; the steps are counted inside it, and a cancel after a
        // step sends nothing past that step.
        const std::size_t want = text ? capacity / 2 : capacity;  // room for CR before LF
        plain.resize(want);
        std::size_t n = std::fread(plain.data(), 1, want, in);
        // Nothing read is either the end of the file or a read error, and only ferror tells them
        // apart.
        if (n == 0) {
            if (!std::ferror(in)) return 0;
            readFailed = true;
            return FtpSession::kAbort;
        }
        if (inSteps) {
            const std::size_t step = static_cast<std::size_t>(std::max(1, nftpworkbuffersize));
            for (std::size_t done = 0; done < n && !cancelled;) {
                // With steps of 4096 and 10000 bytes read, a cancel after the second step sets n
                // to 8192, and the remaining 1808 bytes are not sent.
                done = std::min(n, done + step);
                bytes = counted + static_cast<std::int64_t>(done);
                ++steps;
                OnFtpBufferUpdate(bytes, steps, {}, size);
                if (serveEvents) serveEvents();
                cancelled = lcanceldownload;
                if (cancelled) n = done;
            }
        }
        // Raised only after the steps, which add their progress to the total before this block.
        counted += static_cast<std::int64_t>(n);
        bytes = counted;
        const std::size_t sent = text ? toCrLf(plain.data(), n, buffer, lastWasCr)
                                      : (std::copy_n(plain.data(), n, buffer), n);
        return sent;
    };
    const int code = perform(put);
    std::fclose(in);
    // Read errors and cancels are looked at before the code, because both abort the transfer and
    // libcurl would report just the abort.
    if (readFailed) {
        cerrorpos = "FOPEN";
        cerrormsg = kSourceMissing;
        nerror = 1;
    } else if (cancelled) {
        nerror = 0;
        cerrormsg = kCancelled;
    } else if (code != CURLE_OK) {
        // If data was already asked for, the failure lies in the writing; otherwise the remote
        // file could not be opened.
        cerrorpos = started ? "InternetWriteFile" : "FtpOpenFile";
        storeError(code);
    }
    ncurrentfilesize = 0;
    // A cancel leaves `nerror` at 0, so it goes on to the closing call and returns 0 with the
    // message set.
    if (nerror != 0) return nerror;
    if (inSteps) OnFtpBufferUpdate(0, -1, {}, size);
    return 0;
}

bool Ftp_Class::Make_Empty_File(const std::string& remoteFile) {
    clearError();
    if (!connected()) {
        notConnected();
        return false;
    }
    if (!acceptLine(remoteFile)) return false;
    FtpRequest put;
    put.url = urlOf(remoteFile, false);
    put.upload = true;
    put.uploadSize = 0;
    put.preQuote = {typeCommand(nftpbinary)};
    // Reports the end of the data at the first call, so that the upload creates a file without
    // content.
    put.source = [](char*, std::size_t) -> std::size_t { return 0; };
    const int code = perform(put);
    if (code == CURLE_OK) return true;
    storeError(code);
    return false;
}

// Returns the number of rows. On an error or without a match it returns 0 and leaves `rows` as it
// was; `nerror` tells the two apart.
int Ftp_Class::aFtpDir(std::vector<FtpDirEntry>& rows, const std::string& pattern) {
    clearError();
    if (!connected()) {
        notConnected();
        return 0;
    }
    if (!acceptLine(pattern)) return 0;
    const std::size_t slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string()
                               : slash == 0               ? std::string("/")
                                                          : pattern.substr(0, slash);
    const std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::string listing;
    FtpRequest list;
    list.url = urlOf(folder, true);
    // MLSD has a fixed, machine-readable format; without it the server's LIST text has to be
    // interpreted, for which the parser is given today's date.
    list.customRequest = mlsd_ ? "MLSD" : "";
    list.sink = [&](std::string_view data) {
        listing += data;
        return true;
    };
    if (const int code = perform(list); code != CURLE_OK) {
        storeError(code);
        return 0;
    }
    std::vector<FtpDirEntry> entries =
        mlsd_ ? parseMlsdListing(listing) : parseListListing(listing, today());
    std::vector<FtpDirEntry> found;
    // One more than the setting: 100 allows 101 rows, and zero or less still allows one.
    const std::size_t limit = static_cast<std::size_t>(std::max(0, nmaxsearchfiles)) + 1;
    for (FtpDirEntry& e : entries) {
        // Names are decoded before matching because the mask is in the runner's encoding.
        e.name = fromWireName(e.name, utf8_);
        if (!matchesFilePattern(e.name, mask)) continue;
        found.push_back(std::move(e));
        if (found.size() == limit) break;
    }
    if (found.empty()) return 0;  // "no more files": nothing changes, no error
    rows = std::move(found);
    return static_cast<int>(rows.size());
}

// Sends the commands from the login folder, whatever `currentDirectory_` says, so paths in them
// must be absolute, as wireOf makes them. Needs an open session.
bool Ftp_Class::runCommands(const std::vector<std::string>& commands) {
    FtpRequest r;
    r.url = ftpUrl(session_->login().host, session_->login().port,
                   toWireName(entryDirectory_, utf8_), true);
    r.checkOnly = true;
    r.postQuote = commands;
    const int code = perform(r);
    if (code == CURLE_OK) return true;
    storeError(code);
    return false;
}

bool Ftp_Class::FtpCreateDirectory(const std::string& remotePath) {
    clearError();
    // An empty path returns false without setting an error.
    if (remotePath.empty()) return false;
    if (!connected()) {
        notConnected();
        return false;
    }
    return acceptLine(remotePath) && runCommands({"MKD " + wireOf(remotePath)});
}

bool Ftp_Class::FtpRemoveDirectory(const std::string& remotePath) {
    clearError();
    if (remotePath.empty()) return false;
    if (!connected()) {
        notConnected();
        return false;
    }
    return acceptLine(remotePath) && runCommands({"RMD " + wireOf(remotePath)});
}

bool Ftp_Class::FtpDeleteFile(const std::string& remoteFile) {
    clearError();
    if (remoteFile.empty()) return false;
    if (!connected()) {
        notConnected();
        return false;
    }
    return acceptLine(remoteFile) && runCommands({"DELE " + wireOf(remoteFile)});
}

bool Ftp_Class::FtpRenameFile(const std::string& from, const std::string& to) {
    clearError();
    if (from.empty() || to.empty()) return false;
    if (!connected()) {
        notConnected();
        return false;
    }
    // Both names are checked before anything is sent, and both commands go in one request because
    // RNTO must directly follow RNFR.
    return acceptLine(from) && acceptLine(to) &&
           runCommands({"RNFR " + wireOf(from), "RNTO " + wireOf(to)});
}

bool Ftp_Class::FtpSetDirectory(const std::string& remotePath) {
    clearError();
    if (remotePath.empty()) return false;
    if (!connected()) {
        notConnected();
        return false;
    }
    if (!acceptLine(remotePath)) return false;
    FtpRequest r;
    r.url = urlOf(remotePath, true);
    r.checkOnly = true;
    // The server has to accept the folder before it is remembered; after a failure the old one
    // stays in force.
    if (const int code = perform(r); code != CURLE_OK) {
        storeError(code);
        return false;
    }
    currentDirectory_ = absolutePath(remotePath);
    return true;
}

int Ftp_Class::FtpCommand(const std::string& command, std::string& buffer, std::int64_t& size) {
    clearError();
    if (!connected()) {
        notConnected();
        return 0;
    }
    if (!acceptLine(command)) return 0;
    // The size of `buffer` on entry limits the reply, with 4096 bytes for an empty one. On failure
    // `buffer` and `size` stay as they were.
    const std::size_t capacity = buffer.empty() ? 4096 : buffer.size();
    FtpRequest r;
    r.url = urlOf("", true);
    r.checkOnly = true;
    r.postQuote = {command};
    if (const int code = perform(r); code != CURLE_OK) {
        storeError(code);
        return 0;
    }
    buffer = session_->replyTo(command).substr(0, capacity);
    size = static_cast<std::int64_t>(buffer.size());
    return 0;
}

bool Ftp_Class::SetProxyLogin(std::optional<std::string> user,
                              std::optional<std::string> password) {
    const std::string name = user.value_or(chttpproxyusername);
    // Without a name nothing is changed, neither the fields nor an open session.
    if (name.empty()) return false;
    const std::string secret = password.value_or(chttpproxypassword);
    chttpproxyusername = name;
    chttpproxypassword = secret;
    if (session_ != nullptr) session_->setProxyLogin(name, secret);
    return true;
}

// Has no effect without a session; FtpConnect applies `nconnecttimeout` itself once it has opened
// one.
void Ftp_Class::WinInetSetTimeout(std::optional<int> seconds) {
    if (session_ != nullptr) session_->setTimeouts(seconds.value_or(nconnecttimeout));
}

std::string Ftp_Class::GetSystemErrorMsg(std::optional<int> error) const {
    return curl_easy_strerror(static_cast<CURLcode>(error.value_or(lastCurlCode_)));
}

std::string Ftp_Class::GetLastInternetError() const {
    return lastReply_;
}

}  // namespace portiva
