/*
 * Implements the xbase tool's table subcommands and the list that describes them. Most run
 * functions open one table through openTable in a session of their own, while create and repair
 * work on the file system directly. The walking commands list, eval and delete share forEach,
 * which applies --deleted and --for. Field names, expressions and values pass through TerminalText
 * on their way in and out. Results go to the given stream, warnings to standard error, and bad
 * input leaves as a thrown Error.
 */
#include "commands.h"

#include <cstdint>
#include <iostream>

#include "index_commands.h"
#include "value_text.h"
#include "xbase/base/error.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/scoped_locks.h"
#include "xbase/session/session.h"
#include "xbase/table/field_codec.h"
#include "xbase/table/field_list.h"
#include "xbase/table/table_repair.h"

namespace xbase::tool {
namespace {

// Searched from both sides: create turns 1252 into the mark 0x03, struct turns 0x03 back into
// 1252. The first match wins, so a number or a mark must not appear twice.
struct CodePage {
    int number;
    std::uint8_t mark;
};
constexpr CodePage kCodePages[] = {
    {437, 0x01},  {850, 0x02},   {1252, 0x03},  {10000, 0x04}, {852, 0x64},  {866, 0x65},
    {865, 0x66},  {861, 0x67},   {895, 0x68},   {620, 0x69},   {737, 0x6A},  {857, 0x6B},
    {950, 0x78},  {949, 0x79},   {936, 0x7A},   {932, 0x7B},   {874, 0x7C},  {1255, 0x7D},
    {1256, 0x7E}, {10007, 0x96}, {10029, 0x97}, {10006, 0x98}, {1250, 0xC8}, {1251, 0xC9},
    {1254, 0xCA}, {1253, 0xCB},
};

// A mark that is not in the list gives 0, so struct prints "Codepage: 0" instead of failing.
int codePageNumber(std::uint8_t mark) {
    for (const CodePage& c : kCodePages)
        if (c.mark == mark) return c.number;
    return 0;
}

// Compares as text, so only the plain decimal form matches: "1252" is found, "01252" or "cp1252"
// throws.
std::uint8_t codePageMark(const std::string& number) {
    for (const CodePage& c : kCodePages)
        if (std::to_string(c.number) == number) return c.mark;
    throw Error(err::kSyntax, "Unbekannte Codepage: " + number);
}

// A missing option and an empty one both give an empty string. Callers that must tell them apart
// look at a.options.count first.
std::string option(const CommandArgs& a, const std::string& name) {
    auto it = a.options.find(name);
    return it == a.options.end() ? std::string() : it->second;
}

// Opens FILE in a fresh session; read-only unless asked otherwise. --order TAG walks in the
// order of that tag of the structural index.
WorkArea& openTable(Session& s, const CommandArgs& a, Access access = Access::ReadOnly) {
    WorkArea& area = s.use(a.positional.at(0), "", access);
    // A warning about the index does not stop the command; it is printed and the table is used all
    // the same.
    if (!area.indexes().warning().empty())
        std::cerr << "xbase: " << area.indexes().warning() << '\n';
    if (a.options.count("order")) area.indexes().setOrder(option(a, "order"));
    return area;
}

// A table whose header counts more records than the file holds reads as the records it holds;
// the reading commands say so on standard error and end with exit code 2.
int warnIfDamaged(WorkArea& area) {
    const auto& damage = area.table().countDamage();
    if (!damage) return 0;
    std::cerr << "xbase: Warnung: Tabelle beschädigt (Kopf nennt " << damage->stated
              << " Sätze, die Datei enthält " << damage->held
              << "; gelesen werden diese, schreiben erst nach xbase repair): "
              << area.table().path() << '\n';
    return 2;
}

int runStruct(const CommandArgs& a, const TerminalText& text, std::ostream& out) {
    Session session;
    WorkArea& area = openTable(session, a);
    // Kept until the end, so that the output is still written in full and a script can tell from
    // the exit code that the table is damaged.
    const int rc = warnIfDamaged(area);
    const TableStructure& s = area.structure();
    char version[8];
    std::snprintf(version, sizeof version, "0x%02X", s.version);
    out << "Version: " << version << "\nSätze: " << area.recCount()
        << "\nKopflänge: " << s.headerLength << "\nSatzlänge: " << s.recordLength
        << "\nCodepage: " << codePageNumber(s.codePageMark) << "\nFelder:\n";
    // The int casts make the stream print length and decimals as numbers; a byte-sized integer
    // would come out as a character.
    for (const Field* f : s.userFields()) {
        out << text.toTerminal(f->name) << '\t' << f->type << '\t' << int(f->length) << '\t'
            << int(f->decimals) << (f->nullable() ? "\tNULL" : "") << '\n';
    }
    return rc;
}

int runCreate(const CommandArgs& a, const TerminalText& text, std::ostream& out) {
    CreateOptions o;
    // Layout, code page and field list are all checked before Table::create is called, so a
    // mistake in one of them throws before the creation starts. No --layout means vfp, and without
    // --codepage the default of CreateOptions stays.
    const std::string layout = option(a, "layout");
    if (layout.empty() || layout == "vfp")
        o.layout = Layout::Vfp;
    else if (layout == "plain")
        o.layout = Layout::Plain;
    else if (layout == "memo")
        o.layout = Layout::Memo;
    else
        throw Error(err::kSyntax, "Unbekanntes Layout: " + layout + " (plain, memo, vfp)");
    if (a.options.count("codepage")) o.codePageMark = codePageMark(option(a, "codepage"));
    if (!a.options.count("fields")) throw Error(err::kSyntax, "--fields fehlt");
    PosixFileSystem fs;
    Table::create(fs, a.positional[0], parseFieldList(text.fromTerminal(option(a, "fields"))), o);
    out << "Angelegt: " << a.positional[0] << '\n';
    return 0;
}

int runAppend(const CommandArgs& a, const TerminalText& text, std::ostream& out) {
    Session session;
    WorkArea& area = openTable(session, a, Access::Shared);
    std::vector<std::pair<std::string, Value>> values;
    // Starts at 1 because entry 0 is FILE.
    for (std::size_t i = 1; i < a.positional.size(); ++i) {
        const std::string& item = a.positional[i];
        // Splits at the first equals sign, so "name=a=b" sets name to "a=b". An empty name is
        // refused, but "name=" is accepted and passes on an empty text.
        const auto eq = item.find('=');
        if (eq == std::string::npos || eq == 0)
            throw Error(err::kSyntax, "Erwartet name=wert: " + item);
        const std::string name = text.fromTerminal(item.substr(0, eq));
        // The field is looked up first because its definition decides how the text is read.
        const Field& f = area.field(area.fieldIndex(name));
        values.emplace_back(name, parseFieldValue(f, text.fromTerminal(item.substr(eq + 1))));
    }
    // Reached only when every item has been parsed, so one bad item means that no record is
    // appended.
    out << area.append(values) << '\n';
    return 0;
}

// Gives field positions in the order in which the columns are to be printed. Without --fields
// these are the table's fields except the system ones; with it the caller's order holds, and a
// name given twice is listed twice.
std::vector<int> selectedFields(WorkArea& area, const CommandArgs& a, const TerminalText& text) {
    std::vector<int> out;
    const std::string list = option(a, "fields");
    if (list.empty()) {
        for (std::size_t i = 0; i < area.structure().fields.size(); ++i)
            if (!area.structure().fields[i].system()) out.push_back(static_cast<int>(i));
        return out;
    }
    std::size_t start = 0;
    // The last name has no comma after it, so the end of the list stands in for one. With "a, b"
    // (length 4) the first round takes "a" and moves start to 2, the second takes " b", trims it
    // to "b" and moves start to 5, which ends the loop. Because of the <=, a trailing comma leads
    // to one more round with an empty name.
    while (start <= list.size()) {
        auto comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string name = list.substr(start, comma - start);
        while (!name.empty() && name.front() == ' ')
            name.erase(0, 1);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        out.push_back(area.fieldIndex(text.fromTerminal(name)));
        start = comma + 1;
    }
    return out;
}

// Visits every visible record (deleted ones too when showDeleted) matching --for.
template <typename Visit>
void forEach(Session& session, WorkArea& area, const CommandArgs& a, const TerminalText& text,
             Visit&& visit) {
    // Set before goTop, because this setting decides which records the walk stops at.
    session.settings().deletedHidden = !a.flags.count("deleted");
    std::optional<Expression> condition;
    // Parsed once before the walk, so a malformed condition fails before the first record is
    // visited.
    if (a.options.count("for")) condition = Expression::parse(text.fromTerminal(option(a, "for")));
    // The condition and visit both work on the record the area stands on. A visitor must therefore
    // leave the position alone, as skip(1) goes on from there.
    for (area.goTop(); !area.eof(); area.skip(1))
        if (!condition || condition->evaluateCondition(session)) visit();
}

// Memo values the table read as empty because their pointer is bad: one line each on stderr.
void reportWarnings(WorkArea& area) {
    // Has to be called inside the visit, while the area still stands on the record, because the
    // number printed is the current one.
    for (const std::string& w : area.table().takeWarnings())
        std::cerr << "xbase: Satz " << area.recno() << ", " << w << " (als leer gelesen)\n";
}

int runList(const CommandArgs& a, const TerminalText& text, std::ostream& out) {
    Session session;
    WorkArea& area = openTable(session, a);
    const int rc = warnIfDamaged(area);
    // Resolved before the heading is written, so an unknown name cannot leave a half-printed list.
    const std::vector<int> fields = selectedFields(area, a, text);
    out << "Satz";
    for (int i : fields)
        out << '\t' << text.toTerminal(area.field(i).name);
    out << '\n';
    Value v;
    forEach(session, area, a, text, [&] {
        out << area.recno() << (area.deleted() ? "*" : "");
        for (int i : fields) {
            // Written before the test for blanks, so a blank field leaves an empty column and the
            // following values stay under their headings.
            out << '\t';
            // A blank number or logical is listed as blank, as other readers show it.
            if (fieldIsBlank(area.field(i), area.record().data())) continue;
            area.value(i, v);
            out << text.toTerminal(escapeLine(formatField(area.field(i), v)));
        }
        out << '\n';
        reportWarnings(area);
    });
    return rc;
}

int runEval(const CommandArgs& a, const TerminalText& text, std::ostream& out) {
    Session session;
    WorkArea& area = openTable(session, a);
    const int rc = warnIfDamaged(area);
    // One parsed expression serves the whole walk; each evaluation reads the current record
    // through the session.
    const Expression expr = Expression::parse(text.fromTerminal(a.positional.at(1)));
    forEach(session, area, a, text, [&] {
        const Value& v = expr.evaluate(session);
        out << area.recno() << '\t'
            << text.toTerminal(escapeLine(formatValue(v, session.settings().eval.decimals)))
            << '\n';
        reportWarnings(area);
    });
    return rc;
}

int runDelete(const CommandArgs& a, const TerminalText& text, std::ostream& out) {
    // Required, so that a forgotten condition cannot mark the whole table.
    if (!a.options.count("for")) throw Error(err::kSyntax, "--for fehlt");
    Session session;
    WorkArea& area = openTable(session, a, Access::Shared);
    int count = 0;
    {
        // The inner block bounds the lock: it is released once the walk is over, also when an
        // exception ends it, and before the result is printed.
        const FileLock lock(area);  // a change of many records locks the whole table, as usual
        forEach(session, area, a, text, [&] {
            // Leaves a record that is already marked alone, so the count covers only those marked
            // by this run.
            if (area.deleted()) return;
            area.deleteRecord();
            ++count;
        });
    }
    out << count << " Sätze gelöscht\n";
    return 0;
}

int runPack(const CommandArgs& a, const TerminalText&, std::ostream& out) {
    Session session;
    WorkArea& area = openTable(session, a, Access::Exclusive);
    // Taken before pack(), which changes the count: with 10 records before and 7 after, the line
    // reports 3 removed and 7 remaining.
    const std::uint32_t before = area.recCount();
    area.pack();
    out << before - area.recCount() << " Sätze entfernt, " << area.recCount() << " verbleiben\n";
    return 0;
}

int runRepair(const CommandArgs& a, const TerminalText&, std::ostream& out) {
    PosixFileSystem fs;
    // Works on the file itself, not through a session. Both outcomes end with 0; r.repaired only
    // selects the message.
    const CountRepair r = repairRecordCount(fs, a.positional[0]);
    if (!r.repaired) {
        out << "Tabelle ist in Ordnung (" << r.held << " Sätze), nichts geändert\n";
        return 0;
    }
    out << "Satzzahl berichtigt: " << r.stated << " -> " << r.held << " (Sicherung: " << r.backup
        << ")\n";
    return 0;
}

}  // namespace

// The list is built on the first call and kept for the rest of the program, so references to its
// entries stay valid. The entries below come first and withIndexCommands appends its own. The run
// functions rely on the minimum count of positionals having been enforced: create and repair read
// positional[0] without a check of their own.
const std::vector<Command>& commands() {
    static const std::vector<Command> table = withIndexCommands({
        {"struct",
         "struct FILE",
         "Aufbau der Tabelle: Version, Sätze, Felder",
         1,
         1,
         {},
         {},
         runStruct},
        {"create",
         "create FILE --fields \"name C(8), menge N(5,0), ...\" [--layout plain|memo|vfp] "
         "[--codepage 1252]",
         "legt eine neue Tabelle an",
         1,
         1,
         {"fields", "layout", "codepage"},
         {},
         runCreate},
        {"append",
         "append FILE name=wert ...",
         "hängt einen Satz an und gibt seine Nummer aus",
         1,
         SIZE_MAX,
         {},
         {},
         runAppend},
        {"list",
         "list FILE [--for AUSDRUCK] [--fields a,b] [--deleted] [--order TAG]",
         "listet die Sätze (gelöschte nur mit --deleted, mit * markiert)",
         1,
         1,
         {"for", "fields", "order"},
         {"deleted"},
         runList},
        {"eval",
         "eval FILE AUSDRUCK [--for AUSDRUCK] [--deleted]",
         "wertet den Ausdruck je Satz aus",
         2,
         2,
         {"for"},
         {"deleted"},
         runEval},
        {"delete",
         "delete FILE --for AUSDRUCK",
         "markiert die passenden Sätze als gelöscht",
         1,
         1,
         {"for"},
         {},
         runDelete},
        {"pack", "pack FILE", "entfernt gelöschte Sätze (exklusiv)", 1, 1, {}, {}, runPack},
        {"repair",
         "repair FILE",
         "schreibt die wahre Satzzahl in den Kopf, wenn er mehr Sätze nennt, als die Datei "
         "enthält; vorher eine Kopie DATEI.bak (exklusiv)",
         1,
         1,
         {},
         {},
         runRepair},
    });
    return table;
}

}  // namespace xbase::tool
