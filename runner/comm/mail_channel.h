// One channel of the mail library: its parameters and its one connection (SMTP, POP3 or
// IMAP) on a libcurl easy handle, which keeps the connection between calls.
//
// Parameters (`setInteger` / `setString`; a number not listed is refused):
//    8  body transfer encoding: 2 8bit, 3 quoted-printable, 4 base64, 0 the default (q-p)
//   15  SMTP port (25)            16  POP3 port (110)          38  IMAP port (143)
//   20  diagnostic log file (text): every command and reply, appended with the time;
//       passwords, AUTH exchanges and login arguments appear as "***"
//   29  1: log in to the SMTP server with 58/57 (an SMTP server that offers no login while
//       a user is set is an error, never a silent send without login); 0: no login
//   57  password (text)           58  user name (text)
//   62  SMTP login method: 1 PLAIN, 2 LOGIN, 0 the best the server offers
//   70  TLS: 0 by port (465, 995, 993 TLS from the start, any other port STARTTLS, required),
//       1 STARTTLS required, 2 TLS from the start, 3 none (plain text, only when set so)
//   71  certificate file (PEM) of the authorities to trust besides the system's (text)
//   72  time-out in seconds for connecting and for every reply (30)
//   73  IMAP mailbox (text, "INBOX")
// A TLS failure or a certificate that is not trusted is an error; nothing falls back to
// plain text. Used from one thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runner/comm/mail_compose.h"

namespace portiva {

namespace seeparam {
inline constexpr int kBodyEncoding = 8;
inline constexpr int kSmtpPort = 15;
inline constexpr int kPop3Port = 16;
inline constexpr int kLogFile = 20;
inline constexpr int kSmtpLogin = 29;
inline constexpr int kImapPort = 38;
inline constexpr int kPassword = 57;
inline constexpr int kUser = 58;
inline constexpr int kAuthMethod = 62;
inline constexpr int kTls = 70;
inline constexpr int kCaFile = 71;
inline constexpr int kTimeout = 72;
inline constexpr int kMailbox = 73;
}  // namespace seeparam

class MailChannel {
  public:
    MailChannel();
    ~MailChannel();
    MailChannel(const MailChannel&) = delete;
    MailChannel& operator=(const MailChannel&) = delete;

    // 0, or `see::kBadParameter`.
    int setInteger(int parameter, long value);
    int setString(int parameter, const std::string& value);
    long integer(int parameter) const;
    std::string text(int parameter) const;

    // Each returns 0 (or a count) or a negative error of see_errors.h.
    int smtpConnect(const std::string& server, const std::string& from, const std::string& reply,
                    bool implicitTls);
    int pop3Connect(const std::string& server, const std::string& user, const std::string& password,
                    bool implicitTls);
    int imapConnect(const std::string& server, const std::string& user, const std::string& password,
                    bool implicitTls);
    int send(OutgoingMail mail);
    int messageCount();
    int headers(int message, std::string& out);
    int lines(int message, int count, std::string& out);
    int messageToFile(int message, const std::string& file, const std::string& mailFolder,
                      const std::string& attachFolder);
    int deleteMessage(int message);
    int command(const std::string& line, std::string& reply);
    void close();
    bool connected() const;
    // The attachment names of the last message saved, in list syntax.
    const std::string& attachmentNames() const { return attachmentNames_; }

    // For libcurl's callbacks.
    void traffic(bool incoming, std::string_view text);
    void receive(std::string_view data) { received_ += data; }

  private:
    enum class Protocol { None, Smtp, Pop3, Imap };
    struct Request;

    int connect(Protocol p, const std::string& server, const std::string& user,
                const std::string& password, bool implicitTls);
    int run(const Request& r);
    int mapError(int curlCode) const;
    std::string baseUrl() const;
    std::string mailboxUrl() const;
    int fetch(int message, const std::string& what, std::string& out);
    int checkNumber(int message);
    void log(const std::string& line);
    std::string masked(std::string text) const;

    void* easy_ = nullptr;
    Protocol protocol_ = Protocol::None;
    std::map<int, long> integers_;
    std::map<int, std::string> texts_;
    std::string host_, user_, password_, from_, reply_;
    bool implicitTls_ = false;
    bool expungeOnClose_ = false;
    bool inAuth_ = false;
    bool sentAuth_ = false;
    std::vector<std::pair<std::string, std::string>> exchanges_;
    std::string received_;
    std::string attachmentNames_;
};

}  // namespace portiva
