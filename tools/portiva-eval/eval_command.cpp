/*
 * Turns command-line arguments into a series of evaluations over one runner context. The arguments
 * are first sorted into a base directory, assignments and expressions; then the context is built,
 * the library functions are registered, the assignments are made and the expressions run in the
 * order given. Text is converted to Windows-1252 on the way in and back to UTF-8 on the way out.
 * The first exception ends the run with exit code 1, while results already printed stay.
 */
#include "tools/portiva-eval/eval_command.h"

#include <filesystem>
#include <optional>

#include "runner/core/global_table.h"
#include "runner/core/runner_context.h"
#include "runner/merch/merch_functions.h"
#include "runner/util/byte_text.h"
#include "runner/util/date_texts.h"
#include "runner/util/number_text.h"
#include "tools/runner-console/console_start.h"
#include "xbase/base/codepage.h"
#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"
#include "xbase/expr/expr_format.h"

namespace portiva {
namespace {

constexpr const char* kUsage =
    "Aufruf: portiva-eval [--base VERZEICHNIS] [--set name=wert ...] AUSDRUCK ...\n"
    "\n"
    "Wertet jeden AUSDRUCK mit den Funktionen der Prozedurbibliothek in der Umgebung der\n"
    "Installation aus und zeigt das Ergebnis wie der Befehl ? an, eines je Zeile.\n"
    "\n"
    "  --base VERZEICHNIS  Basisverzeichnis der Installation (sonst TALDOR_BASEDIR oder\n"
    "                      der Ordner des Programms); seine TILVERO.INI wird gelesen\n"
    "  --set name=wert     setzt eine globale Variable (im Typ der Variablen) oder eine\n"
    "                      Speichervariable (Text)\n"
    "  --help              diese Hilfe\n"
    "\n"
    "Ende 0 bei Erfolg, 1 bei einem Fehler im Ausdruck, 2 bei falschem Aufruf.\n";

// The arguments as typed, still in terminal encoding. An unset base leaves the choice of directory
// to consoleContext.
struct Command {
    std::optional<std::string> base;
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<std::string> expressions;
    bool help = false;
};

// Parses the arguments; a text for the user on bad usage.
std::optional<std::string> parse(const std::vector<std::string>& args, Command& cmd) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            cmd.help = true;
        } else if (a == "--base" || a == "--set") {
            // The next argument is taken as the value whatever it looks like, so an expression
            // cannot follow directly after these options.
            if (i + 1 >= args.size()) return "Wert fehlt nach " + a;
            const std::string& v = args[++i];
            if (a == "--base") {
                cmd.base = v;
                continue;
            }
            // The first equals sign separates name and value: "a=b=c" sets a to "b=c", and "a="
            // sets an empty text. A missing name is refused.
            const auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0) return "--set erwartet name=wert: " + v;
            cmd.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a.starts_with("--") && a.size() > 2) {
            return "Unbekannte Option " + a;
        } else {
            // A single leading minus does not make an option, so "-5+3" arrives here as an
            // expression.
            cmd.expressions.push_back(a);
        }
    }
    if (!cmd.help && cmd.expressions.empty()) return "Kein Ausdruck angegeben";
    return std::nullopt;
}

// The text of --set as a value of the type the global has (text for other names).
xbase::Value typedValue(RunnerContext& ctx, const std::string& name, const std::string& text) {
    // The value the global holds now decides the type, so a --set cannot turn a number or date
    // global into text.
    const auto current = readGlobal(ctx.globals(), name);
    if (!current || current->isCharacter()) return xbase::Value::character(std::string_view(text));
    if (current->isNumber()) return xbase::Value::numeric(readNumber(text, '.'));
    if (current->isLogical()) {
        // Text outside this list gives false, not an error.
        const std::string u = upper(trim(text));
        return xbase::Value::logical(u == ".T." || u == "T" || u == "1" || u == "J" || u == "Y" ||
                                     u == "TRUE");
    }
    // The second attempt runs when the first finds no date. If neither can read the text, the
    // variable gets the empty date.
    JulianDay d = Parse_Date(text, "", ctx.dateFormat());
    if (d == kEmptyDate) d = Parse_Date(text, "CCYY-MM-DD", ctx.dateFormat());
    return xbase::Value::date(d);
}

std::string toTerminal(const std::string& bytes) {
    return xbase::cp1252ToUtf8(bytes);
}

}  // namespace

int runEvalCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Command cmd;
    const std::optional<std::string> problem = parse(args, cmd);
    // Bad usage and --help finish here, before a context is built.
    if (const auto end =
            consoleEnds({"portiva-eval", kUsage, problem, cmd.help, cmd.base}, out, err))
        return *end;
    try {
        const auto context = consoleContext(cmd.base);
        RunnerContext& ctx = *context;
        registerMerchFunctions(ctx.functions(), ctx);
        // Assignments come before the first expression wherever they stood on the command line.
        // With a repeated name the later one is applied last.
        for (const auto& [name, value] : cmd.sets) {
            ctx.setVariable(name, typedValue(ctx, name, xbase::utf8ToCp1252(value)));
        }
        // Each result is written before the next expression is parsed, so a syntax error in the
        // third still leaves two lines of output.
        for (const std::string& text : cmd.expressions) {
            const xbase::Expression expr = xbase::Expression::parse(xbase::utf8ToCp1252(text));
            const xbase::Value& value = expr.evaluate(ctx.evalContext());
            out << toTerminal(xbase::displayText(value, ctx.evalContext().settings())) << "\n";
        }
    } catch (const xbase::Error& e) {
        // Flushing first keeps the results ahead of the error message when both streams go to the
        // same terminal.
        out.flush();
        err << "Fehler " << e.number() << ": " << e.what() << "\n";  // messages are UTF-8
        return 1;
    } catch (const std::exception& e) {
        // Errors without an xbase number, such as those of the standard library, end up here; the
        // more specific handler has to stand first.
        out.flush();
        err << "Fehler: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace portiva
