/*
 * Converts between the raw device-mode block and DeviceMode by reading and writing little-endian
 * words at fixed offsets, with names passing through code page 1252. Both directions first cut or
 * pad the block to kDeviceModeSize, which keeps the offsets in range. An offset changed in
 * fromBlock() must change in toBlock() as well.
 */
#include "device_mode.h"

#include "prn_dat.h"
#include "xbase/base/codepage.h"

namespace plenvo {
namespace {

std::int16_t get16(const QByteArray& b, int off) {
    // Without the unsigned casts a byte such as 0xFF could extend its sign: bytes FF 00 would read
    // as -1 instead of 255.
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(b[off]) |
                                     (static_cast<std::uint8_t>(b[off + 1]) << 8));
}
std::uint32_t get32(const QByteArray& b, int off) {
    // The low word goes through uint16_t so that its sign does not spill upwards: 0x00018000 would
    // otherwise read as 0xFFFF8000.
    return static_cast<std::uint16_t>(get16(b, off)) |
           (static_cast<std::uint32_t>(static_cast<std::uint16_t>(get16(b, off + 2))) << 16);
}
void put16(QByteArray& b, int off, std::int16_t v) {
    b[off] = static_cast<char>(v & 0xFF);
    b[off + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(QByteArray& b, int off, std::uint32_t v) {
    put16(b, off, static_cast<std::int16_t>(v & 0xFFFF));
    put16(b, off + 2, static_cast<std::int16_t>(v >> 16));
}

QString getName(const QByteArray& b, int off) {
    const QByteArray raw = b.mid(off, 32);
    const int nul = raw.indexOf('\0');
    // A name that fills its field has no NUL; then all 32 bytes count.
    const std::string utf8 = xbase::cp1252ToUtf8(raw.left(nul < 0 ? 32 : nul).toStdString());
    return QString::fromStdString(utf8);
}
void putName(QByteArray& b, int off, const QString& name) {
    // Cutting at 31 bytes leaves room for the NUL, and zeroing the rest removes what a longer old
    // name left in the block.
    const std::string bytes = xbase::utf8ToCp1252(name.toStdString()).substr(0, 31);
    for (int i = 0; i < 32; ++i) {
        b[off + i] = i < static_cast<int>(bytes.size()) ? bytes[i] : '\0';
    }
}

}  // namespace

DeviceMode DeviceMode::fromBlock(const QByteArray& block) {
    QByteArray b = block.left(kDeviceModeSize);
    b.append(QByteArray(kDeviceModeSize - b.size(), '\0'));
    DeviceMode m;
    m.deviceName = getName(b, 0);
    m.fields = get32(b, 40);
    m.orientation = get16(b, 44);
    m.paperSize = get16(b, 46);
    m.paperLength = get16(b, 48);
    m.paperWidth = get16(b, 50);
    m.copies = get16(b, 54);
    m.printQuality = get16(b, 58);
    m.color = get16(b, 60);
    m.duplex = get16(b, 62);
    m.yResolution = get16(b, 64);
    m.collate = get16(b, 68);
    m.formName = getName(b, 70);
    return m;
}

QByteArray DeviceMode::toBlock(QByteArray base) const {
    QByteArray b = base.left(kDeviceModeSize);
    b.append(QByteArray(kDeviceModeSize - b.size(), '\0'));
    putName(b, 0, deviceName);
    put16(b, 32, 0x0401);
    put16(b, 36, kDeviceModeSize);
    // Bytes after the block were cut off above, so the count of private bytes must be 0.
    put16(b, 38, 0);
    put32(b, 40, fields);
    put16(b, 44, orientation);
    put16(b, 46, paperSize);
    put16(b, 48, paperLength);
    put16(b, 50, paperWidth);
    put16(b, 54, copies);
    put16(b, 58, printQuality);
    put16(b, 60, color);
    put16(b, 62, duplex);
    put16(b, 64, yResolution);
    put16(b, 68, collate);
    putName(b, 70, formName);
    return b;
}

}  // namespace plenvo
