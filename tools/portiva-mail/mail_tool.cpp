/*
 * Turns a command line into one mail job: sending a message or listing a mailbox. runMailTool
 * parses the words into Options, lets the console helpers settle usage errors and help, then
 * builds a Session over the options and the settings file and a MailClass for the transport. send
 * and check both call Session::prepare first, so TLS, certificate and log settings are in place
 * before a connection opens. An option goes before its [MAIL] setting. Command-line and body text
 * becomes Windows-1252 on its way to the library, and error texts become UTF-8 again for the
 * terminal.
 */
#include "tools/portiva-mail/mail_tool.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "runner/comm/login_secret.h"
#include "runner/comm/mail_class.h"
#include "runner/comm/mail_parse.h"
#include "runner/comm/see_errors.h"
#include "runner/core/runner_context.h"
#include "runner/util/byte_text.h"
#include "tools/runner-console/console_start.h"
#include "xbase/base/codepage.h"

namespace portiva {
namespace {

constexpr const char* kUsage =
    "Aufruf: portiva-mail [OPTIONEN] send|check ...\n"
    "\n"
    "Mail mit den Einstellungen des Runners (Abschnitt [MAIL] der TILVERO.INI: SMTPSERVER,\n"
    "SMTPPORT, SMTPUSER, SMTPPASSWORD, FROM, REPLY, AUTH (1 LOGIN, 2 PLAIN, 3 POP3 vor SMTP),\n"
    "POP3SERVER, POP3PORT, POP3USER, POP3PASSWORD, IMAPSERVER, IMAPPORT, TLS, CAFILE, LOG).\n"
    "\n"
    "  send --to ADRESSE [--cc LISTE] [--bcc LISTE] --subject TEXT\n"
    "       (--text DATEI | --html DATEI [--image DATEI ...] [--alt DATEI]) [--attach DATEI ...]\n"
    "                        Nachricht senden (Listen mit \";\" getrennt)\n"
    "  check [--imap]        Anzahl und Kopfzeilen der Nachrichten im POP3- oder IMAP-Postfach\n"
    "\n"
    "Optionen:\n"
    "  --base VERZEICHNIS  Basisverzeichnis der Installation (sonst TALDOR_BASEDIR)\n"
    "  --server S, --port N, --user U  Server, Port und Benutzer (sonst aus [MAIL])\n"
    "  --from ADRESSE      Absender (sonst FROM)\n"
    "  --tls N             0 nach Port, 1 STARTTLS, 2 TLS von Anfang an, 3 unverschlüsselt\n"
    "  --ca DATEI          zusätzliche vertrauenswürdige Zertifikate (PEM)\n"
    "  --help              diese Hilfe\n"
    "\n"
    "Passwörter kommen aus der Einstellungsdatei, aus PORTIVA_SMTP_PASSWORD bzw.\n"
    "PORTIVA_POP3_PASSWORD oder werden am Terminal abgefragt, nie von der Kommandozeile.\n"
    "\n"
    "Ende 0 bei Erfolg, 1 bei einem Fehler des Servers oder einer Datei, 2 bei falschem Aufruf.\n";

// The optional members keep "not given" apart from an empty value, which lets send and check fall
// back to [MAIL] through value_or. In the plain strings, empty means not given.
struct Options {
    std::optional<std::string> base, server, port, user, from, tls, ca;
    std::string to, cc, bcc, subject, text, html, alt;
    std::string images, attachments;  // list syntax
    std::string command;
    bool imap = false, help = false;
};

// Repeated options collect into one list: --attach a.pdf --attach b.pdf gives "a.pdf;b.pdf", with
// no separator before the first item.
void append(std::string& list, const std::string& item) {
    list += (list.empty() ? "" : ";") + item;
}

// Fills o and returns the message for a usage error, or nullopt when the call is fine. --help does
// not stop the loop, so a mistake elsewhere on the line is still reported; it does skip the checks
// of the command after the loop.
std::optional<std::string> parse(const std::vector<std::string>& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a == "--imap") {
            o.imap = true;
            continue;
        }
        // Matches by prefix and comes before a value is taken, so --password, --pass and the like
        // get this answer instead of "Unbekannte Option", and the message does not repeat what was
        // typed.
        if (a.starts_with("--pass")) {
            return "Das Passwort wird nie auf der Kommandozeile angenommen";
        }
        // The first word without "--" is the command and a second one is refused. Its name is
        // checked after the loop, because options may stand before or after it.
        if (!a.starts_with("--")) {
            if (!o.command.empty()) return "Unerwartetes Argument " + a;
            o.command = a;
            continue;
        }
        if (i + 1 >= args.size()) return "Wert fehlt nach " + a;
        // a stays bound to the option name while ++i moves on to its value. Texts for the library
        // use the converted v; paths take args[i] unchanged, so that file names keep their
        // original bytes.
        const std::string v = xbase::utf8ToCp1252(args[++i]);
        if (a == "--base")
            o.base = args[i];
        else if (a == "--server")
            o.server = v;
        else if (a == "--port")
            o.port = v;
        else if (a == "--user")
            o.user = v;
        else if (a == "--from")
            o.from = v;
        else if (a == "--tls")
            o.tls = v;
        else if (a == "--ca")
            o.ca = args[i];
        else if (a == "--to")
            o.to = v;
        else if (a == "--cc")
            o.cc = v;
        else if (a == "--bcc")
            o.bcc = v;
        else if (a == "--subject")
            o.subject = v;
        else if (a == "--text")
            o.text = args[i];
        else if (a == "--html")
            o.html = args[i];
        else if (a == "--alt")
            o.alt = args[i];
        else if (a == "--image")
            append(o.images, args[i]);
        else if (a == "--attach")
            append(o.attachments, args[i]);
        else
            return "Unbekannte Option " + a;
    }
    if (o.help) return std::nullopt;
    if (o.command == "send") {
        // The two empty() results are equal when both body options are given or neither is, so
        // this one comparison demands exactly one of --text and --html.
        if (o.to.empty() || (o.text.empty() == o.html.empty())) {
            return "send braucht --to und entweder --text oder --html";
        }
        return std::nullopt;
    }
    if (o.command == "check") return std::nullopt;
    return o.command.empty() ? "Kein Befehl angegeben" : "Unbekannter Befehl " + o.command;
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Empty text gives the fallback. Text that std::stoi cannot read or that overflows an int gives
// -1, so "abc" as a port becomes -1 and is refused by prepare.
int number(const std::string& text, int fallback) {
    try {
        return text.empty() ? fallback : std::stoi(text);
    } catch (const std::exception&) {
        return -1;
    }
}

// Holds references to the options, the settings and the error stream, so all three must outlive
// it; runMailTool declares them before the session.
class Session {
  public:
    Session(const Options& o, const IniAccess& ini, std::ostream& err)
        : o_(o), ini_(ini), err_(err) {}

    std::string setting(const char* key) const { return ini_.Get_IniVal("MAIL", key); }

    // Offers the settings value, the environment variable and a terminal prompt as sources for
    // readLoginSecret. who must be UTF-8, since it goes into the prompt. The warning about the
    // file's permissions does not stop the run.
    std::string password(const char* key, const char* env, const std::string& who) {
        const LoginSecret s =
            readLoginSecret(setting(key), ini_.path(), env, "Passwort f\xC3\xBCr " + who + ": ");
        if (s.settingsFileReadableByOthers) {
            err_ << "portiva-mail: Warnung: " << ini_.path()
                 << " enth\xC3\xA4lt ein Passwort und ist f\xC3\xBCr andere lesbar\n";
        }
        return s.password;
    }

    // Channel parameters common to both commands; false on a bad number.
    bool prepare(MailClass& mail, int port) {
        SeeLibrary& see = mail.library();
        const int tls = number(o_.tls.value_or(setting("TLS")), 0);
        // A negative tls is caught before the library sees it, and the library may refuse a value
        // itself. The port is tested here too, so that both commands turn a bad number into exit
        // code 2.
        if (tls < 0 || see.seeIntegerParam(0, seeparam::kTls, tls) < 0 || port < 0) return false;
        const std::string ca = o_.ca.value_or(setting("CAFILE"));
        if (!ca.empty()) see.seeStringParam(0, seeparam::kCaFile, ca);
        // The log name is set before Write_Log is called, and both come before the caller
        // connects.
        mail.clogfile = setting("LOG");
        mail.Write_Log();
        return true;
    }

  private:
    const Options& o_;
    const IniAccess& ini_;
    std::ostream& err_;
};

// Prints the code and text held in mail and gives the exit code for a failed run. Callers that use
// the library directly must first hand their result to Show_Error.
int fail(MailClass& mail, std::ostream& err) {
    err << "portiva-mail: Fehler " << mail.nerrorcode << ": "
        << xbase::cp1252ToUtf8(mail.cerrortext) << "\n";
    return 1;
}

int send(const Options& o, Session& s, MailClass& mail, std::ostream& err) {
    const int port = number(o.port.value_or(s.setting("SMTPPORT")), 25);
    if (!s.prepare(mail, port)) {
        err << "portiva-mail: Ung\xC3\xBCltige Zahl (--help zeigt den Aufruf)\n";
        return 2;
    }
    mail.smtpserver = o.server.value_or(s.setting("SMTPSERVER"));
    mail.smtpport = port;
    mail.Set_Smtp_Port(port);
    mail.smtpusername = o.user.value_or(s.setting("SMTPUSER"));
    mail.smtpfrom = o.from.value_or(s.setting("FROM"));
    mail.smtpreply = s.setting("REPLY");
    mail.smtpauthen = number(s.setting("AUTH"), 1);
    // With 3 the login goes through the POP3 box, so its server, user, port and password are
    // filled in and the SMTP password is not asked for. In the other modes an empty SMTP user
    // means no password is looked up, and so no prompt appears.
    if (mail.smtpauthen == 3) {
        mail.pop3server = s.setting("POP3SERVER");
        mail.pop3username = s.setting("POP3USER");
        mail.Set_Pop3_Port(number(s.setting("POP3PORT"), 110));
        mail.pop3userpass = s.password("POP3PASSWORD", "PORTIVA_POP3_PASSWORD",
                                       xbase::cp1252ToUtf8(mail.pop3username));
    } else if (!mail.smtpusername.empty()) {
        mail.smtpuserpass = s.password("SMTPPASSWORD", "PORTIVA_SMTP_PASSWORD",
                                       xbase::cp1252ToUtf8(mail.smtpusername));
    }
    const auto body = readFile(o.html.empty() ? o.text : o.html);
    // Without --alt this is an empty string, not nullopt, so that the check below fails only for a
    // file that was named and could not be read.
    const auto alt = o.alt.empty() ? std::optional<std::string>("") : readFile(o.alt);
    // Both files are read before connecting, so a wrong path ends the run without contacting the
    // server. If both fail, the message names the body file.
    if (!body || !alt) {
        err << "portiva-mail: Datei kann nicht gelesen werden: "
            << (!body ? (o.html.empty() ? o.text : o.html) : o.alt) << "\n";
        return 1;
    }
    if (!mail.Connect_Smtp()) return fail(mail, err);
    // The files are UTF-8 like the terminal; the library takes Windows-1252.
    const bool sent = o.html.empty()
                          ? mail.Send_SMTP(o.to, o.cc, o.bcc, o.subject, xbase::utf8ToCp1252(*body),
                                           o.attachments)
                          : mail.Send_HTML(o.to, o.cc, o.bcc, o.subject, xbase::utf8ToCp1252(*body),
                                           o.images, xbase::utf8ToCp1252(*alt), o.attachments);
    if (!sent) return fail(mail, err);
    mail.Close_Connect();
    return 0;
}

// Uses the library's calls directly, with channel 0 as in prepare. The fallback port is 143 for
// IMAP and 110 for POP3; user and password come from the POP3 settings in both cases.
int check(const Options& o, Session& s, MailClass& mail, std::ostream& out, std::ostream& err) {
    const int port =
        number(o.port.value_or(s.setting(o.imap ? "IMAPPORT" : "POP3PORT")), o.imap ? 143 : 110);
    if (!s.prepare(mail, port)) {
        err << "portiva-mail: Ung\xC3\xBCltige Zahl (--help zeigt den Aufruf)\n";
        return 2;
    }
    SeeLibrary& see = mail.library();
    const std::string server = o.server.value_or(s.setting(o.imap ? "IMAPSERVER" : "POP3SERVER"));
    const std::string user = o.user.value_or(s.setting("POP3USER"));
    const std::string password =
        s.password("POP3PASSWORD", "PORTIVA_POP3_PASSWORD", xbase::cp1252ToUtf8(user));
    if (o.imap) {
        mail.Set_Imap_Port(port);
    } else {
        mail.Set_Pop3_Port(port);
    }
    int r = o.imap ? see.seeImapConnect(0, server, user, password)
                   : see.seePop3Connect(0, server, user, password);
    // r is reused for the message count, so the result of connecting is stored first. A negative
    // value from either step reaches the same error branch below.
    mail.nconnectcode = r;
    if (r >= 0) r = see.seeGetEmailCount(0);
    if (r < 0) {
        mail.Show_Error(r);
        return fail(mail, err);
    }
    mail.nbrmessages = r;
    out << "Nachrichten: " << r << "\n";
    // Messages are numbered from 1. An empty mailbox prints "Nachrichten: 0" and skips the loop; a
    // header that cannot be fetched ends the run with 1, after the lines already printed.
    for (int n = 1; n <= mail.nbrmessages; ++n) {
        std::string header;
        if (const int e = see.seeGetHeader(0, n, header, 65536); e < 0) {
            mail.Show_Error(e);
            return fail(mail, err);
        }
        out << n << "\t" << decodedHeaderText(mail.Get_HeaderLine(header, "Date:")) << "\t"
            << decodedHeaderText(mail.Get_HeaderLine(header, "From:")) << "\t"
            << decodedHeaderText(mail.Get_HeaderLine(header, "Subject:")) << "\n";
    }
    mail.Close_Connect();
    return 0;
}

}  // namespace

int runMailTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o;
    const std::optional<std::string> problem = parse(args, o);
    // Ends here with the helper's exit code when it returns one, before a runner context or the
    // mail library is set up.
    if (const auto end = consoleEnds({"portiva-mail", kUsage, problem, o.help, o.base}, out, err))
        return *end;
    const auto context = consoleContext(o.base);
    RunnerContext& ctx = *context;
    const IniAccess ini = ctx.ini();
    Session session(o, ini, err);
    // mail is given the context's user interface, so it is declared after context and destroyed
    // before it.
    MailClass mail(&ctx.ui());
    if (!mail.See_Init()) return fail(mail, err);
    // parse accepts just send and check, so whatever is not send here is check.
    return o.command == "send" ? send(o, session, mail, err) : check(o, session, mail, out, err);
}

}  // namespace portiva
