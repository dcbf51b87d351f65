/*
 * Implements the subcommands that create, list, search, rebuild and check the tags of a table's
 * structural index, and appends them to the tool's command list. Each one opens the table in a
 * session of its own and reaches the index through area.indexes(). Creating and rebuilding open it
 * exclusively, the others read-only. A null index means that the table has none: seek and reindex
 * throw then, while tags and check still end normally. Exit code 1 stands for a key not found or a
 * problem found.
 */
#include "index_commands.h"

#include <charconv>
#include <cstdio>

#include "value_text.h"
#include "xbase/base/error.h"
#include "xbase/session/cdx_work_area.h"
#include "xbase/session/session.h"

namespace xbase::tool {
namespace {

std::string option(const CommandArgs& a, const std::string& name) {
    auto it = a.options.find(name);
    return it == a.options.end() ? std::string() : it->second;
}

// Turns the null pointer of a table without an index into an Error naming its alias, so callers
// can work with a reference.
CdxIndex& requireIndex(WorkArea& area) {
    CdxIndex* index = area.indexes().index();
    if (!index)
        throw Error(err::kNoOrder, "Tabelle hat keinen strukturellen Index: " + area.alias());
    return *index;
}

// The search value for a tag's key type from the command line.
Value keyValue(const CdxTag& tag, const std::string& text) {
    switch (tag.format().type) {
        case CdxKeyType::Character:
            return Value::character(text);
        case CdxKeyType::Logical:
            // Only "T" and "t" mean true; any other text, "true" included, searches for false.
            return Value::logical(text == "T" || text == "t");
        case CdxKeyType::Numeric:
        case CdxKeyType::Integer: {
            double d = 0;
            // from_chars ignores the locale and stops at the first character that does not fit, so
            // the end pointer is compared too: "12.5" is accepted, "12,5" stops at the comma and
            // throws. Empty text, a leading blank or a plus sign are refused as well.
            const auto r = std::from_chars(text.data(), text.data() + text.size(), d);
            if (r.ec != std::errc() || r.ptr != text.data() + text.size())
                throw Error(err::kTypeMismatch, "Keine Zahl: " + text);
            return Value::numeric(d);
        }
        case CdxKeyType::Date:
        case CdxKeyType::DateTime: {
            // A makeshift field that carries just a type and a length, so the key is read by the
            // same parser that append uses for field values.
            Field f;
            f.type = tag.format().type == CdxKeyType::Date ? 'D' : 'T';
            f.length = 8;
            return parseFieldValue(f, text);
        }
    }
    return Value::character(text);
}

int runIndex(const CommandArgs& a, const TerminalText& text, std::ostream& out) {
    if (!a.options.count("tag") || !a.options.count("on"))
        throw Error(err::kSyntax, "--tag und --on fehlen");
    Session session;
    WorkArea& area = session.use(a.positional.at(0), "", Access::Exclusive);
    // Options that were not given arrive as an empty string or false; without --for the condition
    // is therefore empty.
    CdxTagSpec wanted;
    wanted.name = text.fromTerminal(option(a, "tag"));
    wanted.key = text.fromTerminal(option(a, "on"));
    wanted.forExpression = text.fromTerminal(option(a, "for"));
    wanted.unique = a.flags.count("unique") > 0;
    wanted.candidate = a.flags.count("candidate") > 0;
    wanted.descending = a.flags.count("descending") > 0;
    CdxTag& tag = area.indexes().createTag(wanted);
    // The name is read back from the created tag, not from the command line.
    out << "Tag " << text.toTerminal(tag.name()) << " angelegt\n";
    return 0;
}

int runTags(const CommandArgs& a, const TerminalText& text, std::ostream& out) {
    Session session;
    WorkArea& area = session.use(a.positional.at(0), "", Access::ReadOnly);
    CdxIndex* index = area.indexes().index();
    // A table without an index is no error here: nothing is printed and the exit code is 0.
    if (!index) return 0;
    for (const auto& t : index->tags()) {
        const CdxTagHeader& h = t->header();
        std::string flags;
        // CANDIDATE is tested first and hides UNIQUE, so a tag with both properties shows one word
        // only.
        if (h.candidate())
            flags += " CANDIDATE";
        else if (h.unique())
            flags += " UNIQUE";
        if (h.descending) flags += " DESCENDING";
        // The cast prints the key type as a letter, and the key length follows it directly without
        // a separator.
        out << text.toTerminal(t->name()) << '\t' << text.toTerminal(h.keyExpression) << '\t'
            << text.toTerminal(h.forExpression) << '\t' << char(t->format().type) << h.keyLength
            << flags << '\n';
    }
    return 0;
}

// Prints the record number found (exit 0), or "nicht gefunden" (exit 1), with --near the
// record the seek stopped at.
int runSeek(const CommandArgs& a, const TerminalText& text, std::ostream& out) {
    Session session;
    session.settings().eval.exact = a.flags.count("exact") > 0;
    WorkArea& area = session.use(a.positional.at(0), "", Access::ReadOnly);
    // The tag becomes the order before the search, because seek is given only the key and no tag.
    // The key is then built for the type of that same tag.
    area.indexes().setOrder(text.fromTerminal(a.positional.at(1)));
    const Value key = keyValue(requireIndex(area).requireTag(a.positional.at(1)),
                               text.fromTerminal(a.positional.at(2)));
    const bool near = a.flags.count("near") > 0;
    const bool found = area.indexes().seek(key, session.settings().eval.exact, near);
    if (found) {
        out << area.recno() << '\n';
        return 0;
    }
    out << "nicht gefunden";
    // With --near the record number follows the message after a tab, but the exit code stays 1. At
    // the end of the table there is no record to name, so the number is left out.
    if (near && !area.eof()) out << '\t' << area.recno();
    out << '\n';
    return 1;
}

int runReindex(const CommandArgs& a, const TerminalText&, std::ostream& out) {
    Session session;
    WorkArea& area = session.use(a.positional.at(0), "", Access::Exclusive);
    // Fetched before the rebuild, so a table without an index fails with a clear message. The
    // reference is used again afterwards for the count, which requires reindex() to keep the same
    // object.
    CdxIndex& index = requireIndex(area);
    area.indexes().reindex();
    out << index.tags().size() << " Tags neu aufgebaut\n";
    return 0;
}

// Checks the memo pointers of every record and each tag of the structural index against the
// table; prints one line per problem (exit 1) or what was found sound.
int runCheck(const CommandArgs& a, const TerminalText& /*text*/, std::ostream& out) {
    Session session;
    WorkArea& area = session.use(a.positional.at(0), "", Access::ReadOnly);
    // Problems are gathered from the memo pointers, the opening of the index and its tags before
    // anything is printed. One bad part therefore does not hide the others, and the lines about
    // sound parts appear only when the whole list is empty.
    std::vector<std::string> problems = area.table().checkMemoPointers();
    if (!area.indexes().warning().empty()) problems.push_back(area.indexes().warning());
    CdxIndex* index = area.indexes().index();
    if (index) {
        const std::vector<std::string> tagProblems = index->check();
        problems.insert(problems.end(), tagProblems.begin(), tagProblems.end());
    }
    for (const std::string& p : problems)
        out << p << '\n';  // messages are UTF-8 already
    if (!problems.empty()) return 1;
    if (area.table().memo()) out << "Memoverweise in Ordnung\n";
    // Without an index the tag check was skipped, and the line reports 0 tags.
    out << (index ? index->tags().size() : 0) << " Tags in Ordnung\n";
    return 0;
}

}  // namespace

// Takes the list by value, appends the index commands in this order and hands it back. The run
// functions are local to this file and are reached only through these entries.
std::vector<Command> withIndexCommands(std::vector<Command> commands) {
    commands.push_back({"index",
                        "index FILE --tag NAME --on AUSDRUCK [--for AUSDRUCK] [--unique] "
                        "[--candidate] [--descending]",
                        "legt einen Tag im strukturellen Index an (exklusiv)",
                        1,
                        1,
                        {"tag", "on", "for"},
                        {"unique", "candidate", "descending"},
                        runIndex});
    commands.push_back({"tags",
                        "tags FILE",
                        "Tags des strukturellen Index: Name, Schlüssel, FOR, Typ und Länge",
                        1,
                        1,
                        {},
                        {},
                        runTags});
    // The three required positionals are FILE, TAG and the key, which runSeek reads as entries 0
    // to 2.
    commands.push_back({"seek",
                        "seek FILE TAG SCHLÜSSEL [--exact] [--near]",
                        "sucht den Schlüssel im Tag und gibt die Satznummer aus",
                        3,
                        3,
                        {},
                        {"exact", "near"},
                        runSeek});
    commands.push_back(
        {"reindex", "reindex FILE", "baut alle Tags neu auf (exklusiv)", 1, 1, {}, {}, runReindex});
    commands.push_back({"check",
                        "check FILE",
                        "prüft die Memoverweise und jeden Tag gegen die Tabelle",
                        1,
                        1,
                        {},
                        {},
                        runCheck});
    return commands;
}

}  // namespace xbase::tool
