/*
 * Sends mail over SMTP and reads or deletes it over POP3 and IMAP, all on one libcurl easy handle.
 * Settings come first through setInteger() and setString(); connect() then creates the handle and
 * logs in, and close() ends the session. Each operation fills a Request and hands it to run(),
 * which blocks while traffic() records the commands with their replies in exchanges_ and the
 * fetched data gathers for received_. mapError() turns libcurl's code, and for SMTP the recorded
 * replies, into the see:: result. As every run() clears both stores, results must be taken out
 * before the next request.
 */
#include "runner/comm/mail_channel.h"

#include <curl/curl.h>

#include <ctime>
#include <fstream>

#include "runner/comm/curl_list.h"
#include "runner/comm/mail_parse.h"
#include "runner/comm/see_errors.h"
#include "runner/util/byte_text.h"

namespace portiva {
namespace {

CURL* easyOf(void* p) {
    return static_cast<CURL*>(p);
}

// Only protocol lines go on to the log and the exchanges; message data, TLS bytes and libcurl's
// own remarks are skipped.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    if (type == CURLINFO_HEADER_IN || type == CURLINFO_HEADER_OUT) {
        static_cast<MailChannel*>(self)->traffic(type == CURLINFO_HEADER_IN,
                                                 std::string_view(data, size));
    }
    return 0;
}

size_t onWrite(char* data, size_t size, size_t count, void* self) {
    static_cast<MailChannel*>(self)->receive(std::string_view(data, size * count));
    return size * count;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string withoutLineEnd(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

// The number after `word` in the text ("MESSAGES 3", "+OK 3 1200").
long numberAfter(const std::string& text, const std::string& word) {
    const std::size_t p = upper(text).find(upper(word));
    if (p == std::string::npos) return -1;
    std::size_t i = p + word.size();
    while (i < text.size() && text[i] == ' ')
        ++i;
    // -1 stands for "no number", so that it differs from a real 0 of an empty mailbox.
    long n = -1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        n = (n < 0 ? 0 : n * 10) + (text[i++] - '0');
    }
    return n;
}

std::string nowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

// One request for run(). Empty strings and lists clear the matching option on the handle, so a
// Request names only what it needs. `mime` is borrowed: whoever made it frees it after run().
struct MailChannel::Request {
    std::string url;
    bool noBody = false;
    std::string custom;
    curl_mime* mime = nullptr;
    std::string mailFrom;
    std::vector<std::string> recipients;
    std::vector<std::string> headers;
};

MailChannel::MailChannel() = default;

// May talk to the server, as close() sends a pending EXPUNGE and logs out.
MailChannel::~MailChannel() {
    close();
}

// A refused value is not stored, so the earlier one stays in force. For kTls, connect() reads 0 as
// "decide by the port", 1 as STARTTLS, 2 as TLS from the first byte and 3 as no STARTTLS.
int MailChannel::setInteger(int parameter, long value) {
    switch (parameter) {
        case seeparam::kBodyEncoding:
        case seeparam::kSmtpPort:
        case seeparam::kPop3Port:
        case seeparam::kImapPort:
        case seeparam::kSmtpLogin:
        case seeparam::kAuthMethod:
        case seeparam::kTls:
        case seeparam::kTimeout:
            if (value < 0 || (parameter == seeparam::kTls && value > 3)) return see::kBadParameter;
            integers_[parameter] = value;
            return 0;
        default:
            return see::kBadParameter;
    }
}

int MailChannel::setString(int parameter, const std::string& value) {
    switch (parameter) {
        case seeparam::kLogFile:
        case seeparam::kPassword:
        case seeparam::kUser:
        case seeparam::kCaFile:
        case seeparam::kMailbox:
            // Checked before storing because the values end up in log lines and in server commands
            // such as STATUS.
            if (breaksHeader(value)) return see::kBadParameter;
            texts_[parameter] = value;
            return 0;
        default:
            return see::kBadParameter;
    }
}

// A stored value wins over the default even when it is 0; the defaults apply only to parameters
// that were never set.
long MailChannel::integer(int parameter) const {
    if (const auto it = integers_.find(parameter); it != integers_.end()) return it->second;
    switch (parameter) {
        case seeparam::kSmtpPort:
            return 25;
        case seeparam::kPop3Port:
            return 110;
        case seeparam::kImapPort:
            return 143;
        case seeparam::kTimeout:
            return 30;
        default:
            return 0;
    }
}

// A mailbox that was set to the empty string is returned empty; "INBOX" is only for one that was
// never set.
std::string MailChannel::text(int parameter) const {
    if (const auto it = texts_.find(parameter); it != texts_.end()) return it->second;
    return parameter == seeparam::kMailbox ? "INBOX" : "";
}

// Tells the state of this object, not of the network: a connection that the server has dropped
// still counts until close().
bool MailChannel::connected() const {
    return protocol_ != Protocol::None;
}

void MailChannel::log(const std::string& line) {
    const std::string file = text(seeparam::kLogFile);
    if (file.empty()) return;
    // The file is opened and closed for each line, so a changed log file setting takes effect at
    // once. If it cannot be opened the line is lost and the mail operation goes on.
    std::ofstream(file, std::ios::app | std::ios::binary) << nowText() << " " << line << "\r\n";
}

// Looks for both passwords because they can differ: POP3 and IMAP get theirs as an argument, SMTP
// from the settings. Those below three characters are skipped, as they would also match ordinary
// text.
std::string MailChannel::masked(std::string line) const {
    for (const std::string& secret : {password_, text(seeparam::kPassword)}) {
        if (secret.size() < 3) continue;
        for (std::size_t p = line.find(secret); p != std::string::npos; p = line.find(secret, p)) {
            line.replace(p, secret.size(), "***");
        }
    }
    return line;
}

// Keeps the dialogue for mapError(), command() and the log with the login data starred out. A sent
// line opens an exchange and a received line is added to the newest one. During a login, "AUTH
// LOGIN" sets inAuth_, each "334" reply keeps it set, the client's lines in between are stored as
// "***", and a "235" ends it.
void MailChannel::traffic(bool incoming, std::string_view data) {
    std::string line = withoutLineEnd(data);
    if (incoming) {
        // An AUTH exchange ends with the first reply that asks for nothing more.
        if (inAuth_ && !line.starts_with("334") && !line.starts_with("+ ")) inAuth_ = false;
        line = masked(std::move(line));
        // A greeting comes before the first command and gets an exchange with an empty command.
        if (exchanges_.empty()) exchanges_.emplace_back();
        exchanges_.back().second += line + "\r\n";
        log("< " + line);
        return;
    }
    std::string shown = line;
    if (inAuth_) {
        shown = "***";
    } else if (startsWithNoCase(line, "AUTH") || line.find(" AUTHENTICATE ") != std::string::npos) {
        inAuth_ = sentAuth_ = true;
        // Looks for the second space: "AUTH PLAIN abc" is cut at 10 and becomes "AUTH PLAIN ***",
        // while "AUTH LOGIN" has no second space and is kept whole.
        const std::size_t space = line.find(' ', line.find(' ') + 1);
        shown = space == std::string::npos ? line : line.substr(0, space) + " ***";
    } else if (startsWithNoCase(line, "PASS ") || startsWithNoCase(line, "APOP ")) {
        shown = line.substr(0, 4) + " ***";
    } else if (const std::size_t login = upper(line).find(" LOGIN "); login != std::string::npos) {
        // 7 is the length of " LOGIN ", so "A002 LOGIN name word" becomes "A002 LOGIN ***",
        // without the user name.
        shown = line.substr(0, login + 7) + "***";
    }
    shown = masked(std::move(shown));
    exchanges_.emplace_back(shown, std::string());
    log("> " + shown);
}

std::string MailChannel::baseUrl() const {
    const bool smtp = protocol_ == Protocol::Smtp, pop3 = protocol_ == Protocol::Pop3;
    const long port = integer(smtp   ? seeparam::kSmtpPort
                              : pop3 ? seeparam::kPop3Port
                                     : seeparam::kImapPort);
    const std::string scheme = smtp ? "smtp" : pop3 ? "pop3" : "imap";
    return scheme + (implicitTls_ ? "s" : "") + "://" + host_ + ":" + std::to_string(port) + "/";
}

std::string MailChannel::mailboxUrl() const {
    // Escaping keeps a slash inside the mailbox name: "A/B" becomes "A%2FB" and is not read as two
    // path parts. Length 0 lets libcurl measure the string itself.
    char* escaped = curl_easy_escape(easyOf(easy_), text(seeparam::kMailbox).c_str(), 0);
    const std::string url = baseUrl() + (escaped != nullptr ? escaped : "");
    curl_free(escaped);
    return url;
}

// Needs a handle from connect(). Each option is set on every call, also to null, because the
// handle remembers what the previous request set.
int MailChannel::run(const Request& r) {
    CURL* e = easyOf(easy_);
    exchanges_.clear();
    received_.clear();
    // libcurl stores only the list pointers, so the lists must live until the request ends and the
    // options are cleared below.
    const CurlList recipients(r.recipients), headers(r.headers);
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    // Setting the MIME structure clears the no-body flag, so it goes first.
    curl_easy_setopt(e, CURLOPT_MIMEPOST, r.mime);
    curl_easy_setopt(e, CURLOPT_NOBODY, r.noBody ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.custom.empty() ? nullptr : r.custom.c_str());
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, r.mailFrom.empty() ? nullptr : r.mailFrom.c_str());
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, recipients.get());
    // For a mail with a MIME structure, libcurl writes these lines into the message as its
    // headers.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    const CURLcode code = curl_easy_perform(e);
    // The lists die with this call and the caller frees the MIME structure; the handle must not
    // point to them afterwards.
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(e, CURLOPT_MIMEPOST, nullptr);
    return static_cast<int>(code);
}

// Must be called before another run(), since the SMTP part depends on the replies of the failed
// request.
int MailChannel::mapError(int curlCode) const {
    switch (curlCode) {
        case CURLE_OK:
            return 0;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return see::kCannotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return see::kTimeOut;
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CONNECT_ERROR:
            return see::kTlsFailed;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return see::kCertificate;
        case CURLE_LOGIN_DENIED:
            return see::kLoginRefused;
        // The mail of send() is the only thing uploaded here, so unreadable upload data points to
        // one of its parts.
        case CURLE_READ_ERROR:
            return see::kAttachment;
        case CURLE_WRITE_ERROR:
            return see::kFileWrite;
        default:
            break;
    }
    if (protocol_ != Protocol::Smtp) return see::kReadFailed;
    // The command the server refused: the last one answered with 4xx or 5xx.
    for (auto it = exchanges_.rbegin(); it != exchanges_.rend(); ++it) {
        // Exchanges without a refusal are passed over, and the first refusal from the end decides.
        // "RCPT TO:<a>" answered with "550 ..." gives kRecipientRefused; a refused DATA leaves the
        // loop and gives kSendFailed. The "***" below is a masked line of an AUTH dialogue.
        if (it->second.empty() || (it->second[0] != '4' && it->second[0] != '5')) continue;
        if (startsWithNoCase(it->first, "RCPT")) return see::kRecipientRefused;
        if (startsWithNoCase(it->first, "MAIL")) return see::kSenderRefused;
        if (startsWithNoCase(it->first, "AUTH") || it->first == "***") return see::kLoginRefused;
        break;
    }
    return see::kSendFailed;
}

int MailChannel::connect(Protocol p, const std::string& server, const std::string& user,
                         const std::string& password, bool implicitTls) {
    // Comes before any member changes, because closing an old IMAP session may still send EXPUNGE
    // to the old host.
    close();
    easy_ = curl_easy_init();
    if (easy_ == nullptr) return see::kCannotConnect;
    CURL* e = easyOf(easy_);
    protocol_ = p;
    host_ = trim(server);
    user_ = user;
    // Kept for masked(), which removes it from the log and the stored replies.
    password_ = password;
    const long tls = integer(seeparam::kTls);
    const long port = integer(p == Protocol::Smtp   ? seeparam::kSmtpPort
                              : p == Protocol::Pop3 ? seeparam::kPop3Port
                                                    : seeparam::kImapPort);
    // The argument or setting 2 asks for TLS from the first byte; setting 0 decides by the port.
    // So 0 with port 993 gives "imaps", 0 with port 143 gives "imap" with STARTTLS, and 1 stays
    // with STARTTLS even on port 465.
    implicitTls_ =
        implicitTls || tls == 2 || (tls == 0 && (port == 465 || port == 995 || port == 993));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);  // for the log and the replies; nothing printed
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp,smtps,pop3,pop3s,imap,imaps");
    // CURLUSESSL_ALL makes the connection fail if the server offers no STARTTLS, instead of going
    // on unencrypted. Only setting 3 without implicit TLS allows a plain connection.
    curl_easy_setopt(e, CURLOPT_USE_SSL,
                     tls == 3 && !implicitTls_ ? CURLUSESSL_NONE : CURLUSESSL_ALL);
    if (const std::string ca = text(seeparam::kCaFile); !ca.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
    }
    const long seconds = integer(seeparam::kTimeout);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, seconds);
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    // A transfer below 1 byte per second for the whole time-out is given up; with a time-out of 0
    // this check is off.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, seconds > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, seconds);
    if (!user.empty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, user_.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, password_.c_str());
    }
    if (p == Protocol::Smtp) {
        const long method = integer(seeparam::kAuthMethod);
        // Null leaves the choice among the server's offered methods to libcurl.
        curl_easy_setopt(e, CURLOPT_LOGIN_OPTIONS,
                         method == 1   ? "AUTH=PLAIN"
                         : method == 2 ? "AUTH=LOGIN"
                                       : nullptr);
    }
    // Reset before the first request, because traffic() sets sentAuth_ during it and the check
    // below relies on that.
    sentAuth_ = inAuth_ = false;
    log("Verbindung " + baseUrl() + (user.empty() ? "" : " als " + user));
    // libcurl connects only when a request runs. This NOOP forces the connection, TLS and login
    // now, so their errors are reported here; later requests reuse the connection.
    Request hello;
    hello.url = baseUrl();
    hello.noBody = true;
    hello.custom = "NOOP";
    const int code = run(hello);
    int result = mapError(code);
    if (result == 0 && p == Protocol::Smtp && !user.empty() && !sentAuth_) {
        result = see::kLoginRefused;  // a login was asked for and the server offers none
    }
    if (result != 0) {
        log("Fehler " + std::to_string(result) + ": " + see::errorText(result));
        // After a failed connect the object is back in the unconnected state, and further
        // operations return kNotConnected.
        close();
    }
    return result;
}

int MailChannel::smtpConnect(const std::string& server, const std::string& from,
                             const std::string& reply, bool implicitTls) {
    // Kept for the whole session: send() puts this sender and reply address into every mail.
    from_ = from;
    reply_ = reply;
    // Only the value 1 logs in; otherwise the empty user makes connect() set no login at all.
    const bool login = integer(seeparam::kSmtpLogin) == 1;
    return connect(Protocol::Smtp, server, login ? text(seeparam::kUser) : std::string(),
                   login ? text(seeparam::kPassword) : std::string(), implicitTls);
}

int MailChannel::pop3Connect(const std::string& server, const std::string& user,
                             const std::string& password, bool implicitTls) {
    return connect(Protocol::Pop3, server, user, password, implicitTls);
}

int MailChannel::imapConnect(const std::string& server, const std::string& user,
                             const std::string& password, bool implicitTls) {
    return connect(Protocol::Imap, server, user, password, implicitTls);
}

// `mail` is a copy, so the sender, reply address and encoding set here replace the caller's values
// without touching the caller's object.
int MailChannel::send(OutgoingMail mail) {
    if (protocol_ != Protocol::Smtp) return see::kNotConnected;
    mail.from = from_;
    mail.reply = reply_;
    mail.bodyEncoding = static_cast<int>(integer(seeparam::kBodyEncoding));
    Envelope envelope;
    // A bad envelope is reported before the server hears of the mail.
    if (const int problem = prepareEnvelope(mail, envelope); problem != 0) return problem;
    curl_mime* mime = composeMime(easy_, mail);
    if (mime == nullptr) return see::kAttachment;
    Request r;
    r.url = baseUrl();
    r.mime = mime;
    r.mailFrom = "<" + envelope.from + ">";
    for (const std::string& a : envelope.recipients)
        r.recipients.push_back("<" + a + ">");
    r.headers = envelope.headers;
    const int code = run(r);
    // Freed only now: libcurl reads the parts during run(), which has taken the structure off the
    // handle before returning.
    curl_mime_free(mime);
    return mapError(code);
}

// The count and the error codes share one int, so the callers depend on the see:: codes being
// negative.
int MailChannel::messageCount() {
    Request r;
    r.noBody = true;
    if (protocol_ == Protocol::Pop3) {
        r.url = baseUrl();
        r.custom = "STAT";
    } else if (protocol_ == Protocol::Imap) {
        r.url = baseUrl();
        r.custom = "STATUS \"" + text(seeparam::kMailbox) + "\" (MESSAGES)";
    } else {
        return see::kNotConnected;
    }
    if (const int code = run(r); code != CURLE_OK) {
        return protocol_ == Protocol::Imap ? see::kNoMailbox : mapError(code);
    }
    std::string replies;
    for (const auto& x : exchanges_)
        replies += x.second;
    received_.clear();
    const long n = numberAfter(replies, protocol_ == Protocol::Pop3 ? "+OK" : "MESSAGES");
    return n < 0 ? see::kReadFailed : static_cast<int>(n);
}

// Asks the server for the count each time, which costs one more request. Numbers start at 1: with
// 3 messages 1 to 3 pass, while 0 and 4 give kNoSuchMessage, and an empty mailbox refuses every
// number. It must come before the real request, as it clears the exchanges and the received data.
int MailChannel::checkNumber(int message) {
    const int count = messageCount();
    if (count < 0) return count;
    return message >= 1 && message <= count ? 0 : see::kNoSuchMessage;
}

// `what`: "" the whole message, "HEADER" the header block, "TOP n" the headers and n lines.
int MailChannel::fetch(int message, const std::string& what, std::string& out) {
    if (!connected() || protocol_ == Protocol::Smtp) return see::kNotConnected;
    if (const int e = checkNumber(message); e != 0) return e;
    Request r;
    const std::string n = std::to_string(message);
    if (protocol_ == Protocol::Pop3) {
        // libcurl adds the number in a POP3 URL to the command, RETR by default. The TOP commands
        // carry their own number, so their URL has none; otherwise message 5 would be asked for as
        // "TOP 5 0 5".
        r.url = baseUrl() + (what.empty() ? n : "");
        if (what == "HEADER") r.custom = "TOP " + n + " 0";
        // "TOP 10" for message 5 becomes "TOP 5 10", as substr(3) keeps the space.
        if (what.starts_with("TOP")) r.custom = "TOP " + n + what.substr(3);
    } else {
        r.url = mailboxUrl() + "/;MAILINDEX=" + n + (what == "HEADER" ? ";SECTION=HEADER" : "");
    }
    if (const int code = run(r); code != CURLE_OK) return mapError(code);
    out = std::move(received_);
    // A moved-from string has no defined content, so it is emptied explicitly.
    received_.clear();
    return 0;
}

int MailChannel::headers(int message, std::string& out) {
    std::string raw;
    if (const int e = fetch(message, "HEADER", raw); e != 0) return e;
    out = headerBlock(raw);
    return 0;
}

// POP3 lets the server cut the message with TOP. For IMAP the whole message is fetched and cut
// here, so a few lines of a large mail still cost the full transfer.
int MailChannel::lines(int message, int count, std::string& out) {
    std::string raw;
    const bool pop3 = protocol_ == Protocol::Pop3;
    if (const int e = fetch(message, pop3 ? "TOP " + std::to_string(count) : "", raw); e != 0) {
        return e;
    }
    if (!pop3) {  // the header block and the first lines of the body
        std::size_t end = headerBlock(raw).size();
        // Goes count + 1 line ends past the header block, one more than `count` to leave room for
        // the blank separator line. A message that ends earlier is kept whole.
        for (int i = 0; i <= count && end < raw.size(); ++i) {
            const std::size_t lf = raw.find('\n', end);
            end = lf == std::string::npos ? raw.size() : lf + 1;
        }
        raw.resize(end);
    }
    out = std::move(raw);
    return 0;
}

int MailChannel::messageToFile(int message, const std::string& file, const std::string& mailFolder,
                               const std::string& attachFolder) {
    std::string raw;
    if (const int e = fetch(message, "", raw); e != 0) return e;
    // Emptied only after a successful fetch, so a failed one leaves the names of the previous
    // message.
    attachmentNames_.clear();
    // Without a file name the raw message is not written and only the attachments are saved.
    if (!file.empty()) {
        const std::string path = mailFolder.empty() ? file : mailFolder + "/" + file;
        std::ofstream out(path, std::ios::binary);
        // flush() brings out errors that buffering hides, such as a full disk, before success is
        // reported.
        if (!(out << raw) || !out.flush()) return see::kFileWrite;
    }
    const auto saved = saveAttachments(raw, attachFolder);
    if (!saved) return see::kReadFailed;
    for (const std::string& name : saved->names) {
        // Joined with semicolons, as in "a.txt;b.txt". The names are collected even if writing
        // failed, so the caller can see them along with kFileWrite.
        attachmentNames_ += (attachmentNames_.empty() ? "" : ";") + name;
    }
    return saved->writeFailed ? see::kFileWrite : 0;
}

int MailChannel::deleteMessage(int message) {
    if (!connected() || protocol_ == Protocol::Smtp) return see::kNotConnected;
    if (const int e = checkNumber(message); e != 0) return e;
    Request r;
    // DELE is answered with a single line; without this flag libcurl would wait for a multi-line
    // body.
    r.noBody = protocol_ == Protocol::Pop3;
    // IMAP needs the mailbox in the URL so that it is selected before STORE, whose message number
    // counts within it.
    r.url = protocol_ == Protocol::Pop3 ? baseUrl() : mailboxUrl();
    r.custom = protocol_ == Protocol::Pop3
                   ? "DELE " + std::to_string(message)
                   : "STORE " + std::to_string(message) + " +FLAGS (\\Deleted)";
    if (const int code = run(r); code != CURLE_OK) return mapError(code);
    // IMAP only flags the message here and close() removes it, so this deletion leaves the other
    // message numbers as they are. POP3 needs no such step, as its server removes the message at
    // QUIT.
    expungeOnClose_ = protocol_ == Protocol::Imap;
    return 0;
}

int MailChannel::command(const std::string& line, std::string& reply) {
    if (!connected()) return see::kNotConnected;
    if (breaksHeader(line)) return see::kHeaderInjection;
    Request r;
    r.url = baseUrl();
    r.noBody = true;
    r.custom = line;
    const int code = run(r);
    // The replies are gathered before the code is judged, so a refused command can still hand back
    // the server's words.
    reply.clear();
    for (const auto& x : exchanges_) {
        if (x.first == line || !reply.empty()) reply += x.second;
    }
    return mapError(code);
}

// May be called at any time, also twice or without a connection. EXPUNGE comes first because run()
// and mailboxUrl() need the handle, the protocol and the host.
void MailChannel::close() {
    if (easy_ != nullptr && expungeOnClose_) {
        Request r;
        r.url = mailboxUrl();
        r.custom = "EXPUNGE";
        run(r);  // deletions that fail stay marked; the server keeps the messages
    }
    if (easy_ != nullptr) {
        curl_easy_cleanup(easyOf(easy_));  // QUIT or LOGOUT on an open connection
        log("Verbindung beendet");
    }
    easy_ = nullptr;
    protocol_ = Protocol::None;
    expungeOnClose_ = false;
    // Cleared after the handle is gone, since traffic() may still mask lines with it while the
    // connection closes. A password held in the settings stays for the next connect.
    password_.clear();
}

}  // namespace portiva
