/*
 * Drives one channel of the mail library and tracks it in two codes, nattachcode for the library
 * and nconnectcode for the connection, where a negative value means there is none. See_Init comes
 * first, then the ports, then a connect, then sending. Connecting and sending hand their result to
 * ok, which passes a negative one to Show_Error. That stores the error and drops the connection,
 * so after a failed send the caller has to connect again.
 */
#include "runner/comm/mail_class.h"

#include "runner/comm/mail_text.h"
#include "runner/util/byte_text.h"
#include "runner/util/user_interface_port.h"

namespace portiva {

MailClass::MailClass(UserInterfacePort* ui) : ui_(ui) {}

MailClass::~MailClass() {
    See_Exit();
}

bool MailClass::ok(int result) {
    if (result >= 0) return true;
    Show_Error(result);
    return false;
}

// A second call does not attach again but closes the open connection, so the one seeRelease in
// See_Exit still matches one seeAttach.
bool MailClass::See_Init() {
    if (declared_) {
        Close_Connect();
        return nattachcode >= 0;
    }
    nattachcode = library_.seeAttach(1, 0);
    declared_ = nattachcode >= 0;
    return declared_;
}

// The connection goes first, because Close_Connect skips seeClose once nattachcode is negative.
// Resetting the fields lets the destructor run this again after an explicit call without a second
// release.
void MailClass::See_Exit() {
    Close_Connect();
    if (nattachcode >= 0) library_.seeRelease();
    nattachcode = -1;
    declared_ = false;
}

void MailClass::Close_Connect() {
    if (nconnectcode >= 0 && nattachcode >= 0) library_.seeClose(nchannel);
    nconnectcode = -1;
}

void MailClass::Write_Log(std::optional<std::string> file) {
    const std::string name = trim(file.value_or(clogfile));
    if (name.empty()) return;
    library_.seeStringParam(nchannel, seeparam::kLogFile, name);
}

bool MailClass::Set_Pop3_Port(int port) {
    return library_.seeIntegerParam(nchannel, seeparam::kPop3Port, port) >= 0;
}

bool MailClass::Set_Imap_Port(int port) {
    return library_.seeIntegerParam(nchannel, seeparam::kImapPort, port) >= 0;
}

bool MailClass::Set_Smtp_Port(int port) {
    return library_.seeIntegerParam(nchannel, seeparam::kSmtpPort, port) >= 0;
}

bool MailClass::Connect_POP3() {
    nconnectcode =
        library_.seePop3Connect(nchannel, trim(pop3server), trim(pop3username), trim(pop3userpass));
    return ok(nconnectcode);
}

bool MailClass::Connect_Smtp() {
    const std::string server = trim(smtpserver), user = trim(smtpusername);
    const std::string password = trim(smtpuserpass);
    smtpfrom = trim(smtpfrom);
    smtpreply = trim(smtpreply);
    // Bracketing rewrites the public field itself. A later connect leaves it alone, since
    // bracketed returns text that already has both brackets.
    if (!smtpfrom.empty()) smtpfrom = bracketed(smtpfrom);
    if (!smtpreply.empty()) smtpreply = bracketed(smtpreply);
    if (smtpport == 587) library_.seeIntegerParam(nchannel, seeparam::kSmtpPort, 587);
    if (smtpauthen == 1 || smtpauthen == 2) {
        // The numbers are crossed: mode 1 is LOGIN, which parameter 62 calls 2, and mode 2 is
        // PLAIN, which it calls 1.
        library_.seeIntegerParam(nchannel, seeparam::kAuthMethod, smtpauthen == 1 ? 2 : 1);
        library_.seeStringParam(nchannel, seeparam::kUser, user);
        library_.seeStringParam(nchannel, seeparam::kPassword, password);
    } else if (smtpauthen == 3) {
        const int pop3 = library_.seePop3Connect(nchannel, trim(pop3server), trim(pop3username),
                                                 trim(pop3userpass));
        if (!ok(pop3)) return false;
        library_.seeClose(nchannel);
    }
    // Written on each connect that gets this far, so a 1 from an earlier login does not carry over
    // to mode 3 or to an empty user name.
    library_.seeIntegerParam(nchannel, seeparam::kSmtpLogin,
                             smtpauthen == 3 || user.empty() ? 0 : 1);
    nconnectcode = library_.seeSmtpConnect(nchannel, server, smtpfrom, smtpreply);
    return ok(nconnectcode);
}

bool MailClass::IsConnected() {
    return library_.seeIsConnected(nchannel) == 1;
}

bool MailClass::Send_SMTP(const std::string& to, const std::string& cc, const std::string& bcc,
                          const std::string& subject, const std::string& text,
                          const std::string& attachments, std::optional<int> sendCode) {
    const int code = sendCode.value_or(0);
    if (code >= 1 && code <= 3) {
        library_.seeIntegerParam(nchannel, seeparam::kBodyEncoding, 5 - code);
    }
    return ok(library_.seeSendEmail(nchannel, bracketed(to), cc, bcc, subject, text, attachments));
}

// Takes no send code, so the body goes in the encoding the channel already holds, for example 4
// after a Send_SMTP with code 1.
bool MailClass::Send_HTML(const std::string& to, const std::string& cc, const std::string& bcc,
                          const std::string& subject, const std::string& html,
                          const std::string& images, const std::string& altText,
                          const std::string& attachments) {
    return ok(library_.seeSendHTML(nchannel, bracketed(to), cc, bcc, subject, html, images, altText,
                                   attachments));
}

void MailClass::Show_Error(int code, std::optional<std::string> title) {
    if (ui_ != nullptr) ui_->clearStatus();
    nerrorcode = code;
    // The text is fetched before Close_Connect, while the failed connection is still there.
    // Without a title no box appears and the caller reads nerrorcode and cerrortext.
    library_.seeErrorText(nchannel, code, cerrortext, 128);
    Close_Connect();
    if (title && ui_ != nullptr) {
        ui_->messageBox(*title + "\r" + cerrortext, boxtype::kOk, *title, 10000);
    }
}

std::string MailClass::Get_HeaderLine(const std::string& header, const std::string& name) const {
    return headerLine(header, name);
}

std::string MailClass::Get_AttachNames() {
    std::string names;
    if (library_.seeDebug(nchannel, 29, names, 1024) <= 0) return {};
    return names;
}

}  // namespace portiva
