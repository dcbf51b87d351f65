// `MailClass`: the mail client the runner carries for the transfer modules, over our mail
// library (see_library.h) with one channel.
//
// It adds the connection sequence of the three SMTP login modes (1 AUTH LOGIN, 2 AUTH PLAIN,
// 3 POP3 before SMTP, then no SMTP login), address bracketing, error texts and the library's
// diagnostic log. Every library call that returns a negative number is an error: `Show_Error`
// stores it with its text and closes the connection, and the operation gives false. The
// object owns its library: destroying it closes the connection and releases the library.
// Messages reach the user only through the UI port. Used from one thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runner/comm/see_library.h"

namespace portiva {

class UserInterfacePort;

class MailClass {
  public:
    explicit MailClass(UserInterfacePort* ui = nullptr);
    ~MailClass();
    MailClass(const MailClass&) = delete;
    MailClass& operator=(const MailClass&) = delete;

    int nchannel = 0;
    int nattachcode = -1;
    int nconnectcode = -1;
    int nerrorcode = 0;
    std::string cerrortext;
    std::string clogfile;
    std::string pop3server, pop3username, pop3userpass;
    int nbrmessages = 0;
    std::string smtpserver;
    int smtpport = 25;
    std::string smtpfrom, smtpreply;
    std::string smtpusername, smtpuserpass;
    int smtpauthen = 1;

    bool See_Init();
    void See_Exit();
    void Close_Connect();
    void Write_Log(std::optional<std::string> file = {});
    bool Set_Pop3_Port(int port);
    bool Set_Imap_Port(int port);
    bool Set_Smtp_Port(int port);
    bool Connect_POP3();
    bool Connect_Smtp();
    bool IsConnected();
    // Send codes 1, 2, 3 choose the body encoding (parameter 8 = 4, 3, 2); none or 0 sets none.
    bool Send_SMTP(const std::string& to, const std::string& cc, const std::string& bcc,
                   const std::string& subject, const std::string& text,
                   const std::string& attachments, std::optional<int> sendCode = {});
    bool Send_HTML(const std::string& to, const std::string& cc, const std::string& bcc,
                   const std::string& subject, const std::string& html, const std::string& images,
                   const std::string& altText, const std::string& attachments);
    void Show_Error(int code, std::optional<std::string> title = {});
    std::string Get_HeaderLine(const std::string& header, const std::string& name) const;
    std::string Get_AttachNames();

    SeeLibrary& library() { return library_; }

  private:
    // True for a result of 0 or more; else the error is reported.
    bool ok(int result);

    UserInterfacePort* ui_;
    SeeLibrary library_;
    bool declared_ = false;
};

}  // namespace portiva
