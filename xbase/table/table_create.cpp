// Creating new tables: field checks, layout and the first bytes of the files.
#include <set>

#include "xbase/base/error.h"
#include "xbase/file/path_util.h"
#include "xbase/table/table.h"

namespace xbase {
namespace {

// Does not return, so checkedField can go on after each test as if it had passed, for instance
// using rule without a second null check.
[[noreturn]] void badField(const FieldSpec& f, const std::string& why) {
    throw Error(err::kSyntax, "Feld " + messageText(f.name) + ": " + why);
}

struct TypeRule {
    char type;
    int minLength, maxLength;  // fixed when equal
    bool vfpOnly;
};

// Minimum and maximum bound the length; where they are equal, checkedField puts the fixed length
// in place of the caller's. The letters are compared as they stand, so a lower-case c finds no
// rule.
constexpr TypeRule kRules[] = {
    {'C', 1, 254, false}, {'N', 1, 20, false}, {'F', 1, 20, false}, {'L', 1, 1, false},
    {'D', 8, 8, false},   {'M', 4, 10, false}, {'G', 4, 10, false}, {'T', 8, 8, true},
    {'I', 4, 4, true},    {'Y', 8, 8, true},   {'B', 8, 8, true},   {'V', 1, 254, true},
    {'Q', 1, 254, true},  {'W', 4, 4, true},
};

// Turns one requested field into the form that is stored, or throws at the first rule it breaks.
// Offsets and null bits are not set here; layoutStructure gives them once all fields are known.
Field checkedField(const FieldSpec& wanted, Layout layout) {
    const TypeRule* rule = nullptr;
    for (const TypeRule& r : kRules)
        if (r.type == wanted.type) rule = &r;
    if (!rule) badField(wanted, std::string("unbekannter Typ ") + wanted.type);
    const bool vfp = layout == Layout::Vfp;
    if (rule->vfpOnly && !vfp) badField(wanted, "Typ nur im Layout vfp");
    if ((wanted.nullable || wanted.binary) && !vfp)
        badField(wanted, "NULL/binär nur im Layout vfp");
    if ((wanted.type == 'M' || wanted.type == 'G') && layout == Layout::Plain)
        badField(wanted, "Memofelder brauchen das Layout memo oder vfp");
    // encodeStructure copies at most ten bytes of the name, so a longer one would be cut in the
    // file and two fields could end up with the same name. Refusing the empty name also makes
    // name[0] below a real character.
    if (wanted.name.empty() || wanted.name.size() > 10)
        badField(wanted, "Name mit 1 bis 10 Zeichen");
    for (char c : wanted.name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_'))
            badField(wanted, "ungültiges Zeichen im Namen");
    if (wanted.name[0] >= '0' && wanted.name[0] <= '9')
        badField(wanted, "Name beginnt mit einer Ziffer");
    Field f;
    f.name = upperAscii(wanted.name);
    f.type = wanted.type;
    int length = wanted.length;
    if (rule->minLength == rule->maxLength) length = rule->minLength;
    // A memo field's length is the width of its block pointer and follows from the layout, so the
    // requested length is ignored.
    if (wanted.type == 'M' || wanted.type == 'G') length = vfp ? 4 : 10;
    // Must come before the cast to one byte: a length of 300 would otherwise be stored as 44.
    if (length < rule->minLength || length > rule->maxLength) badField(wanted, "ungültige Länge");
    int decimals = wanted.decimals;
    if (wanted.type == 'Y') decimals = 4;
    // One digit and the decimal point need room beside the decimals: N with length 5 takes at most
    // 3. Zero decimals need no point, which keeps length 1 valid.
    if ((wanted.type == 'N' || wanted.type == 'F') && decimals > 0 && decimals > length - 2)
        badField(wanted, "zu viele Nachkommastellen");
    // Decimals given for other types are dropped without an error, so the range check below
    // matters only for N, F and B.
    if (wanted.type != 'N' && wanted.type != 'F' && wanted.type != 'B' && wanted.type != 'Y')
        decimals = 0;
    if (decimals < 0 || decimals > 18) badField(wanted, "ungültige Nachkommastellen");
    f.length = static_cast<std::uint8_t>(length);
    f.decimals = static_cast<std::uint8_t>(decimals);
    f.flags = static_cast<std::uint8_t>((wanted.nullable ? 0x02 : 0) | (wanted.binary ? 0x04 : 0));
    return f;
}

// The files that belong to a table beside it: its structural index and its memo file, in
// whatever letter case they are found. An overwritten table must not inherit them: a later
// index or memo opened under the new table would bring back the old tags or blocks.
void removeCompanions(FileSystem& fs, const std::string& path) {
    const std::string memoExt = memoExtensionFor(path);
    const char* indexExt = memoExt == "dct" ? "dcx" : "cdx";
    for (const char* ext : {indexExt, memoExt.c_str(), "dbt"}) {
        const std::string wanted = siblingPath(path, ext);
        // Each pass removes one spelling and looks again; the bound ends the loop even if a name
        // is still found after its removal.
        for (int i = 0; i < 16; ++i) {  // several spellings may be there
            const auto found = fs.findNoCase(wanted);
            if (!found) break;
            fs.remove(*found);
        }
    }
}

}  // namespace

// Works in memory only and touches no file, so create can refuse a field list before anything on
// disk changes.
TableStructure Table::structureFor(const std::vector<FieldSpec>& fields, const CreateOptions& o) {
    if (fields.empty()) throw Error(err::kSyntax, "Tabelle ohne Felder");
    // With 254 fields of 254 bytes, the leading byte and 64 bytes of null flags, a record has
    // 64581 bytes and still fits the 16-bit length in the header.
    if (fields.size() > 254) throw Error(err::kSyntax, "Zu viele Felder");
    TableStructure s;
    std::set<std::string> names;
    bool varTypes = false;
    for (const FieldSpec& wanted : fields) {
        Field f = checkedField(wanted, o.layout);
        // The names are already in upper case here, so "Id" and "ID" count as the same field.
        if (!names.insert(f.name).second) badField(wanted, "Name doppelt");
        varTypes |= f.type == 'V' || f.type == 'Q' || f.type == 'W';
        s.fields.push_back(std::move(f));
    }
    switch (o.layout) {
        case Layout::Plain:
            s.version = version::kDbase3;
            break;
        case Layout::Memo:
            // Without a memo field the plain version is written, in step with create, which then
            // makes no memo file.
            s.version = s.hasMemoFields() ? version::kFoxPro2Memo : version::kDbase3;
            break;
        case Layout::Vfp:
            s.version = varTypes ? version::kVfpVarchar : version::kVfp;
            break;
    }
    s.codePageMark = o.codePageMark;
    s.flags = o.extraFlags;
    // isVfp needs the version chosen above, as does layoutStructure below for the header length.
    // The flag is added to the caller's extra flags and does not replace them.
    if (s.isVfp() && s.hasMemoFields()) s.flags |= tableflag::kMemo;
    layoutStructure(s);
    if (s.recordLength > 65500) throw Error(err::kSyntax, "Satz zu lang");
    return s;
}

void Table::create(FileSystem& fs, const std::string& path, const std::vector<FieldSpec>& fields,
                   const CreateOptions& options, bool overwrite) {
    TableStructure s = structureFor(fields, options);
    // The search ignores letter case, so a file whose name differs only in case also stops the
    // creation.
    if (!overwrite && fs.findNoCase(path))
        throw Error(err::kFileExists, "Datei existiert bereits: " + path);
    s.lastUpdate = todayDate();
    std::string bytes = encodeStructure(s);
    bytes += '\x1A';
    // Has to run before the memo file is created, since it would delete the new one as well. It
    // comes after the structure is checked and encoded, so a refused field list costs an existing
    // table nothing.
    if (overwrite) removeCompanions(fs, path);
    // The memo file is made first: if that throws, the table file has not been touched yet.
    if (s.hasMemoFields()) {
        MemoFile::create(fs, siblingPath(path, memoExtensionFor(path)), options.memoBlockSize);
    }
    auto file = fs.create(path);
    file->writeAt(0, bytes.data(), bytes.size());
}

}  // namespace xbase
