// MailClass and the mail library against real servers on 127.0.0.1: aiosmtpd with logins and
// TLS on a certificate made by the test, dovecot for POP3 and IMAP. What was sent is read back
// with Python's email package.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <random>

#include "mail_servers.h"
#include "runner/comm/mail_class.h"
#include "runner/comm/see_errors.h"
#include "runner/util/recording_user_interface.h"
#include "tool_run.h"

namespace portiva {
namespace {

namespace fs = std::filesystem;
using testing::DovecotServer;
using testing::kMailPassword;
using testing::kMailUser;
using testing::MailFolder;
using testing::SmtpOptions;
using testing::SmtpTestServer;

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated. Each character
// keeps the low 8 bits of one draw, which makes the content binary and not text.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

// What Python's email package reads in a message file.
QJsonObject pythonReads(const std::string& path, const std::string& extractTo = {}) {
    std::vector<std::string> args = {SERVER_DIR "/mail_check.py", path};
    if (!extractTo.empty()) args.insert(args.end(), {"--extract", extractTo});
    const testing::ToolResult r = testing::runTool("/usr/bin/python3", args);
    // ASSERT cannot be used in a function that returns a value. If the script fails, its output
    // does not parse, the result is an empty object, and the callers' own comparisons fail as
    // well.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
}

// Port 0 leaves the choice of port to the server, and an empty refuse or maildir leaves that
// feature off.
SmtpOptions options(std::string tls, std::string refuse = {}, std::string maildir = {},
                    int port = 0) {
    SmtpOptions o;
    o.tls = std::move(tls);
    o.refuse = std::move(refuse);
    o.maildir = std::move(maildir);
    o.port = port;
    return o;
}

std::string str(const QJsonValue& v) {
    return v.toString().toStdString();
}

// A test asks server() for one or more servers, lets prepare() point a MailClass at one of them,
// and then reads what arrived from that server's store. The certificate in folder_ serves both
// sides: the servers present it and the client takes it as its CA file.
class MailOnSmtp : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!folder_.hasCertificate()) GTEST_SKIP() << "openssl did not make a certificate";
    }
    // A server; the test is skipped when it cannot start.
    SmtpTestServer& server(SmtpOptions o = {}) {
        // The servers are held by pointer, so a reference returned earlier stays valid when a
        // later call makes the vector grow. RefusalsAndFaults holds two such references at once.
        servers_.push_back(std::make_unique<SmtpTestServer>(folder_, o));
        return *servers_.back();
    }
    // The class set up for the server: STARTTLS on the test certificate, login mode `mode`.
    void prepare(MailClass& mail, const SmtpTestServer& s, int mode = 1) {
        // See_Init comes before the port and the CA file are set on the library. A failing ASSERT
        // in this helper leaves only the helper; the test body goes on.
        ASSERT_TRUE(mail.See_Init());
        ASSERT_TRUE(mail.Set_Smtp_Port(s.port()));
        // The test certificate is self-signed, so it has to be its own CA file for the check to
        // succeed.
        mail.library().seeStringParam(0, seeparam::kCaFile, folder_.cert());
        mail.smtpserver = "127.0.0.1";
        mail.smtpfrom = "kasse7@filiale.example";
        mail.smtpusername = kMailUser;
        mail.smtpuserpass = kMailPassword;
        // 1 logs in with AUTH LOGIN, 2 with AUTH PLAIN, and 3 logs in to the POP3 server before it
        // connects to SMTP.
        mail.smtpauthen = mode;
    }
    // The name is used byte for byte on disk and in the returned path, so it may hold Windows-1252
    // characters such as \xE4.
    std::string file(const std::string& name, const std::string& bytes) {
        const fs::path p = folder_.path() / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    // Declared before servers_ and therefore destroyed after it: the server processes end before
    // their folder is removed.
    MailFolder folder_;
    std::vector<std::unique_ptr<SmtpTestServer>> servers_;
    RecordingUserInterface ui_;
};

TEST_F(MailOnSmtp, PlainMailWithBothLoginModesAndTheLog) {
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode == 1 ? "AUTH LOGIN" : "AUTH PLAIN");
        // A new server for each round has its own store, so the mail of either round is message 1.
        SmtpTestServer& s = server();
        if (!s.problem().empty()) GTEST_SKIP() << s.problem();
        MailClass mail(&ui_);
        prepare(mail, s, mode);
        mail.clogfile = (folder_.path() / ("mail" + std::to_string(mode) + ".log")).string();
        // The log file is named and switched on before the connection, because the login checked
        // further down happens during Connect_Smtp.
        mail.Write_Log();
        ASSERT_TRUE(mail.Connect_Smtp()) << mail.cerrortext;
        EXPECT_EQ(mail.smtpfrom, "<kasse7@filiale.example>");  // a bare sender is bracketed
        EXPECT_TRUE(mail.IsConnected());
        // The texts go in as Windows-1252: \xFC is ü, \xDF is ß and \x80 is €. The literals are
        // split after \xDF because the following e is a hex digit and would be read as part of the
        // escape.
        ASSERT_TRUE(mail.Send_SMTP("zentrale@example.com",
                                   "chef@example.com; Frau M\xFCller <m@example.com>",
                                   "geheim@example.com",
                                   "Umsatz Gr\xFC\xDF"
                                   "e \x80",
                                   "Zeile 1\r\nStra\xDF"
                                   "e\r\n",
                                   ""))
            << mail.cerrortext;
        mail.Close_Connect();
        EXPECT_FALSE(mail.IsConnected());

        const QJsonObject env =
            QJsonDocument::fromJson(QByteArray::fromStdString(s.envelope(1))).object();
        EXPECT_EQ(str(env["mail_from"]), "kasse7@filiale.example");
        // One To, two Cc split at the semicolon and one Bcc make 4 recipients. The Bcc address may
        // appear only here in the envelope, not in the headers checked below.
        EXPECT_EQ(env["rcpt_tos"].toArray().size(), 4);
        EXPECT_TRUE(env["authenticated"].toBool());
        const QJsonObject m = pythonReads(s.messagePath(1));
        EXPECT_TRUE(m["defects"].toArray().isEmpty());
        const QJsonObject h = m["headers"].toObject();
        EXPECT_EQ(str(h["Subject"]), "Umsatz Grüße €");
        EXPECT_EQ(str(h["To"]), "zentrale@example.com");
        EXPECT_NE(str(h["Cc"]).find("Frau Müller <m@example.com>"), std::string::npos)
            << str(h["Cc"]);
        EXPECT_FALSE(h.contains("Bcc"));
        const QJsonArray parts = m["parts"].toArray();
        ASSERT_EQ(parts.size(), 1);
        EXPECT_EQ(str(parts[0].toObject()["type"]), "text/plain");
        EXPECT_EQ(str(parts[0].toObject()["charset"]), "utf-8");
        // The Windows-1252 body has become UTF-8, and the CRLF line ends come back from Python as
        // plain \n.
        EXPECT_EQ(str(parts[0].toObject()["text"]), "Zeile 1\nStraße\n");

        const std::string log = slurp(mail.clogfile);
        // AUTH has to be in the log, otherwise the missing password below would prove nothing: an
        // empty log would pass too.
        EXPECT_NE(log.find("AUTH"), std::string::npos) << log;
        EXPECT_NE(log.find("***"), std::string::npos);
        EXPECT_EQ(log.find(kMailPassword), std::string::npos) << log;
        EXPECT_EQ(log.find("R2VoZWltLTc3MzE"), std::string::npos);  // nor in Base64
    }
}

TEST_F(MailOnSmtp, HtmlMailWithAnEmbeddedImageAndTwoAttachments) {
    SmtpTestServer& s = server();
    if (!s.problem().empty()) GTEST_SKIP() << s.problem();
    MailClass mail(&ui_);
    prepare(mail, s);
    mail.smtpfrom = "<kasse7@filiale.example>";  // bracketed already: unchanged
    // An address with a display name must reach the Reply-To header as it is, without a second
    // pair of brackets.
    mail.smtpreply = "Filiale 7 <antwort@filiale.example>";
    ASSERT_TRUE(mail.Connect_Smtp()) << mail.cerrortext;
    EXPECT_EQ(mail.smtpfrom, "<kasse7@filiale.example>");
    EXPECT_EQ(mail.smtpreply, "Filiale 7 <antwort@filiale.example>");
    const std::string logo = randomBytes(5000, 1), pdf = randomBytes(70000, 2);
    const std::string csv = "Artikel;Menge\r\n4711;3\r\n";
    const std::string images = file("logo.png", logo);
    // Two paths in one string, split at the semicolon. The blank after it must be dropped, while
    // the blank inside the first file name must survive.
    const std::string attachments =
        file("Bericht M\xE4rz.pdf", pdf) + "; " + file("umsatz.csv", csv);
    // The HTML refers to the image as cid:logo.png, so the image part needs a Content-ID made from
    // the bare file name, without the folder.
    ASSERT_TRUE(mail.Send_HTML("<zentrale@example.com>", "", "", "Bericht",
                               "<html><body><p>Gr\xFC\xDF"
                               "e</p><img src=\"cid:logo.png\"></body></html>",
                               images,
                               "Gr\xFC\xDF"
                               "e als Text",
                               attachments))
        << mail.cerrortext;

    const fs::path extracted = folder_.path() / "extracted";
    fs::create_directories(extracted);
    const QJsonObject m = pythonReads(s.messagePath(1), extracted.string());
    EXPECT_TRUE(m["defects"].toArray().isEmpty());
    EXPECT_EQ(str(m["headers"].toObject()["Reply-To"]), "Filiale 7 <antwort@filiale.example>");
    QStringList structure;
    for (const auto& v : m["structure"].toArray())
        structure << v.toString();
    // The list runs depth first: mixed holds related, the PDF and the CSV; related holds
    // alternative and the image; alternative holds the plain text and the HTML. Mail programs
    // choose the last alternative they can show, so the HTML must follow the text.
    EXPECT_EQ(structure.join(" ").toStdString(),
              "multipart/mixed multipart/related multipart/alternative text/plain text/html "
              "image/png application/pdf text/csv");
    const QJsonArray parts = m["parts"].toArray();
    // The three multipart nodes are not counted. The five leaves are text, HTML, image, PDF and
    // CSV, at index 0 to 4.
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(str(parts[0].toObject()["text"]), "Grüße als Text");
    EXPECT_NE(str(parts[1].toObject()["text"]).find("<p>Grüße</p>"), std::string::npos);
    EXPECT_EQ(str(parts[2].toObject()["content_id"]), "<logo.png>");
    EXPECT_EQ(str(parts[2].toObject()["disposition"]), "inline");
    // The name was given as Windows-1252 bytes and has to come back as proper Unicode from the
    // encoded header.
    EXPECT_EQ(str(parts[3].toObject()["filename"]), "Bericht März.pdf");
    EXPECT_EQ(str(parts[3].toObject()["disposition"]), "attachment");
    // Python decodes the parts into this folder. Comparing whole files shows that the transfer
    // encoding changed no byte, including the CRLFs of the CSV.
    EXPECT_EQ(slurp(extracted / "logo.png"), logo);
    EXPECT_EQ(slurp(extracted / "Bericht März.pdf"), pdf);
    EXPECT_EQ(slurp(extracted / "umsatz.csv"), csv);
}

TEST_F(MailOnSmtp, RefusalsAndFaults) {
    // This server refuses one recipient and works normally otherwise. The second one offers no TLS
    // and is used only by the case that expects the client to give up because of that.
    SmtpTestServer& s = server(options("starttls", "niemand@example.com"));
    SmtpTestServer& plain = server(options("none"));
    if (!s.problem().empty()) GTEST_SKIP() << s.problem();
    using namespace see;
    // One row makes one thing go wrong. With a connectError the send is not reached, so the
    // remaining fields stay empty; otherwise `change` is empty and the send gets the bad value.
    struct Case {
        const char* what;
        std::function<void(MailClass&)> change;
        int connectError;  // 0: connects, then the send below fails with sendError
        int sendError;
        std::string to, subject, attachment;
    };
    const Case cases[] = {
        {"unreachable", [&](MailClass& m) { m.Set_Smtp_Port(testing::freeLoopbackPort()); },
         kCannotConnect, 0, "", "", ""},
        {"certificate not trusted",
         [](MailClass& m) { m.library().seeStringParam(0, seeparam::kCaFile, "/etc/hostname"); },
         kCertificate, 0, "", "", ""},
        {"no TLS offered", [&](MailClass& m) { m.Set_Smtp_Port(plain.port()); }, kTlsFailed, 0, "",
         "", ""},
        {"wrong password", [](MailClass& m) { m.smtpuserpass = "falsch"; }, kLoginRefused, 0, "",
         "", ""},
        {"recipient refused", {}, 0, kRecipientRefused, "niemand@example.com", "Betreff", ""},
        {"header injection",
         {},
         0,
         kHeaderInjection,
         "zentrale@example.com",
         "Betreff\r\nBcc: alle@example.com",
         ""},
        {"injection in an address",
         {},
         0,
         kHeaderInjection,
         "a@example.com>\r\nBcc: <b@example.com",
         "Betreff",
         ""},
        {"attachment missing",
         {},
         0,
         kAttachment,
         "zentrale@example.com",
         "Betreff",
         "/nicht/da.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so that an error code or a changed setting cannot carry over
        // into the next one.
        MailClass mail(&ui_);
        prepare(mail, s);
        // Runs after prepare() and overrides just one of its working values. An empty
        // std::function throws when called, hence the test.
        if (c.change) c.change(mail);
        const bool connected = mail.Connect_Smtp();
        ASSERT_EQ(connected, c.connectError == 0) << mail.cerrortext;
        if (!connected) {
            EXPECT_EQ(mail.nerrorcode, c.connectError);
            EXPECT_EQ(mail.cerrortext, errorText(c.connectError));
            EXPECT_FALSE(mail.IsConnected());
            continue;
        }
        EXPECT_FALSE(mail.Send_SMTP(c.to, "", "", c.subject, "Text", c.attachment));
        EXPECT_EQ(mail.nerrorcode, c.sendError);
        EXPECT_FALSE(mail.IsConnected());  // an error closes the connection
    }
    // The servers are shared by all cases, so a single look at the end covers every one of them.
    // message(1) is empty as long as no first mail was stored.
    EXPECT_EQ(s.message(1), "");  // nothing got through
    EXPECT_EQ(plain.message(1), "");
}

TEST_F(MailOnSmtp, ShowErrorWithATitleAsksTheUiPort) {
    MailClass mail(&ui_);
    ASSERT_TRUE(mail.See_Init());
    // Without a title there is no message box. The count of 1 after the second call confirms that
    // this call added none.
    mail.Show_Error(see::kLoginRefused);
    EXPECT_TRUE(ui_.texts("message").empty());
    mail.Show_Error(see::kCannotConnect, "Mail");
    ASSERT_EQ(ui_.texts("message").size(), 1u);
    const auto& box = ui_.calls().back();
    EXPECT_EQ(box.title, "Mail");
    // The box text repeats the title, then a bare carriage return, then the text for the error
    // code.
    EXPECT_EQ(box.text, "Mail\r" + see::errorText(see::kCannotConnect));
    EXPECT_EQ(box.timeout, 10000);
    EXPECT_EQ(mail.nerrorcode, see::kCannotConnect);
}

TEST_F(MailOnSmtp, PortsAndImplicitTls) {
    // 465 is left to the library; without Set_Smtp_Port the library's own port stays.
    {
        MailClass mail;
        ASSERT_TRUE(mail.See_Init());
        mail.smtpport = 465;
        mail.smtpserver = "127.0.0.1";
        mail.smtpfrom = "a@example.com";
        mail.smtpauthen = 1;
        // The result does not matter here, as only the port that the library ends up with is
        // checked. smtpport = 465 is not handed on, so the value stays 25; the test for port 587
        // shows the opposite case.
        mail.Connect_Smtp();
        EXPECT_EQ(mail.library().channel(0)->integer(seeparam::kSmtpPort), 25);
    }
    // TLS from the first byte when asked for
    SmtpTestServer& implicit = server(options("implicit"));
    if (!implicit.problem().empty()) GTEST_SKIP() << implicit.problem();
    MailClass mail;
    prepare(mail, implicit);
    // The value 2 starts TLS at once instead of through STARTTLS. It has to be set before
    // connecting, since this server speaks nothing but TLS from the start.
    mail.library().seeIntegerParam(0, seeparam::kTls, 2);
    ASSERT_TRUE(mail.Connect_Smtp()) << mail.cerrortext;
    // The last argument, 1, asks for a Base64 body, which the raw message must show even though
    // the text is plain ASCII.
    ASSERT_TRUE(mail.Send_SMTP("zentrale@example.com", "", "", "TLS", "Text", "", 1));
    EXPECT_NE(implicit.message(1).find("Content-Transfer-Encoding: base64"), std::string::npos);
}

TEST_F(MailOnSmtp, Port587WithoutSetSmtpPort) {
    SmtpTestServer& s = server(options("starttls", "", "", 587));
    if (!s.problem().empty() || s.port() != 587) {
        GTEST_SKIP() << "port 587 on 127.0.0.1 is not free or not allowed";
    }
    MailClass mail;
    prepare(mail, s);
    // prepare() has already set 587 through Set_Smtp_Port. Going back to 25 makes sure that the
    // 587 found at the end was taken over from smtpport by Connect_Smtp.
    mail.library().seeIntegerParam(0, seeparam::kSmtpPort, 25);  // as after See_Init
    mail.smtpport = 587;
    ASSERT_TRUE(mail.Connect_Smtp()) << mail.cerrortext;
    EXPECT_EQ(mail.library().channel(0)->integer(seeparam::kSmtpPort), 587);
}

// Adds a POP3 and IMAP server to the SMTP fixture, using the same folder, certificate and login.
// Tests call prepare() first and preparePop3() after it, because prepare() initialises the
// library.
class MailWithDovecot : public MailOnSmtp {
  protected:
    void SetUp() override {
        MailOnSmtp::SetUp();
        // The skip in the base class returns only from the base SetUp. Without this check dovecot
        // would still be started, with a certificate that does not exist.
        if (IsSkipped()) return;
        dovecot_ = std::make_unique<DovecotServer>(folder_);
        if (!dovecot_->problem().empty()) GTEST_SKIP() << dovecot_->problem();
    }
    void preparePop3(MailClass& mail) {
        ASSERT_TRUE(mail.Set_Pop3_Port(dovecot_->pop3Port()));
        ASSERT_TRUE(mail.Set_Imap_Port(dovecot_->imapPort()));
        mail.library().seeStringParam(0, seeparam::kCaFile, folder_.cert());
        mail.pop3server = "127.0.0.1";
        mail.pop3username = kMailUser;
        mail.pop3userpass = kMailPassword;
    }
    // As a member of the derived class it is destroyed before folder_ in the base, so dovecot ends
    // before its files go.
    std::unique_ptr<DovecotServer> dovecot_;
};

TEST_F(MailWithDovecot, PopBeforeSmtp) {
    SmtpTestServer& s = server();
    if (!s.problem().empty()) GTEST_SKIP() << s.problem();
    MailClass mail;
    prepare(mail, s, 3);
    preparePop3(mail);
    mail.pop3userpass = "falsch";
    // The count may already be above 0 at this point, so the checks below compare with this value
    // and not with 0.
    const int before = s.connections();  // the server's own check that it listens
    EXPECT_FALSE(mail.Connect_Smtp());
    EXPECT_EQ(mail.nerrorcode, see::kLoginRefused);
    EXPECT_EQ(s.connections(), before) << "no SMTP connection after a failed POP3 login";
    mail.pop3userpass = kMailPassword;
    ASSERT_TRUE(mail.Connect_Smtp()) << mail.cerrortext;
    ASSERT_TRUE(mail.Send_SMTP("zentrale@example.com", "", "", "POP vor SMTP", "Text", ""));
    // The second attempt, on the same object, logs in to POP3 and then opens exactly one SMTP
    // connection.
    EXPECT_EQ(s.connections(), before + 1);
}

TEST_F(MailWithDovecot, SentMailReadBackFromTheBox) {
    // The SMTP server also stores the mail in dovecot's maildir, which closes the circle from
    // sending to fetching.
    SmtpTestServer& s = server(options("starttls", "", dovecot_->maildir()));
    if (!s.problem().empty()) GTEST_SKIP() << s.problem();
    MailClass mail;
    prepare(mail, s);
    preparePop3(mail);
    const std::string pdf = randomBytes(200000, 3);
    ASSERT_TRUE(mail.Connect_Smtp()) << mail.cerrortext;
    // The two blanks in the subject are deliberate test data: they must survive header encoding,
    // Get_HeaderLine and Python's reading.
    ASSERT_TRUE(mail.Send_SMTP("kasse@example.com", "", "", "Auftrag  4711", "Bitte liefern",
                               file("Auftrag 4711.pdf", pdf)))
        << mail.cerrortext;
    mail.Close_Connect();
    // The SMTP server wrote the file under its own user, and dovecot has to be able to read it and
    // later delete it.
    dovecot_->ownMail();
    // A 30 MB message and a broken one lie in the box as well.
    dovecot_->deliver("2.big",
                      "Subject: gross\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; "
                      "boundary=b\r\n\r\n--b\r\nContent-Type: application/octet-stream\r\n"
                      "Content-Disposition: attachment; filename=gross.bin\r\n\r\n" +
                          std::string(30 * 1024 * 1024, 'x') + "\r\n--b--\r\n");
    // The boundary's quote is never closed, the attachment has no end, and its file name tries to
    // climb two folders up.
    dovecot_->deliver("3.broken",
                      "Subject: kaputt\r\nContent-Type: multipart/mixed; boundary=\"q\r\n"
                      "\r\n--q\r\nContent-Disposition: attachment; filename=\"../../x\r\n"
                      "\r\n\x01\x02");

    // The variable hides the namespace of the same name in plain use, but see::errorText still
    // works: before :: the compiler looks only for namespaces and types.
    SeeLibrary& see = mail.library();
    for (const bool imap : {false, true}) {
        SCOPED_TRACE(imap ? "IMAP" : "POP3");
        const int connected = imap ? see.seeImapConnect(0, "127.0.0.1", kMailUser, kMailPassword)
                                   : see.seePop3Connect(0, "127.0.0.1", kMailUser, kMailPassword);
        ASSERT_EQ(connected, 0) << see::errorText(connected) << dovecot_->log();
        // The mail just sent, the big one and the broken one.
        ASSERT_EQ(see.seeGetEmailCount(0), 3);
        // messages are in the order of delivery: find ours by its subject
        int ours = 0;
        for (int n = 1; n <= 3; ++n) {
            std::string header;
            ASSERT_GT(see.seeGetHeader(0, n, header, 10000), 0);
            if (mail.Get_HeaderLine(header, "Subject:") == "Auftrag  4711") ours = n;
        }
        // 0 is no message number, so it still means "not found" after the loop.
        ASSERT_NE(ours, 0);
        std::string lines;
        // Asks for 3 lines, yet the result also has to hold the headers, as the From line below
        // shows.
        EXPECT_GT(see.seeGetEmailLines(0, ours, 3, lines, 100000), 0);
        EXPECT_NE(lines.find("From: <kasse7@filiale.example>"), std::string::npos) << lines;
        // A folder for each protocol, so that the IMAP round cannot pass on attachments left by
        // the POP3 round.
        const fs::path attach = folder_.path() / (imap ? "imap" : "pop3");
        ASSERT_EQ(
            see.seeGetEmailFile(0, ours, "auftrag.eml", folder_.path().string(), attach.string()),
            0);
        EXPECT_EQ(slurp(attach / "Auftrag 4711.pdf"), pdf);
        EXPECT_EQ(mail.Get_AttachNames(), "Auftrag 4711.pdf");
        EXPECT_EQ(str(pythonReads((folder_.path() / "auftrag.eml").string())["headers"]
                          .toObject()["Subject"]),
                  "Auftrag  4711");
        for (int n = 1; n <= 3; ++n) {  // the big and the broken one are read too
            if (n == ours) continue;
            // Without a file name and folder for the message only the attachments are asked for.
            // Either result is accepted, as the point is that such a mail ends in an orderly
            // return and leaves the connection usable.
            const int r = see.seeGetEmailFile(0, n, "", "", attach.string());
            EXPECT_TRUE(r == 0 || r == see::kReadFailed) << n << " " << r;
        }
        // With 3 messages in the box, number 9 must be reported as missing.
        EXPECT_EQ(see.seeGetEmailLines(0, 9, 1, lines, 10), see::kNoSuchMessage);
        for (const auto& e : fs::directory_iterator(attach)) {
            EXPECT_EQ(e.path().parent_path(), attach) << "nothing outside the folder";
        }
        see.seeClose(0);
    }
    // Deleting takes effect when the connection ends.
    ASSERT_EQ(see.seePop3Connect(0, "127.0.0.1", kMailUser, kMailPassword), 0);
    // The box goes from 3 to 2 here, which the IMAP login sees, and from 2 to 1 by the IMAP
    // delete, which the last POP3 login sees. Each protocol is thus checked through the other one.
    EXPECT_EQ(see.seeDeleteEmail(0, 1), 0);
    see.seeClose(0);
    ASSERT_EQ(see.seeImapConnect(0, "127.0.0.1", kMailUser, kMailPassword), 0);
    EXPECT_EQ(see.seeGetEmailCount(0), 2);
    EXPECT_EQ(see.seeDeleteEmail(0, 1), 0);
    see.seeClose(0);
    ASSERT_EQ(see.seePop3Connect(0, "127.0.0.1", kMailUser, kMailPassword), 0);
    EXPECT_EQ(see.seeGetEmailCount(0), 1);
}

}  // namespace
}  // namespace portiva
