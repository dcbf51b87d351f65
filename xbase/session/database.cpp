/*
 * Creates, opens and reads a database container, handled as an ordinary table with an index file
 * beside it. create writes both files, appends the five starting records under exclusive access,
 * closes that handle and hands over to open. open tests the header flag before it wraps the table,
 * so a Database object exists only around a container. longFieldNames scans the owned table
 * through helpers that turn an absent field or an unusable value into an empty text or −1.
 */
#include "xbase/session/database.h"

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"
#include "xbase/file/path_util.h"

namespace xbase {
namespace {

// An empty compound index: the tag directory header (1024 bytes) and its empty root leaf.
// | off  | meaning                                                                  |
// | 0    | root node offset 1024, LE                                                |
// | 4    | free list head −1                                                        |
// | 12   | key length 10; 14: options 0xE0; 15: signature 1                         |
// | 1024 | leaf: attributes 3, 0 keys, siblings −1, 488 free bytes, R/D/T 16/4/4, N 3 |
std::string emptyCompoundIndex() {
    // The size is the 1024-byte header plus one leaf of 512. Bytes not set below stay zero, the
    // leaf's key count among them.
    std::string f(1536, '\0');
    char* h = f.data();
    bytes::putLe32(h, 1024);
    bytes::putLe32(h + 4, 0xFFFFFFFF);
    bytes::putLe16(h + 12, 10);
    h[14] = static_cast<char>(0xE0);
    h[15] = 1;
    bytes::putLe16(h + 506, 1);
    bytes::putLe16(h + 508, 0);
    bytes::putLe16(h + 510, 1);
    char* leaf = h + 1024;
    bytes::putLe16(leaf, 3);
    bytes::putLe32(leaf + 4, 0xFFFFFFFF);
    bytes::putLe32(leaf + 8, 0xFFFFFFFF);
    // 488 is what the 512-byte leaf has left after its own 24 header bytes, offsets 0 to 23.
    bytes::putLe16(leaf + 12, 488);
    // Masks and widths must agree: 16 bits (0xFFFF) and twice 4 bits (0x0F) add up to 24, the 3
    // bytes per entry set last.
    bytes::putLe32(leaf + 14, 0xFFFF);
    leaf[18] = 0x0F;
    leaf[19] = 0x0F;
    leaf[20] = 16;
    leaf[21] = 4;
    leaf[22] = 4;
    leaf[23] = 3;
    return f;
}

std::vector<FieldSpec> containerFields() {
    return {
        {"OBJECTID", 'I', 4, 0, false, false},    {"PARENTID", 'I', 4, 0, false, false},
        {"OBJECTTYPE", 'C', 10, 0, false, false}, {"OBJECTNAME", 'C', 128, 0, false, false},
        {"PROPERTY", 'M', 4, 0, false, true},     {"CODE", 'M', 4, 0, false, true},
        {"RIINFO", 'C', 6, 0, false, false},      {"USER", 'M', 4, 0, false, false},
    };
}

}  // namespace

std::unique_ptr<Database> Database::create(FileSystem& fs, const std::string& path,
                                           const LockSettings& locks) {
    CreateOptions o;
    o.layout = Layout::Vfp;
    o.extraFlags = tableflag::kDatabase | tableflag::kStructuralIndex;
    Table::create(fs, path, containerFields(), o);
    const std::string index = emptyCompoundIndex();
    // The flags above announce a structural index, so its file is in place before the table is
    // opened.
    fs.create(siblingPath(path, "dcx"))->writeAt(0, index.data(), index.size());
    auto table = Table::open(fs, path, Access::Exclusive, locks);
    const char* names[] = {"Database", "TransactionLog", "StoredProceduresSource",
                           "StoredProceduresObject", "StoredProceduresDependencies"};
    const TableStructure& s = table->structure();
    for (int i = 0; i < 5; ++i) {
        std::string rec = table->blankRecord();
        // The first record is its own parent (1, 1); i = 1 gives OBJECTID 2 and PARENTID 1 for
        // TransactionLog.
        table->setValue(rec, *s.find("OBJECTID"), Value::integer(i + 1));
        table->setValue(rec, *s.find("PARENTID"), Value::integer(1));
        table->setValue(rec, *s.find("OBJECTTYPE"), Value::character(std::string_view("Database")));
        table->setValue(rec, *s.find("OBJECTNAME"), Value::character(std::string_view(names[i])));
        table->append(rec);
    }
    // The exclusive handle has to be closed first, or it would stand in the way of the shared
    // open.
    table.reset();
    return open(fs, path, Access::Shared, locks);
}

std::unique_ptr<Database> Database::open(FileSystem& fs, const std::string& path, Access access,
                                         const LockSettings& locks) {
    auto table = Table::open(fs, path, access, locks);
    if (!(table->structure().flags & tableflag::kDatabase))
        throw Error(err::kNotATable, "Keine Datenbank: " + path);
    return std::unique_ptr<Database>(new Database(std::move(table)));
}

std::string Database::name() const {
    return baseAlias(path());
}

namespace {

std::string trimmedText(Table& t, const std::string& rec, const Field* f) {
    if (!f) return {};
    Value v;
    t.getValue(rec, *f, v);
    if (!v.isCharacter()) return {};
    std::string text = v.text();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// −1 stands for a missing field or a value that is no number. longFieldNames compares parents only
// with ids from 0 up, so such a record matches no table.
std::int64_t integerOf(Table& t, const std::string& rec, const Field* f) {
    if (!f) return -1;
    Value v;
    t.getValue(rec, *f, v);
    return v.isNumber() ? static_cast<std::int64_t>(v.asDouble()) : -1;
}

// An empty part is excluded because find would report it at position 0 of any text.
bool containsNoCase(std::string_view text, std::string_view part) {
    return !part.empty() && upperAscii(text).find(upperAscii(part)) != std::string::npos;
}

}  // namespace

std::vector<std::string> Database::longFieldNames(const std::string& tablePath) {
    const TableStructure& s = table_->structure();
    const Field* id = s.find("OBJECTID");
    const Field* parent = s.find("PARENTID");
    const Field* type = s.find("OBJECTTYPE");
    const Field* name = s.find("OBJECTNAME");
    const Field* property = s.find("PROPERTY");
    // For "/d/artikel stamm.dbf" file is "artikel stamm.dbf" and base ends as "artikel_stamm".
    // Without a dot rfind gives npos and the whole name is the base.
    const std::string file = pathName(tablePath);
    std::string base = file.substr(0, file.rfind('.'));
    for (char& c : base)
        if (c == ' ') c = '_';
    std::int64_t tableId = -1;
    std::vector<std::string> names;
    std::string rec;
    const std::uint32_t count = table_->recordCount(true);
    // One pass in record order: while tableId is below 0 the Table record is sought, afterwards
    // the Field records with that parent are collected. The first matching table wins, and an
    // unreadable record ends the scan with the names found so far.
    for (std::uint32_t r = 1; r <= count && table_->readRecord(r, rec, true); ++r) {
        if (table_->isDeleted(rec)) continue;
        const std::string kind = trimmedText(*table_, rec, type);
        if (tableId < 0 && equalsNoCase(kind, "Table")) {
            if (equalsNoCase(trimmedText(*table_, rec, name), base) ||
                containsNoCase(trimmedText(*table_, rec, property), file))
                tableId = integerOf(*table_, rec, id);
        } else if (tableId >= 0 && equalsNoCase(kind, "Field") &&
                   integerOf(*table_, rec, parent) == tableId) {
            names.push_back(trimmedText(*table_, rec, name));
        }
    }
    table_->takeWarnings();  // a bad memo of the container only hides that one name
    return names;
}

}  // namespace xbase
