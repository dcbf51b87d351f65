/*
 * Runs one FTP command per call, from parsing the arguments to an exit code. The options are
 * checked first; then settings from the runner's file fill what the options leave open, the
 * password is fetched, and a single connection carries out the command. Ftp_Class reports through
 * return values and its nerror field, which run folds into one number where 0 means success.
 * Remote names and commands are converted to Windows-1252, while local paths given by the user
 * stay as typed.
 */
#include "tools/portiva-ftp/ftp_tool.h"

#include <unistd.h>

#include <filesystem>
#include <iomanip>
#include <optional>
#include <sstream>

#include "runner/comm/ftp_class.h"
#include "runner/comm/login_secret.h"
#include "runner/core/runner_context.h"
#include "runner/util/byte_text.h"
#include "tools/runner-console/console_start.h"
#include "xbase/base/codepage.h"
#include "xbase/expr/value.h"

namespace portiva {
namespace {

constexpr const char* kUsage =
    "Aufruf: portiva-ftp [OPTIONEN] BEFEHL ...\n"
    "\n"
    "FTP-Verbindung mit den Einstellungen des Runners (Abschnitt [FTP] der TILVERO.INI:\n"
    "SERVER, USER, PASSWORD, PORT, PASSIVE, BINARY, TIMEOUT, PROXY, PROXYBYPASS, PROXYUSER).\n"
    "\n"
    "Befehle:\n"
    "  get ENTFERNT [LOKAL]   Datei holen (LOKAL: sonst der Name ohne Pfad)\n"
    "  put LOKAL [ENTFERNT]   Datei senden\n"
    "  dir [MUSTER]           Verzeichnis auflisten (Muster wie \"export/*.txt\")\n"
    "  mkdir PFAD | rmdir PFAD  Verzeichnis anlegen oder entfernen\n"
    "  command TEXT ...       FTP-Befehl senden und die Antwort zeigen (z. B. SYST, SITE ...)\n"
    "\n"
    "Optionen:\n"
    "  --base VERZEICHNIS  Basisverzeichnis der Installation (sonst TALDOR_BASEDIR)\n"
    "  --server S          Server (sonst SERVER)\n"
    "  --user U            Benutzer (sonst USER)\n"
    "  --port N            Port (sonst PORT, 21)\n"
    "  --passive           passiver Modus (sonst PASSIVE)\n"
    "  --ascii             Textmodus statt binär\n"
    "  --timeout S         Zeitlimit in Sekunden, 0: keines (sonst TIMEOUT, 25)\n"
    "  --step BYTES        Bytes je Übertragungsschritt (4096)\n"
    "  --help              diese Hilfe\n"
    "\n"
    "Das Passwort kommt aus PASSWORD der Einstellungsdatei, aus der Umgebungsvariablen\n"
    "PORTIVA_FTP_PASSWORD oder wird am Terminal abgefragt, nie von der Kommandozeile; das\n"
    "Passwort des Proxys aus PORTIVA_FTP_PROXY_PASSWORD.\n"
    "\n"
    "Ende 0 bei Erfolg, 1 bei einem FTP-Fehler, 2 bei falschem Aufruf.\n";

// Values stay as text, and an unset one means that the settings file or a default decides. The
// first entry of words is the command, the rest are its operands.
struct Options {
    std::optional<std::string> base, server, user, port, timeout, step;
    bool passive = false, ascii = false, help = false;
    std::vector<std::string> words;
};

// Sorts the arguments and checks the number of operands for each command, so run can index words
// without further checks. The returned text describes the first problem found.
std::optional<std::string> parse(const std::vector<std::string>& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Points at the field for an option that takes a value, or is null for any other argument.
        // A repeated option overwrites the earlier value.
        std::optional<std::string>* value = a == "--base"      ? &o.base
                                            : a == "--server"  ? &o.server
                                            : a == "--user"    ? &o.user
                                            : a == "--port"    ? &o.port
                                            : a == "--timeout" ? &o.timeout
                                            : a == "--step"    ? &o.step
                                                               : nullptr;
        if (value != nullptr) {
            if (i + 1 >= args.size()) return "Wert fehlt nach " + a;
            *value = args[++i];
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--passive") {
            o.passive = true;
        } else if (a == "--ascii") {
            // The check that follows is a prefix test, so "--password=x" is refused too, and it
            // applies after the command word as well.
            o.ascii = true;
        } else if (a.starts_with("--password")) {
            return "Das Passwort wird nie auf der Kommandozeile angenommen (PORTIVA_FTP_PASSWORD)";
        } else if (a.starts_with("--") && o.words.empty()) {
            // Unknown options are refused before the command word only. After it they count as
            // operands, so a raw FTP command can contain them; the options known above are still
            // recognised there.
            return "Unbekannte Option " + a;
        } else {
            o.words.push_back(a);
        }
    }
    // Help needs no command, so it is settled before the operands are counted.
    if (o.help) return std::nullopt;
    if (o.words.empty()) return "Kein Befehl angegeben";
    const std::string& c = o.words[0];
    // Operands without the command itself: "get a.txt b.txt" gives 2.
    const std::size_t n = o.words.size() - 1;
    const bool ok = (c == "get" && (n == 1 || n == 2)) || (c == "put" && (n == 1 || n == 2)) ||
                    (c == "dir" && n <= 1) || ((c == "mkdir" || c == "rmdir") && n == 1) ||
                    (c == "command" && n >= 1);
    if (!ok) return "Falsche Argumente für " + c;
    return std::nullopt;
}

// Gives -1 when the text is no number or does not fit an int, which the caller's range check turns
// into a usage error. The fallback replaces a missing text, not a bad one: "--port abc" does not
// fall back to the settings.
int number(const std::optional<std::string>& text, const std::string& fallback) {
    try {
        return std::stoi(text.value_or(fallback));
    } catch (const std::exception&) {
        return -1;
    }
}

// Case and surrounding blanks do not matter; an empty or unknown text means no.
bool yes(std::string_view v) {
    const std::string u = upper(trim(v));
    return u == "1" || u == "J" || u == "Y" || u == "JA" || u == "YES" || u == ".T." || u == "T";
}

// A progress bar on standard error when it is a terminal.
class ConsoleFtp : public Ftp_Class {
  public:
    // Whether standard error is a terminal is asked once, so a redirected log gets no carriage
    // returns or bars. The stream is held by reference and must outlive the object.
    explicit ConsoleFtp(std::ostream& err) : err_(err), bar_(::isatty(STDERR_FILENO)) {}
    void OnFtpBufferUpdate(std::int64_t bytes, int steps, std::string_view,
                           std::int64_t total) override {
        if (!bar_) return;
        // A negative step count wipes the line. The 60 blanks cover the bar's 44 fixed characters
        // and a byte count of up to 16 digits.
        if (steps < 0) {
            err_ << "\r" << std::string(60, ' ') << "\r" << std::flush;
            return;
        }
        // An unknown total shows as 100 percent. For 1024 of 4096 bytes the result is 25 percent
        // and 7 of 30 marks, as both divisions round down.
        const int percent = total > 0 ? static_cast<int>(bytes * 100 / total) : 100;
        // The cap keeps the number of blanks from going negative when more bytes arrive than were
        // announced.
        const int filled = std::min(30, percent * 30 / 100);
        err_ << "\r[" << std::string(filled, '#') << std::string(30 - filled, ' ') << "] "
             << std::setw(3) << percent << "% " << bytes << " Bytes" << std::flush;
    }

  private:
    std::ostream& err_;
    bool bar_;
};

// Formats as DD.MM.YYYY HH:MM:SS, which is 19 characters; an empty time gives as many blanks so
// that the names in the listing stay aligned.
std::string dateText(DateTimeMs t) {
    if (t == kEmptyDateTime) return std::string(19, ' ');
    const xbase::CivilDate d = xbase::civilFromJulianDay(dateOf(t));
    // Milliseconds become seconds of the day: 3723 prints as 01:02:03. The width has to be set
    // again for each number because it applies to one output only.
    const std::int64_t s = (t / 1000) % 86400;
    std::ostringstream o;
    o << std::setfill('0') << std::setw(2) << d.day << "." << std::setw(2) << d.month << "."
      << std::setw(4) << d.year << " " << std::setw(2) << s / 3600 << ":" << std::setw(2)
      << s / 60 % 60 << ":" << std::setw(2) << s % 60;
    return o.str();
}

// Accepts both kinds of slash, as a remote path may use either: "export/a.txt" gives "a.txt". A
// path that ends in a slash gives an empty name.
std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Needs an open connection and words already checked by parse. Returns 0 or an error number that
// the caller prints.
int run(ConsoleFtp& ftp, const Options& o, std::ostream& out) {
    const std::string& c = o.words[0];
    const auto arg = [&](std::size_t i) { return xbase::utf8ToCp1252(o.words[i]); };
    if (c == "get") {
        // The default local name is cut from the unconverted argument, so the file gets the name
        // as typed on the terminal.
        const std::string local = o.words.size() > 2 ? o.words[2] : baseName(o.words[1]);
        return ftp.FtpGetFileEx(arg(1), local);
    }
    if (c == "put") {
        // Here the default is cut from the converted argument, since it names the file on the
        // server.
        const std::string remote = o.words.size() > 2 ? arg(2) : baseName(arg(1));
        return ftp.FtpSendFileEx(o.words[1], remote);
    }
    if (c == "dir") {
        std::vector<FtpDirEntry> rows;
        const int count = ftp.aFtpDir(rows, o.words.size() > 1 ? arg(1) : "*.*");
        // The error field is tested before the count is used, so a failed listing is not shown as
        // an empty directory.
        if (ftp.nerror != 0) return ftp.nerror;
        for (int i = 0; i < count; ++i) {
            const FtpDirEntry& e = rows[static_cast<std::size_t>(i)];
            const bool dir = (e.attributes & ftpattr::kDirectory) != 0;
            // "<DIR>" with its blanks is ten characters, the width of the size column. Directories
            // set the width to 0, or the empty size would add ten more blanks.
            out << (dir ? "<DIR>     " : "") << std::setw(dir ? 0 : 10)
                << (dir ? "" : std::to_string(e.size)) << "  " << dateText(e.modified) << "  "
                << xbase::cp1252ToUtf8(e.name) << "\n";
        }
        return 0;
    }
    // The lower bound of 1 keeps a refused call from passing as success when nerror is still 0.
    if (c == "mkdir") return ftp.FtpCreateDirectory(arg(1)) ? 0 : std::max(1, ftp.nerror);
    if (c == "rmdir") return ftp.FtpRemoveDirectory(arg(1)) ? 0 : std::max(1, ftp.nerror);
    std::string command;
    // The words are joined with single blanks, so SITE and HELP given as two arguments are sent as
    // "SITE HELP".
    for (std::size_t i = 1; i < o.words.size(); ++i)
        command += (i > 1 ? " " : "") + arg(i);
    std::string buffer;
    std::int64_t size = 0;
    ftp.FtpCommand(command, buffer, size);
    // Success is judged by the error field, and the reply is printed only then.
    if (ftp.nerror != 0) return ftp.nerror;
    out << xbase::cp1252ToUtf8(buffer);
    return 0;
}

}  // namespace

// Settings are checked before the password is asked for, and the password is there before the
// connection is made. Whatever FTP error number comes back, the exit code is 1; the number itself
// appears in the message.
int runFtpTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o;
    const std::optional<std::string> problem = parse(args, o);
    if (const auto end = consoleEnds({"portiva-ftp", kUsage, problem, o.help, o.base}, out, err))
        return *end;
    const auto context = consoleContext(o.base);
    RunnerContext& ctx = *context;
    const IniAccess ini = ctx.ini();
    const auto setting = [&](const char* key) { return ini.Get_IniVal("FTP", key); };

    ConsoleFtp ftp(err);
    // Options come from the terminal and need converting; text from the settings file is used as
    // it is.
    const std::string server = o.server ? xbase::utf8ToCp1252(*o.server) : setting("SERVER");
    const std::string user = o.user ? xbase::utf8ToCp1252(*o.user) : setting("USER");
    // An option wins over the settings file, and the file over the default. The same holds for the
    // timeout.
    ftp.nhttpport = number(o.port, setting("PORT").empty() ? "21" : setting("PORT"));
    ftp.nconnecttimeout = number(o.timeout, setting("TIMEOUT").empty() ? "25" : setting("TIMEOUT"));
    ftp.nftpworkbuffersize = number(o.step, "4096");
    // A timeout of 0 is allowed and means no limit, but a transfer step needs at least one byte.
    if (server.empty() || ftp.nhttpport < 0 || ftp.nconnecttimeout < 0 ||
        ftp.nftpworkbuffersize < 1) {
        err << "portiva-ftp: " << (server.empty() ? "Kein Server angegeben" : "Ungültige Zahl")
            << " (--help zeigt den Aufruf)\n";
        return 2;
    }
    // The option can switch passive mode on but not off when the settings file asks for it.
    ftp.lpassiveftp = o.passive || yes(setting("PASSIVE"));
    // Binary is the default: an absent BINARY gives 1, "N" gives 0, and --ascii gives 0 whatever
    // the file says.
    ftp.nftpbinary = o.ascii || (!setting("BINARY").empty() && !yes(setting("BINARY"))) ? 0 : 1;
    // Without a PROXY entry all proxy fields keep what the class gave them. The proxy password is
    // set only when its environment variable exists.
    if (const std::string proxy = setting("PROXY"); !proxy.empty()) {
        ftp.nhttpconnecttype = 3;
        ftp.chttpproxyname = proxy;
        ftp.chttpproxybypass = setting("PROXYBYPASS");
        ftp.chttpproxyusername = setting("PROXYUSER");
        if (const char* p = std::getenv("PORTIVA_FTP_PROXY_PASSWORD")) ftp.chttpproxypassword = p;
    }
    // The prompt is converted to UTF-8 because user and server are held in Windows-1252 by now.
    const LoginSecret secret = readLoginSecret(
        setting("PASSWORD"), ini.path(), "PORTIVA_FTP_PASSWORD",
        "Passwort für " + xbase::cp1252ToUtf8(user) + "@" + xbase::cp1252ToUtf8(server) + ": ");
    // This is a warning only; the run goes on with the password.
    if (secret.settingsFileReadableByOthers) {
        err << "portiva-ftp: Warnung: " << ini.path()
            << " enthält ein Passwort und ist für andere lesbar\n";
    }
    int result = ftp.FtpConnect(server, user, secret.password);
    // A failed connection skips the command, and both kinds of failure share the report below.
    if (result == 0) result = run(ftp, o, out);
    if (result == 0) return 0;
    err << "portiva-ftp: Fehler " << result << ": " << xbase::cp1252ToUtf8(ftp.cerrormsg) << "\n";
    std::string reply = ftp.GetLastInternetError();
    // Trailing line ends are removed so that the comparison below can recognise a reply already
    // printed as the error message.
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r'))
        reply.pop_back();
    if (!reply.empty() && reply != ftp.cerrormsg) {
        err << "Antwort des Servers: " << reply << "\n";  // as the server sent it
    }
    return 1;
}

}  // namespace portiva
