/*
 * Converts between the header bytes of a table and a TableStructure in memory. Reading runs from
 * readStructure through readFields, which checks each descriptor and computes the offsets anew;
 * writing runs from layoutStructure to encodeStructure. The numbers of the null and varlength bits
 * are not in the descriptors: both directions derive them from the field order with
 * assignNullBits, and so agree. layoutStructure has to run before a new structure is encoded,
 * because encodeStructure writes lengths and offsets as it finds them. A malformed header ends in
 * a thrown Error, never in a half-filled structure.
 */
#include "xbase/table/table_structure.h"

#include <algorithm>
#include <ctime>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"
#include "xbase/file/file.h"
#include "xbase/file/path_util.h"

namespace xbase {
namespace {

constexpr std::string_view kNullFlagsName = "_NullFlags";

bool knownVersion(std::uint8_t v) {
    switch (v) {
        case 0x02:
        case 0x03:
        case 0x83:
        case 0xF5:
        case 0xFB:
        case 0x30:
        case 0x31:
        case 0x32:
        case 0x43:
        case 0x63:
        case 0x8B:
        case 0xCB:
            return true;
        default:
            return false;
    }
}

// Expects the upper-case letter parseDescriptor makes. The '0' is the type layoutStructure gives
// _NullFlags; a zero byte is not in the view and is refused.
bool knownType(char t) {
    return std::string_view("CNFLDMTIYBGVQW0P").find(t) != std::string_view::npos;
}

// The bytes a field of a fixed-width type needs in the record; 0 for types of any width.
// Binary memo pointers (VFP) are four bytes; FoxPro 2.x and dBASE III pointers are ASCII.
std::size_t fixedWidth(char type, bool binaryMemoPointers) {
    switch (type) {
        case 'T':
        case 'D':
        case 'Y':
        case 'B':
            return 8;
        case 'I':
            return 4;
        case 'M':
        case 'G':
        case 'W':
            return binaryMemoPointers ? 4 : 0;
        default:
            return 0;
    }
}

[[noreturn]] void corrupt(const File& f, const std::string& why) {
    throw Error(err::kTableCorrupted, "Tabelle beschädigt (" + why + "): " + f.path());
}

// Byte 18 holds field flags only in the Visual FoxPro versions; other writers leave whatever
// was in memory there (0x17 has been seen in dBASE III tables), so it is ignored for them.
Field parseDescriptor(const unsigned char* d, bool vfp) {
    Field f;
    const char* name = reinterpret_cast<const char*>(d);
    // A name may fill all 11 bytes without a zero byte, so the search for its end is bounded.
    f.name.assign(name, strnlen(name, 11));
    f.type = static_cast<char>(d[11]);
    if (f.type >= 'a' && f.type <= 'z') f.type = static_cast<char>(f.type - 32);
    f.offset = bytes::le32(d + 12);
    f.length = d[16];
    f.decimals = d[17];
    if (vfp) {
        f.flags = d[18];
        f.autoincNext = static_cast<std::int32_t>(bytes::le32(d + 19));
        f.autoincStep = d[23];
    }
    return f;
}

// Null and varlength bits in header order: a V or Q field first takes its varlength bit,
// then every nullable field its null bit.
int assignNullBits(std::vector<Field>& fields) {
    // A nullable V followed by a nullable C gives V varlength bit 0 and null bit 1, C null bit 2,
    // and returns 3. System fields are passed over, so _NullFlags takes no bit for itself.
    int bit = 0;
    for (Field& f : fields) {
        if (f.system()) continue;
        if (f.type == 'V' || f.type == 'Q') f.varlenBit = bit++;
        if (f.nullable()) f.nullBit = bit++;
    }
    return bit;
}

// The descriptors up to the terminator; returns the terminator's position in rest.
std::size_t readFields(const File& file, const std::string& rest, TableStructure& s) {
    const auto* d = reinterpret_cast<const unsigned char*>(rest.data());
    std::size_t pos = 0;
    // Byte 0 of a record is its deletion mark, so the first field starts at 1.
    std::uint32_t offset = 1;
    while (pos < rest.size() && d[pos] != kDescriptorEnd) {
        // A whole descriptor must be left before parseDescriptor reads from it. The test for a
        // line feed only picks the clearer message; both cases are refused.
        if (pos + kDescriptorSize > rest.size()) {
            if (d[pos] == '\n') corrupt(file, "Feldliste endet mit 0x0A statt 0x0D");
            corrupt(file, "Feldbeschreibung abgeschnitten");
        }
        Field f = parseDescriptor(d + pos, s.isVfp());
        if (!knownType(f.type) || f.length == 0 || f.name.empty())
            corrupt(file, "Feld " + std::to_string(s.fields.size() + 1));
        if (f.length < fixedWidth(f.type, s.binaryMemoPointers()))
            corrupt(file, "Feld " + messageText(f.name) + " vom Typ " + f.type + " hat Länge " +
                              std::to_string(f.length) + " statt " +
                              std::to_string(fixedWidth(f.type, s.binaryMemoPointers())));
        f.offset = offset;  // displacements of non-VFP writers are unreliable
        offset += f.length;
        // Either the type or the name identifies the flags field. The bit is set here because
        // parseDescriptor reads no flags outside the VFP versions.
        if (f.type == '0' || equalsNoCase(f.name, kNullFlagsName)) {
            f.flags |= 0x01;
            s.nullFlagsField = static_cast<int>(s.fields.size());
        }
        s.fields.push_back(std::move(f));
        pos += kDescriptorSize;
    }
    if (pos >= rest.size()) corrupt(file, "Feldliste ohne Abschluss");
    // offset is now 1 plus all field lengths: C(10) and N(5) must come with a stated record length
    // of 16.
    if (offset != s.recordLength) corrupt(file, "Satzlänge passt nicht zu den Feldern");
    return pos;
}

}  // namespace

Date todayDate() {
    const std::time_t now = std::time(nullptr);
    // tm counts years from 1900 and months from 0, hence the two additions below.
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

bool TableStructure::hasMemoFields() const {
    return std::any_of(fields.begin(), fields.end(), [](const Field& f) { return f.isMemo(); });
}

// The pointer leads into fields and is valid only until that vector changes, for instance in
// layoutStructure. The same holds for the pointers from userFields.
const Field* TableStructure::find(std::string_view name) const {
    const int i = indexOf(name);
    return i < 0 ? nullptr : &fields[static_cast<std::size_t>(i)];
}

// Matches the short or the long name in any letter case; the first hit wins, and system fields are
// never found. Returns -1 when there is none.
int TableStructure::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].system() &&
            (equalsNoCase(fields[i].name, name) ||
             (!fields[i].longName.empty() && equalsNoCase(fields[i].longName, name))))
            return static_cast<int>(i);
    return -1;
}

std::vector<const Field*> TableStructure::userFields() const {
    std::vector<const Field*> out;
    for (const Field& f : fields)
        if (!f.system()) out.push_back(&f);
    return out;
}

// A file that is too short or has an unknown version is reported as no table; from there on,
// errors mean a damaged one. The record count is passed on as the header states it.
TableStructure readStructure(File& file) {
    unsigned char h[kHeaderRecordSize];
    if (!readFully(file, 0, h, sizeof h))
        throw Error(err::kNotATable, "Keine Tabelle (zu kurz): " + file.path());
    TableStructure s;
    s.version = h[0];
    if (!knownVersion(s.version))
        throw Error(err::kNotATable, "Keine Tabelle (unbekannte Version): " + file.path());
    // The year byte is read in two ways: 124 and 24 both give 2024. encodeHeaderRecord writes the
    // first form.
    s.lastUpdate = {h[1] >= 100 ? 1900 + h[1] : 2000 + h[1], h[2], h[3]};
    s.recordCount = bytes::le32(h + 4);
    s.headerLength = bytes::le16(h + 8);
    s.recordLength = bytes::le16(h + 10);
    s.flags = h[28];
    s.codePageMark = h[29];
    const std::uint64_t fileSize = file.size();
    // The header needs at least one byte after the fixed part, for the terminator. This also keeps
    // the subtraction below from wrapping and the buffer no larger than the file.
    if (s.headerLength < kHeaderRecordSize + 1 || s.headerLength > fileSize)
        corrupt(file, "Kopflänge");
    std::string rest(s.headerLength - kHeaderRecordSize, '\0');
    if (!readFully(file, kHeaderRecordSize, rest.data(), rest.size())) corrupt(file, "Kopf");
    const std::size_t pos = readFields(file, rest, s);
    if (s.fields.empty()) corrupt(file, "keine Felder");
    // The backlink is read only if the header has room for all of it after the terminator;
    // otherwise it stays empty.
    if (s.isVfp() && pos + 1 + kBacklinkSize <= rest.size()) {
        const char* link = rest.data() + pos + 1;
        s.backlink.assign(link, strnlen(link, kBacklinkSize));
    }
    const int bits = assignNullBits(s.fields);
    // Nine bits need two bytes: a flags field of length 1 holds 8 and is refused.
    if (bits > 0 && (s.nullFlagsField < 0 ||
                     s.fields[static_cast<std::size_t>(s.nullFlagsField)].length * 8 < bits))
        corrupt(file, "_NullFlags fehlt oder ist zu kurz");
    return s;
}

// Can run again on a structure that was laid out before: the old flags field is removed first and
// a new one made only if bits are needed.
void layoutStructure(TableStructure& s) {
    s.fields.erase(std::remove_if(s.fields.begin(), s.fields.end(),
                                  [](const Field& f) { return f.type == '0'; }),
                   s.fields.end());
    s.nullFlagsField = -1;
    const int bits = assignNullBits(s.fields);
    if (bits > 0) {
        Field nf;
        nf.name = std::string(kNullFlagsName);
        nf.type = '0';
        // Rounds up to whole bytes: 1 to 8 bits take one byte, 9 take two.
        nf.length = static_cast<std::uint8_t>((bits + 7) / 8);
        nf.flags = 0x05;
        s.nullFlagsField = static_cast<int>(s.fields.size());
        // Appended last, so the user's fields keep their offsets with or without it.
        s.fields.push_back(nf);
    }
    std::uint32_t offset = 1;
    for (Field& f : s.fields) {
        f.offset = offset;
        offset += f.length;
    }
    s.recordLength = static_cast<std::uint16_t>(offset);
    // Two fields in a table without backlink give 32 + 2 * 32 + 1 = 97.
    s.headerLength =
        static_cast<std::uint16_t>(kHeaderRecordSize + kDescriptorSize * s.fields.size() + 1 +
                                   (s.isVfp() ? kBacklinkSize : 0));
}

std::string encodeHeaderRecord(const TableStructure& s) {
    std::string h(kHeaderRecordSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(h.data());
    p[0] = s.version;
    // Years before 1900 are stored as 0 and those after 2155 as 255, since a plain cast would
    // wrap.
    p[1] = static_cast<unsigned char>(std::clamp(s.lastUpdate.year - 1900, 0, 255));
    p[2] = static_cast<unsigned char>(s.lastUpdate.month);
    p[3] = static_cast<unsigned char>(s.lastUpdate.day);
    bytes::putLe32(p + 4, s.recordCount);
    bytes::putLe16(p + 8, s.headerLength);
    bytes::putLe16(p + 10, s.recordLength);
    p[28] = s.flags;
    p[29] = s.codePageMark;
    return h;
}

std::string encodeStructure(const TableStructure& s) {
    std::string out = encodeHeaderRecord(s);
    for (const Field& f : s.fields) {
        std::string d(kDescriptorSize, '\0');
        auto* p = reinterpret_cast<unsigned char*>(d.data());
        // At most ten bytes are copied, so the eleventh stays zero and ends the name.
        std::copy_n(f.name.data(), std::min<std::size_t>(f.name.size(), 10), d.data());
        p[11] = static_cast<unsigned char>(f.type);
        bytes::putLe32(p + 12, f.offset);
        p[16] = f.length;
        p[17] = f.decimals;
        p[18] = f.flags;
        bytes::putLe32(p + 19, static_cast<std::uint32_t>(f.autoincNext));
        p[23] = f.autoincStep;
        out += d;
    }
    out += static_cast<char>(kDescriptorEnd);
    if (s.isVfp()) {
        std::string link(kBacklinkSize, '\0');
        std::copy_n(s.backlink.data(), std::min(s.backlink.size(), kBacklinkSize), link.data());
        out += link;
    }
    // Pads but never cuts: if headerLength is larger than the descriptors need, zeros fill the
    // gap, so the records still begin where the header says.
    out.resize(std::max<std::size_t>(out.size(), s.headerLength), '\0');
    return out;
}

}  // namespace xbase
