// xbase: the command line for DBF tables. See `xbase --help`.
#include <cstdint>
#include <iostream>
#include <string>

#include "commands.h"
#include "xbase/base/error.h"

namespace {

using xbase::tool::Command;
using xbase::tool::CommandArgs;

// Walks the same command table that main dispatches on, so a command added there shows up in the
// help without a change here.
void printHelp(std::ostream& out) {
    out << "xbase – DBF-Tabellen ansehen und bearbeiten\n\n"
           "Aufruf: xbase BEFEHL DATEI ... [--raw]\n\n";
    for (const Command& c : xbase::tool::commands())
        out << "  xbase " << c.usage << "\n      " << c.summary << '\n';
    out << "\nTexte werden zwischen Windows-1252 und der Kodierung des Terminals umgewandelt;\n"
           "--raw gibt und nimmt die Bytes unverändert. Werte bei append richten sich nach dem\n"
           "Feldtyp: Zahlen mit Punkt, Datum JJJJ-MM-TT, Zeitstempel \"JJJJ-MM-TT hh:mm:ss\",\n"
           "logisch T/F, .NULL. für NULL. Exit-Code 0 bei Erfolg, 1 bei Fehlern, 2 bei falschem\n"
           "Aufruf und bei struct, list und eval einer beschädigten Tabelle (Kopf nennt mehr\n"
           "Sätze, als die Datei enthält: gelesen werden die vorhandenen, geschrieben wird\n"
           "nichts bis xbase repair).\n";
}

// Thrown for a malformed command line; main turns it into exit code 2, while failures of the
// command itself give 1.
struct UsageError {
    std::string message;
};

// Sorts the words after the command name into flags, options and positionals, checked against what
// the command declares. `--raw` is returned apart through `raw`, because it applies to every
// command and may stand anywhere. A lone "--" or a word with a single dash, such as "-5", counts
// as positional.
CommandArgs parse(const Command& c, int argc, char** argv, bool& raw) {
    CommandArgs a;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--raw") {
            raw = true;
        } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            // Splits at the first '=', so "--x=a=b" gives the name "x" and the value "a=b".
            std::string name = arg.substr(2), value;
            const auto eq = name.find('=');
            const bool inlineValue = eq != std::string::npos;
            if (inlineValue) {
                value = name.substr(eq + 1);
                name.resize(eq);
            }
            // A flag written with "=value" does not match here and is refused below unless an
            // option has the same name.
            if (c.flags.count(name) && !inlineValue) {
                a.flags.insert(name);
            } else if (c.options.count(name)) {
                if (!inlineValue) {
                    if (i + 1 >= argc) throw UsageError{"--" + name + " braucht einen Wert"};
                    // The next word is taken as the value whatever it looks like, even "--raw";
                    // advancing `i` keeps it from being read again as a positional.
                    value = argv[++i];
                }
                a.options[name] = value;
            } else {
                throw UsageError{"Unbekannte Option für " + std::string(c.name) + ": " + arg};
            }
        } else {
            a.positional.push_back(arg);
        }
    }
    if (a.positional.size() < c.minPositional || a.positional.size() > c.maxPositional)
        throw UsageError{std::string("Aufruf: xbase ") + c.usage};
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "xbase: Befehl fehlt (xbase --help)\n";
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printHelp(std::cout);
        return 0;
    }
    for (const Command& c : xbase::tool::commands()) {
        if (name != c.name) continue;
        // Looked for before parsing, so that help for a command works without its required
        // arguments.
        for (int i = 2; i < argc; ++i) {
            if (std::string(argv[i]) == "--help") {
                std::cout << "Aufruf: xbase " << c.usage << "\n  " << c.summary << '\n';
                return 0;
            }
        }
        try {
            bool raw = false;
            const CommandArgs args = parse(c, argc, argv, raw);
            // Made after parsing, since only then is it known whether `--raw` was given.
            const xbase::tool::TerminalText text(raw);
            const int rc = c.run(args, text, std::cout);
            std::cout.flush();
            return rc;
        } catch (const UsageError& e) {
            std::cerr << "xbase: " << e.message << '\n';
            return 2;
        } catch (const xbase::Error& e) {
            // Output the command already wrote goes out ahead of the message. This handler has to
            // stay before the one for std::exception, which Error also derives from, or the error
            // number would be lost.
            std::cout.flush();
            std::cerr << "xbase: " << e.what() << " (Fehler " << e.number() << ")\n";
            return 1;
        } catch (const std::exception& e) {
            std::cerr << "xbase: " << e.what() << '\n';
            return 1;
        }
    }
    std::cerr << "xbase: Unbekannter Befehl: " << name << " (xbase --help)\n";
    return 2;
}
