// `Ftp_Class`: the FTP client the runner carries for the transfer modules, on libcurl.
//
// One object is one connection: `FtpConnect` logs in on a libcurl easy handle that the object
// owns, and every later transfer, listing and command runs on that handle, so libcurl reuses
// the control connection (and opens it again by itself when the server has dropped it while
// idle). `FtpClose` ends it. No operation throws or shows anything; each reports through its
// result and the fields `nerror` and `cerrormsg` (`FtpSendFileEx2` also shows its error as a
// status message).
//
// Error numbers and texts:
//   libcurl's CURLcode and `curl_easy_strerror` stand where the internet library's error and
//   the system's text stood. The server's last reply (the whole reply, lines joined by CR LF)
//   is kept and given by `GetLastInternetError`.
//   connect, the server answered with a refusal (reply 4xx/5xx, or login refused)
//                                          1, the server's reply, or "Couldn't connect to FTP
//                                          Server" when it sent none
//   connect, any other failure             the CURLcode (7 not reachable, 28 time-out, 6 name
//                                          not resolved, ...), its text
//   remote file cannot be read             the CURLcode (78 no such file, 9 no access), its text
//   remote file cannot be written          the CURLcode (25 refused, ...), its text; `cerrorpos`
//                                          "FtpOpenFile" when nothing was sent yet, else
//                                          "InternetWriteFile"
//   local source file missing or unreadable 1, "Source file doesn't exist or is in use...",
//                                          `cerrorpos` "FOPEN"
//   local target file cannot be created    result: the file system's errno, `cerrormsg`
//                                          "Output file couldn't be created.", `nerror` as it was
//   transfer cancelled                     result 0; an upload also sets `nerror` 0 and
//                                          `cerrormsg` "Download canceled by user"
//   a name or command holding CR, LF or NUL 43 (CURLE_BAD_FUNCTION_ARGUMENT), its text; nothing
//                                          is sent
// The internet library could fail an upload without an error of its own (−1, "Unable to
// connect to server..."); libcurl always names its error, so that case does not arise.
//
// Transfers: the download checks the remote file (its size) before it creates anything
// locally, and writes into a temporary file beside the target that replaces the target only
// when the transfer is complete: a failed or cancelled download leaves no partial file (and an
// older file of that name as it was). The upload opens the local file before it contacts the
// server, so a missing source creates no empty remote file. Both go in steps of
// `nftpworkbuffersize` bytes through libcurl's callbacks; after every step the progress hook
// runs, then `serveEvents`, then `lcanceldownload` is looked at. Text mode (`nftpbinary` not 1)
// sends TYPE A; local text files keep CR LF line ends as on the cash points: a download stores
// the wire's CR LF as it comes, an upload turns a bare LF into CR LF.
//
// Time-outs (`nconnecttimeout` seconds, 0: libcurl's defaults): connecting, each server reply,
// and a transfer during which nothing moves for that long.
//
// Proxy: `nhttpconnecttype` 1 direct, 0 the environment's proxy variables, 3 the proxy named
// in `chttpproxyname` (see ftp_address.h): an HTTP proxy tunnels the connection (CONNECT, with
// the proxy login of `SetProxyLogin`); an FTP proxy is logged in to as "user@server". The
// proxy login is not used with an FTP proxy.
//
// Passwords go to libcurl as options, never into a URL, a command line or a text this class
// keeps; a server reply that holds the password has it replaced by "***".
//
// Single-threaded: one object is used from one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/comm/ftp_listing.h"

namespace portiva {

class FtpSession;
struct FtpRequest;
class UserInterfacePort;

class Ftp_Class {
  public:
    // `ui` receives the status message of `FtpSendFileEx2`; none: nothing is shown.
    explicit Ftp_Class(UserInterfacePort* ui = nullptr);
    virtual ~Ftp_Class();
    Ftp_Class(const Ftp_Class&) = delete;
    Ftp_Class& operator=(const Ftp_Class&) = delete;

    int nftpworkbuffersize = 4096;
    bool lcanceldownload = false;
    std::uintptr_t hftpsession = 0;
    int nftpbinary = 1;
    std::string cftpserver, cftpsource, cftptarget;
    bool lpassiveftp = false;
    std::int64_t ncurrentfilesize = 0;
    int nhttpport = 21;
    std::string cserver, cusername, cpassword;
    int nerror = 0;
    std::string cerrormsg;
    std::string cerrorpos;
    int nhttpconnecttype = 1;
    std::optional<std::string> chttpproxyname, chttpproxybypass;
    std::string chttpproxyusername, chttpproxypassword;
    std::uint32_t nserviceflags = 0;
    std::string cuseragent = "TALDOR Internet Protocols";
    int nconnecttimeout = 25;
    int nmaxsearchfiles = 10000;

    // Runs pending user-interface events; called after every transfer step. Empty: nothing.
    std::function<void()> serveEvents;

    static constexpr std::uint32_t kPassiveFlag = 134217728;  // bit 27 of `nserviceflags`

    int FtpConnect(std::optional<std::string> server = {}, std::optional<std::string> user = {},
                   std::optional<std::string> password = {});
    void FtpClose();

    int FtpGetFileEx(const std::string& remoteFile, const std::string& localFile);
    int FtpSendFileEx(const std::string& localFile, const std::string& remoteFile);
    int FtpSendFile(std::optional<std::string> server = {},
                    std::optional<std::string> localFile = {},
                    std::optional<std::string> remoteFile = {},
                    std::optional<std::string> user = {}, std::optional<std::string> password = {});
    int FtpSendFileEx2(const std::string& localFile, const std::string& remoteFile);
    bool Make_Empty_File(const std::string& remoteFile);

    // Rows of the folder named by the pattern's path (the part after the last "/" is the name
    // pattern, see `matchesFilePattern`); the array is replaced only when entries were found.
    int aFtpDir(std::vector<FtpDirEntry>& rows, const std::string& pattern = "*.*");

    bool FtpCreateDirectory(const std::string& remotePath);
    bool FtpRemoveDirectory(const std::string& remotePath);
    // Sends one command line; the server's reply (lines with their CR LF) goes into `buffer`,
    // at most 4096 bytes when the buffer is empty, else at most its length.
    int FtpCommand(const std::string& command, std::string& buffer, std::int64_t& size);

    bool SetProxyLogin(std::optional<std::string> user = {},
                       std::optional<std::string> password = {});
    void WinInetSetTimeout(std::optional<int> seconds = {});
    // The text of a libcurl error number; of the last error when omitted.
    std::string GetSystemErrorMsg(std::optional<int> error = {}) const;

    // Progress hook: bytes so far, steps so far, the chunk (empty for uploads), total size;
    // at the end once with 0, −1, an empty chunk and the size.
    virtual void OnFtpBufferUpdate(std::int64_t bytes, int steps, std::string_view chunk,
                                   std::int64_t totalSize);

    // Operations nothing in the system calls.
    int ftpgetfile(const std::string& remoteFile, const std::string& localFile);
    bool FtpDeleteFile(const std::string& remoteFile);
    bool FtpRenameFile(const std::string& from, const std::string& to);
    // Later relative paths are taken from this folder; true when the server has it.
    bool FtpSetDirectory(const std::string& remotePath);
    // The server's last reply.
    std::string GetLastInternetError() const;

  private:
    bool connected() const;
    void clearError();
    int storeError(int code);
    int notConnected();
    // False (and error 43 stored) when the text holds CR, LF or NUL.
    bool acceptLine(std::string_view text);
    // The remote path made absolute against the current folder.
    std::string absolutePath(const std::string& remotePath) const;
    std::string urlOf(const std::string& remotePath, bool directory) const;
    std::string wireOf(const std::string& remotePath) const;
    // The CURLcode of the request; the server's reply is kept for `GetLastInternetError`.
    int perform(const FtpRequest& request);
    int download(const std::string& remoteFile, const std::string& localFile, bool inSteps);
    int upload(const std::string& localFile, const std::string& remoteFile, bool inSteps);
    bool runCommands(const std::vector<std::string>& commands);
    void learnServer();

    UserInterfacePort* ui_;
    std::unique_ptr<FtpSession> session_;
    bool utf8_ = false;  // the server takes UTF-8 names
    bool mlsd_ = false;  // the server lists with MLSD
    std::string entryDirectory_, currentDirectory_;
    std::string lastReply_;
    int lastCurlCode_ = 0;
};

}  // namespace portiva
