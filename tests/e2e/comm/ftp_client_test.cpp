// Ftp_Class against real FTP servers on 127.0.0.1 (pyftpdlib and vsftpd), and against
// loopback sockets that refuse, stall or never end a reply line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "../runner/loopback_server.h"
#include "ftp_servers.h"
#include "runner/comm/ftp_class.h"
#include "runner/util/recording_user_interface.h"

namespace portiva {
namespace {

namespace fs = std::filesystem;
using testing::FtpServerKind;
using testing::FtpTestServer;
using testing::LoopbackServer;

// Records every progress call; may cancel at a given step.
class RecordingFtp : public Ftp_Class {
  public:
    struct Call {
        std::int64_t bytes;
        int steps;
        std::size_t chunk;
        std::int64_t total;
    };
    using Ftp_Class::Ftp_Class;
    void OnFtpBufferUpdate(std::int64_t bytes, int steps, std::string_view chunk,
                           std::int64_t total) override {
        // Only the length of the chunk is kept: a string_view doesn't own its bytes, and they may
        // be gone when the test looks at the calls.
        calls.push_back({bytes, steps, chunk.size(), total});
        // The flag is a request to the transfer that is under way, which stops in its own time and
        // still makes its closing call.
        if (steps == cancelAtStep) lcanceldownload = true;
    }
    std::vector<Call> calls;
    // Steps count from 1 and the closing call has -1, so 0 cancels nothing.
    int cancelAtStep = 0;
};

std::string randomBytes(std::size_t n) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. The values
    // include CR, LF and zero bytes, which would show an unwanted text conversion in a binary
    // transfer.
    std::mt19937 gen(42);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

// A file that can't be opened reads as an empty string, just like an empty file; a test that needs
// the difference has to ask fs::exists as well.
std::string readLocal(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeLocal(const fs::path& p, const std::string& bytes) {
    // The stream closes at the end of the statement, so the file is complete before the client
    // opens it.
    std::ofstream(p, std::ios::binary) << bytes;
}

// Owns a private folder for the client's side of the transfers and removes it with all its
// contents. Tests in which nothing may be left behind look at names(), which would show a
// forgotten temporary file too.
class TempDir {
  public:
    TempDir() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ftp-local-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempDir() {
        // With an error code remove_all reports a failure there instead of throwing; an exception
        // that leaves a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    // Every name in the folder.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // The order of a directory_iterator is unspecified, so the result is good for asking
        // whether something is there, not for comparing lists.
        for (const auto& e : fs::directory_iterator(path_))
            out.push_back(e.path().filename());
        return out;
    }

  private:
    fs::path path_;
};

// Runs each of its tests once per server kind, with a new server, client and local folder every
// time. The members are destroyed from the last to the first, so the client goes while its server
// still runs.
class FtpOnServer : public ::testing::TestWithParam<FtpServerKind> {
  protected:
    void SetUp() override {
        server_ = std::make_unique<FtpTestServer>(GetParam());
        // Skipping in SetUp keeps the test body from running as well, so a machine without one of
        // the servers reports skipped tests, not failed ones. The macro returns, hence the lines
        // below can count on a running server.
        if (!server_->problem().empty()) GTEST_SKIP() << server_->problem();
        ftp_.nhttpport = server_->port();
        ftp_.cusername = server_->user();
        ftp_.cpassword = server_->password();
        ftp_.nconnecttimeout = 10;
    }
    // Port, user and password come from the fields filled in SetUp; 0 means success.
    int connect() { return ftp_.FtpConnect("127.0.0.1"); }

    std::unique_ptr<FtpTestServer> server_;
    RecordingFtp ftp_;
    TempDir local_;
};

TEST_P(FtpOnServer, BinaryAndTextTransfersBothWaysInBothModes) {
    const std::string binary = randomBytes(100000);
    // The mode is set before each connection is made, and nserviceflags has to show it afterwards.
    // Each pass ends with FtpClose, so the second one starts from a new session.
    for (const bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        ftp_.lpassiveftp = passive;
        ASSERT_EQ(connect(), 0) << ftp_.cerrormsg;
        EXPECT_EQ(ftp_.nserviceflags & Ftp_Class::kPassiveFlag,
                  passive ? Ftp_Class::kPassiveFlag : 0u);
        ftp_.nftpbinary = 1;
        writeLocal(local_ / "up.bin", binary);
        ASSERT_EQ(ftp_.FtpSendFileEx(local_ / "up.bin", "up.bin"), 0) << ftp_.cerrormsg;
        // Both ends are compared, the file in the server's folder and the one fetched back; two
        // conversions that undo each other would otherwise go unnoticed.
        EXPECT_EQ(server_->read("up.bin"), binary);
        ASSERT_EQ(ftp_.FtpGetFileEx("up.bin", local_ / "down.bin"), 0) << ftp_.cerrormsg;
        EXPECT_EQ(readLocal(local_ / "down.bin"), binary);

        // Text mode: the server keeps its own line ends, the local file has CR LF.
        ftp_.nftpbinary = 0;
        writeLocal(local_ / "up.txt", "Zeile 1\r\nZeile 2\nEnde");
        ASSERT_EQ(ftp_.FtpSendFileEx(local_ / "up.txt", "up.txt"), 0) << ftp_.cerrormsg;
        // "Zeile 1" arrives without its CR, "Zeile 2" had none and stays as it was, and the last
        // line doesn't gain a line end.
        EXPECT_EQ(server_->read("up.txt"), "Zeile 1\nZeile 2\nEnde");
        server_->write("unix.txt", "a\nb\n");
        ASSERT_EQ(ftp_.FtpGetFileEx("unix.txt", local_ / "unix.txt"), 0)
            << ftp_.GetLastInternetError();
        EXPECT_EQ(readLocal(local_ / "unix.txt"), "a\r\nb\r\n");
        ftp_.nftpbinary = 1;
        // The same remote file on the same connection, now without added CRs: nftpbinary counts at
        // the time of the transfer, not at that of the connection.
        ASSERT_EQ(ftp_.FtpGetFileEx("unix.txt", local_ / "unix.bin"), 0) << ftp_.cerrormsg;
        EXPECT_EQ(readLocal(local_ / "unix.bin"), "a\nb\n");
        ftp_.FtpClose();
        EXPECT_EQ(ftp_.hftpsession, 0u);
    }
}

TEST_P(FtpOnServer, ProgressInStepsAndOnceAtTheEnd) {
    ASSERT_EQ(connect(), 0) << ftp_.cerrormsg;
    // 12388 bytes: three full steps of 4096, one of 100, and then the closing call make the five
    // calls expected below.
    const std::string data = randomBytes(4096 * 3 + 100);
    server_->write("data.bin", data);
    ASSERT_EQ(ftp_.FtpGetFileEx("data.bin", local_ / "data.bin"), 0);
    ASSERT_EQ(ftp_.calls.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ftp_.calls[i].steps, i + 1);
        // The byte count is a running total: 4096, 8192, 12288 and at last 12388, where min cuts
        // 16384 down to the size of the file.
        EXPECT_EQ(ftp_.calls[i].bytes, std::min<std::int64_t>((i + 1) * 4096, data.size()));
        EXPECT_EQ(ftp_.calls[i].chunk, i < 3 ? 4096u : 100u);
        EXPECT_EQ(ftp_.calls[i].total, static_cast<std::int64_t>(data.size()));
    }
    // The closing call has bytes 0, step -1 and no chunk, so a receiver can tell by the step that
    // the transfer is over.
    EXPECT_EQ(ftp_.calls[4].bytes, 0);
    EXPECT_EQ(ftp_.calls[4].steps, -1);
    EXPECT_EQ(ftp_.calls[4].chunk, 0u);
    EXPECT_EQ(ftp_.ncurrentfilesize, 0);

    // The calls pile up over all transfers of the object; without this the indexes below would
    // still point at the download.
    ftp_.calls.clear();
    ASSERT_EQ(ftp_.FtpSendFileEx(local_ / "data.bin", "copy.bin"), 0);
    ASSERT_EQ(ftp_.calls.size(), 5u);
    EXPECT_EQ(ftp_.calls[3].bytes, static_cast<std::int64_t>(data.size()));
    EXPECT_EQ(ftp_.calls[3].chunk, 0u);  // uploads hand no chunk
    EXPECT_EQ(ftp_.calls[4].steps, -1);

    // An empty remote file: an empty local file and the one closing call.
    ftp_.calls.clear();
    server_->write("leer.txt", "");
    ASSERT_EQ(ftp_.FtpGetFileEx("leer.txt", local_ / "leer.txt"), 0);
    EXPECT_TRUE(fs::exists(local_ / "leer.txt"));
    EXPECT_EQ(fs::file_size(local_ / "leer.txt"), 0u);
    // No data means no step with a number, so a receiver can't rely on seeing step 1 before step
    // -1.
    ASSERT_EQ(ftp_.calls.size(), 1u);
    EXPECT_EQ(ftp_.calls[0].steps, -1);
    EXPECT_EQ(ftp_.calls[0].total, 0);

    // The single-call upload reports no progress.
    ftp_.calls.clear();
    ASSERT_EQ(ftp_.FtpSendFileEx2(local_ / "data.bin", "once.bin"), 0);
    EXPECT_TRUE(ftp_.calls.empty());
    EXPECT_EQ(server_->read("once.bin"), data);
}

TEST_P(FtpOnServer, CancelAfterTheFirstStep) {
    ASSERT_EQ(connect(), 0);
    // At 4096 bytes a step this file would need 49 steps, so a cancel at the first one comes long
    // before the end.
    server_->write("gross.bin", randomBytes(200000));
    ftp_.cancelAtStep = 1;
    // Cancelling is not an error: the result is 0 as after a full download, and the missing local
    // file shows the difference.
    EXPECT_EQ(ftp_.FtpGetFileEx("gross.bin", local_ / "gross.bin"), 0);
    EXPECT_TRUE(local_.names().empty()) << "no file, no temporary file";
    EXPECT_EQ(ftp_.calls.back().steps, -1);

    ftp_.calls.clear();
    writeLocal(local_ / "up.bin", randomBytes(200000));
    EXPECT_EQ(ftp_.FtpSendFileEx(local_ / "up.bin", "up.bin"), 0);
    EXPECT_EQ(ftp_.nerror, 0);
    // Return value and nerror are both 0, so it is this text that tells a cancelled upload from a
    // finished one.
    EXPECT_EQ(ftp_.cerrormsg, "Download canceled by user");
    EXPECT_EQ(ftp_.calls.front().steps, 1);
    EXPECT_EQ(ftp_.calls.back().steps, -1);

    // The connection still serves.
    ftp_.cancelAtStep = 0;
    // Nothing in the test resets lcanceldownload, which the recorder has set to true. The download
    // can only succeed because the client clears the flag itself when a new transfer starts.
    EXPECT_EQ(ftp_.FtpGetFileEx("gross.bin", local_ / "gross.bin"), 0) << ftp_.cerrormsg;
    EXPECT_EQ(readLocal(local_ / "gross.bin"), server_->read("gross.bin"));
}

TEST_P(FtpOnServer, FilesThatCannotBeReadOrWritten) {
    ASSERT_EQ(connect(), 0);
    server_->write("da.txt", "x");
    // remote file missing: nothing local
    EXPECT_EQ(ftp_.FtpGetFileEx("fehlt.txt", local_ / "fehlt.txt"), 78);
    // The code is returned and also kept in nerror, and cerrormsg is the text that
    // GetSystemErrorMsg gives for it. 78 is libcurl's code for a remote file that wasn't found.
    EXPECT_EQ(ftp_.nerror, 78);
    EXPECT_EQ(ftp_.cerrormsg, ftp_.GetSystemErrorMsg(78));
    EXPECT_FALSE(ftp_.GetLastInternetError().empty());
    EXPECT_TRUE(local_.names().empty());
    // local target cannot be created
    EXPECT_EQ(ftp_.FtpGetFileEx("da.txt", local_ / "kein/ordner.txt"), ENOENT);
    // The folder "kein" is missing on the local side, so the result is the system's ENOENT and not
    // a transfer code; both kinds come back through the same return value.
    EXPECT_EQ(ftp_.cerrormsg, "Output file couldn't be created.");
    // local source missing: no empty remote file either
    EXPECT_EQ(ftp_.FtpSendFileEx(local_ / "fehlt.txt", "neu.txt"), 1);
    // cerrorpos names the step that failed, which the number alone doesn't: here the opening of
    // the local file, further down the opening of the remote one.
    EXPECT_EQ(ftp_.cerrorpos, "FOPEN");
    EXPECT_EQ(ftp_.cerrormsg, "Source file doesn't exist or is in use...");
    // The local source has to be opened before the server is asked to store anything, or an empty
    // neu.txt would be left there.
    EXPECT_FALSE(fs::exists(server_->root() / "neu.txt"));
    // remote folder missing: the server refuses the store
    writeLocal(local_ / "a.txt", "a");
    EXPECT_NE(ftp_.FtpSendFileEx(local_ / "a.txt", "kein/ordner/a.txt"), 0);
    EXPECT_EQ(ftp_.cerrorpos, "FtpOpenFile");
    // a name that would smuggle in a second command is never sent
    EXPECT_EQ(ftp_.FtpGetFileEx("da.txt\r\nDELE da.txt", local_ / "x"), 43);
    // The file is the witness: if the part after the line break had gone out as a command, da.txt
    // would be gone.
    EXPECT_TRUE(fs::exists(server_->root() / "da.txt"));
}

TEST_P(FtpOnServer, EmptyFilesAndDirectories) {
    ASSERT_EQ(connect(), 0);
    EXPECT_TRUE(ftp_.Make_Empty_File("marke.ok"));
    EXPECT_TRUE(fs::exists(server_->root() / "marke.ok"));
    EXPECT_EQ(fs::file_size(server_->root() / "marke.ok"), 0u);

    EXPECT_FALSE(ftp_.FtpCreateDirectory(""));
    EXPECT_TRUE(ftp_.FtpCreateDirectory("export")) << ftp_.cerrormsg;
    EXPECT_TRUE(fs::is_directory(server_->root() / "export"));
    EXPECT_FALSE(ftp_.FtpCreateDirectory("export"));  // exists already
    EXPECT_NE(ftp_.nerror, 0);
    std::vector<FtpDirEntry> rows;
    // marke.ok and export make two; entries for the folder itself or its parent would raise the
    // count.
    ASSERT_EQ(ftp_.aFtpDir(rows), 2);
    const auto dir =
        std::find_if(rows.begin(), rows.end(), [](auto& r) { return r.name == "export"; });
    ASSERT_NE(dir, rows.end());
    EXPECT_EQ(dir->attributes, ftpattr::kDirectory);

    // From here on plain remote names are relative to export, which the next read proves by
    // looking for export/a.txt on the server's disk.
    EXPECT_TRUE(ftp_.FtpSetDirectory("export"));
    writeLocal(local_ / "a.txt", "abc");
    ASSERT_EQ(ftp_.FtpSendFileEx(local_ / "a.txt", "a.txt"), 0);
    EXPECT_EQ(server_->read("export/a.txt"), "abc");
    EXPECT_TRUE(ftp_.FtpRenameFile("a.txt", "b.txt"));
    EXPECT_TRUE(ftp_.FtpDeleteFile("b.txt"));
    EXPECT_FALSE(ftp_.FtpSetDirectory("gibtsnicht"));
    // Leaves export before removing it. The folder is also empty again, as b.txt was deleted
    // above; a folder with files in it can't be removed this way.
    EXPECT_TRUE(ftp_.FtpSetDirectory(server_->loginFolder()));
    EXPECT_TRUE(ftp_.FtpRemoveDirectory("export")) << ftp_.cerrormsg;
    EXPECT_FALSE(fs::exists(server_->root() / "export"));
    EXPECT_FALSE(ftp_.FtpRemoveDirectory("export"));
}

TEST_P(FtpOnServer, RawCommands) {
    ASSERT_EQ(connect(), 0);
    std::string buffer;
    std::int64_t size = -1;
    EXPECT_EQ(ftp_.FtpCommand("SYST", buffer, size), 0);
    EXPECT_TRUE(buffer.starts_with("215 ")) << buffer;
    // The size is an output: it starts at -1 and comes back as the length of the answer.
    EXPECT_EQ(size, static_cast<std::int64_t>(buffer.size()));
    // vsftpd grants SITE to no anonymous user; its STAT answers in several lines
    const bool vsftpd = GetParam() == FtpServerKind::Vsftpd;
    buffer = std::string(5, ' ');  // the buffer's length limits the answer
    EXPECT_EQ(ftp_.FtpCommand(vsftpd ? "STAT" : "SITE HELP", buffer, size), 0) << ftp_.cerrormsg;
    EXPECT_EQ(buffer, vsftpd ? "211-F" : "214-T");
    EXPECT_EQ(size, 5);

    buffer = "bleibt";
    // A refused command still returns 0. The refusal shows in nerror alone, and the buffer keeps
    // its old text, so a caller who looks only at the return value or the buffer would miss it.
    EXPECT_EQ(ftp_.FtpCommand("XYZZY", buffer, size), 0);
    EXPECT_EQ(ftp_.nerror, 21);  // the server refused the command
    EXPECT_EQ(buffer, "bleibt");
    EXPECT_EQ(ftp_.FtpCommand("NOOP\r\nDELE x", buffer, size), 0);
    // The line break is refused before the command goes out, with the same code as for a file name
    // above.
    EXPECT_EQ(ftp_.nerror, 43);
}

TEST_P(FtpOnServer, ListingLimitPatternsAndNames) {
    ASSERT_EQ(connect(), 0);
    // One row is there beforehand to show that a listing without matches leaves the caller's rows
    // alone; nerror 0 tells it from a failure.
    std::vector<FtpDirEntry> rows = {{"unverändert"}};
    fs::create_directories(server_->root() / "leer");
    EXPECT_EQ(ftp_.aFtpDir(rows, "leer/*.*"), 0);
    EXPECT_EQ(ftp_.nerror, 0);
    EXPECT_EQ(rows.size(), 1u);

    fs::create_directories(server_->root() / "viele");
    for (int i = 0; i < 20000; ++i) {
        std::ofstream(server_->root() / "viele" / ("f" + std::to_string(i) + ".txt"));
    }
    // The result can be one more than the limit, which tells the caller that there were more
    // files: 10001 by default, and 6 with the limit of 5 below.
    EXPECT_EQ(ftp_.aFtpDir(rows, "viele/*.*"), 10001);
    EXPECT_EQ(rows.size(), 10001u);
    ftp_.nmaxsearchfiles = 5;
    // f19990.txt to f19999.txt fit, more than the limit lets through. The pattern's capital
    // letters also show that case is ignored.
    EXPECT_EQ(ftp_.aFtpDir(rows, "viele/f1999?.TXT"), 6);

    // blanks and umlauts, in Windows-1252 for the caller whatever the server speaks
    const std::string name = "M\xFCller Kasse 1.txt";
    writeLocal(local_ / "m.txt", "12345");
    ASSERT_EQ(ftp_.FtpSendFileEx(local_ / "m.txt", name), 0) << ftp_.cerrormsg;
    // 0xFC is the u umlaut in Windows-1252. The name goes out, comes back in the listing and is
    // used again for the download, and the bytes must be the same each time.
    ASSERT_EQ(ftp_.aFtpDir(rows, "m*"), 1);
    EXPECT_EQ(rows[0].name, name);
    EXPECT_EQ(rows[0].size, 5u);
    EXPECT_EQ(rows[0].attributes, ftpattr::kNormal);
    // Asks only that there is a time; its exact value depends on the moment of the upload.
    EXPECT_NE(rows[0].modified, kEmptyDateTime);
    ASSERT_EQ(ftp_.FtpGetFileEx(name, local_ / "back.txt"), 0) << ftp_.cerrormsg;
    EXPECT_EQ(readLocal(local_ / "back.txt"), "12345");
}

TEST_P(FtpOnServer, TimeOutsAndBrokenDataConnections) {
    if (GetParam() == FtpServerKind::Vsftpd) GTEST_SKIP() << "the shaped files need pyftpdlib";
    // Set before connecting and kept short, since the test has to wait for this time-out to run
    // down.
    ftp_.nconnecttimeout = 2;
    ASSERT_EQ(connect(), 0);
    server_->write("stall.bin", randomBytes(300000));
    server_->write("cut.bin", randomBytes(300000));
    const auto start = std::chrono::steady_clock::now();
    // 28 is libcurl's code for a time-out, 18 the one for a transfer that ended before all bytes
    // had come.
    EXPECT_EQ(ftp_.FtpGetFileEx("stall.bin", local_ / "stall.bin"), 28);
    // Far above the two seconds, so a slow machine passes, but a client that waits without end
    // doesn't.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_EQ(ftp_.FtpGetFileEx("cut.bin", local_ / "cut.bin"), 18);
    EXPECT_TRUE(local_.names().empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpOnServer,
                         ::testing::Values(FtpServerKind::Pyftpdlib, FtpServerKind::PyftpdlibIis,
                                           FtpServerKind::PyftpdlibCp1252, FtpServerKind::Vsftpd),
                         [](const auto& info) {
                             // GoogleTest wants unique names of letters, digits and underscores
                             // here. A new server kind needs its own case, or it would share the
                             // name "vsftpd" with the default.
                             switch (info.param) {
                                 case FtpServerKind::Pyftpdlib:
                                     return "pyftpdlib";
                                 case FtpServerKind::PyftpdlibIis:
                                     return "pyftpdlib_iis";
                                 case FtpServerKind::PyftpdlibCp1252:
                                     return "pyftpdlib_cp1252";
                                 default:
                                     return "vsftpd";
                             }
                         });

// One server kind is enough for the connection itself. The password is left out in SetUp, so each
// test hands over the right or the wrong one.
class FtpConnect : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = std::make_unique<FtpTestServer>(FtpServerKind::Pyftpdlib);
        if (!server_->problem().empty()) GTEST_SKIP() << server_->problem();
        ftp_.nhttpport = server_->port();
        ftp_.cusername = server_->user();
    }
    std::unique_ptr<FtpTestServer> server_;
    Ftp_Class ftp_;
};

TEST_F(FtpConnect, ServerNamesTimeOutsAndRefusals) {
    ftp_.cpassword = server_->password();
    EXPECT_EQ(ftp_.FtpConnect(" FTP://127.0.0.1 "), 0) << ftp_.cerrormsg;
    EXPECT_EQ(ftp_.cserver, "127.0.0.1");
    EXPECT_NE(ftp_.hftpsession, 0u);
    ftp_.nconnecttimeout = 0;  // libcurl's own time-outs
    // Without arguments the client connects again to the server and with the login it already has.
    EXPECT_EQ(ftp_.FtpConnect(), 0) << ftp_.cerrormsg;
    std::vector<FtpDirEntry> rows;
    EXPECT_EQ(ftp_.aFtpDir(rows), 0);

    const std::string wrong = "Falsch-Passwort-99";
    EXPECT_EQ(ftp_.FtpConnect("127.0.0.1", server_->user(), wrong), 1);
    // The failed login also ends the session that was open before, so the client doesn't go on
    // with the old one.
    EXPECT_EQ(ftp_.hftpsession, 0u);
    EXPECT_TRUE(ftp_.cerrormsg.starts_with("530")) << ftp_.cerrormsg;
    // The server's reply may be shown or logged by a caller, so neither text may repeat the
    // password.
    EXPECT_EQ(ftp_.cerrormsg.find(wrong), std::string::npos);
    EXPECT_EQ(ftp_.GetLastInternetError().find(wrong), std::string::npos);
}

TEST_F(FtpConnect, FtpSendFileMakesItsOwnConnection) {
    TempDir local;
    writeLocal(local / "a.txt", "abc");
    ftp_.cftpserver = "127.0.0.1";
    ftp_.cftpsource = (local / "a.txt").string();
    ftp_.cftptarget = "ziel.txt";
    ftp_.cpassword = server_->password();
    EXPECT_EQ(ftp_.FtpSendFile(), 0) << ftp_.cerrormsg;
    EXPECT_EQ(server_->read("ziel.txt"), "abc");
    // The call connects, sends and closes by itself, and no session is left open for later calls.
    EXPECT_EQ(ftp_.hftpsession, 0u);
    // Only the password is handed over here; being wrong, it must win over the right one still in
    // cpassword.
    EXPECT_NE(ftp_.FtpSendFile({}, {}, {}, {}, std::string("falsch")), 0);
}

// Through an HTTP proxy that tunnels: the control and the passive data connections go through
// it with the proxy login; a server in the bypass list is reached directly.
TEST_F(FtpConnect, ThroughAnHttpProxyWithItsLogin) {
    // Declared before the proxy and so destroyed after it: the folder with the log is there as
    // long as the proxy.
    TempDir local;
    const std::string log = (local / "tunnels.log").string();
    testing::ServerProcess proxy({"/usr/bin/python3", SERVER_DIR "/connect_proxy.py", "--log", log},
                                 {"PROXY_TEST_LOGIN=filiale:Proxy-Geheim"});
    ASSERT_TRUE(proxy.running());
    ftp_.cpassword = server_->password();
    ftp_.lpassiveftp = true;
    ftp_.nhttpconnecttype = 3;
    ftp_.chttpproxyname = "http=127.0.0.1:" + std::to_string(proxy.port());
    ftp_.chttpproxyusername = "filiale";
    ftp_.chttpproxypassword = "falsch";
    EXPECT_NE(ftp_.FtpConnect("127.0.0.1"), 0);
    EXPECT_EQ(ftp_.cerrormsg.find("falsch"), std::string::npos);
    EXPECT_TRUE(ftp_.SetProxyLogin("filiale", "Proxy-Geheim"));
    ASSERT_EQ(ftp_.FtpConnect("127.0.0.1"), 0) << ftp_.cerrormsg;
    server_->write("a.txt", "durch den Proxy");
    ASSERT_EQ(ftp_.FtpGetFileEx("a.txt", local / "a.txt"), 0) << ftp_.cerrormsg;
    EXPECT_EQ(readLocal(local / "a.txt"), "durch den Proxy");
    const std::string tunnels = readLocal(log);
    // The line end belongs to the search text, as port 2121 would otherwise also be found in
    // 21210.
    EXPECT_NE(tunnels.find("127.0.0.1:" + std::to_string(server_->port()) + "\n"),
              std::string::npos)
        << tunnels;
    EXPECT_GE(std::count(tunnels.begin(), tunnels.end(), '\n'), 2) << "control and data";

    ftp_.chttpproxybypass = "localhost;127.0.0.*";
    // With the old log gone, a file at this place afterwards could only come from a new tunnel.
    fs::remove(log);
    ASSERT_EQ(ftp_.FtpConnect("127.0.0.1"), 0) << ftp_.cerrormsg;
    ASSERT_EQ(ftp_.FtpGetFileEx("a.txt", local / "b.txt"), 0) << ftp_.cerrormsg;
    EXPECT_FALSE(fs::exists(log));
}

TEST(FtpUnanswered, ServersThatDoNotAnswerOrRefuse) {
    // With `hold` the server keeps the connection open after its answer, without it the server
    // closes. A null message leaves the text unchecked.
    struct Case {
        const char* what;
        const char* answer;
        bool hold;
        int error;
        const char* message;
    };
    const Case cases[] = {
        {"silent", "", true, 28, nullptr},
        {"reply without a line end", "220 bereit", true, 28, nullptr},
        {"refusal", "421 Zu viele Verbindungen\r\n", false, 1, "421 Zu viele Verbindungen"},
        {"closed without a word", "", false, 56, "Failure when receiving data from the peer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server(c.answer, 0, c.hold);
        Ftp_Class ftp;
        ftp.nhttpport = server.port();
        ftp.nconnecttimeout = 1;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ftp.FtpConnect("127.0.0.1", "u", "p"), c.error) << ftp.cerrormsg;
        // Also holds for the half reply line: the client must not wait for its end beyond the
        // time-out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        if (c.message != nullptr) {
            EXPECT_EQ(ftp.cerrormsg, c.message);
        }
    }
    int closedPort = 0;
    { closedPort = testing::freeLoopbackPort(); }
    Ftp_Class ftp;
    ftp.nhttpport = closedPort;
    // Nobody listens on this port, so the connection is refused; 7 is libcurl's code for that.
    EXPECT_EQ(ftp.FtpConnect("127.0.0.1", "u", "p"), 7);
    EXPECT_EQ(ftp.cerrormsg, "Couldn't connect to server");
}

// Port 0 means 21; the test needs to own port 21 on loopback.
TEST(FtpUnanswered, PortZeroIsPort21) {
    LoopbackServer server("421 Port 21\r\n", 21);
    // Ports below 1024 usually need special rights on Linux, so the test is skipped where it can't
    // listen.
    if (!server.listening()) GTEST_SKIP() << "port 21 on 127.0.0.1 is not free or not allowed";
    Ftp_Class ftp;
    ftp.nhttpport = 0;
    EXPECT_EQ(ftp.FtpConnect("127.0.0.1", "u", "p"), 1);
    // The text is the one this server sends, which proves that port 21 was the one reached.
    EXPECT_EQ(ftp.cerrormsg, "421 Port 21");
}

TEST(FtpUnanswered, NothingWithoutAConnection) {
    RecordingUserInterface ui;
    Ftp_Class ftp(&ui);
    std::vector<FtpDirEntry> rows;
    EXPECT_NE(ftp.FtpGetFileEx("a", "/tmp/nie"), 0);
    EXPECT_EQ(ftp.aFtpDir(rows), 0);
    // aFtpDir returns a number of rows, so its 0 could also be an empty folder; nerror makes the
    // difference.
    EXPECT_NE(ftp.nerror, 0);
    EXPECT_FALSE(ftp.Make_Empty_File("a"));
    EXPECT_NE(ftp.FtpSendFileEx2("/etc/hostname", "a"), 0);
    // Four calls have failed, but the status window got one message only, with the text that
    // cerrormsg holds after the last call.
    EXPECT_EQ(ui.texts("status"), std::vector<std::string>{ftp.cerrormsg});
}

}  // namespace
}  // namespace portiva
