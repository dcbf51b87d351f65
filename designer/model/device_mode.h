// The printer device-mode block as templates from Windows carry it.
//
// Templates that store "all printer settings" hold the first 156 bytes of the Windows DEVMODEA
// structure. We read and write the members that a printer here can honour; the rest of the block
// is kept byte for byte, so that a template saved here still opens on Windows. All integers are
// little-endian.
//
//   Off  Size  Member            Meaning
//     0    32  dmDeviceName      printer name, ANSI, NUL-terminated
//    32     2  dmSpecVersion     0x0401
//    36     2  dmSize            156
//    38     2  dmDriverExtra     private bytes after the block (not carried)
//    40     4  dmFields          which members are valid (DM_* bits below)
//    44     2  dmOrientation     1 portrait, 2 landscape
//    46     2  dmPaperSize       DMPAPER_* code; 0 = dmPaperLength × dmPaperWidth
//    48     2  dmPaperLength     tenths of a millimetre
//    50     2  dmPaperWidth      tenths of a millimetre
//    54     2  dmCopies
//    58     2  dmPrintQuality    dpi when positive
//    60     2  dmColor           1 monochrome, 2 colour
//    62     2  dmDuplex          1 simplex, 2 vertical (long edge), 3 horizontal (short edge)
//    64     2  dmYResolution     vertical dpi
//    68     2  dmCollate         0 no, 1 yes
//    70    32  dmFormName        form name, ANSI
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace plenvo {

struct DeviceMode {
    enum Field : std::uint32_t {
        DM_ORIENTATION = 0x1,
        DM_PAPERSIZE = 0x2,
        DM_PAPERLENGTH = 0x4,
        DM_PAPERWIDTH = 0x8,
        DM_COPIES = 0x100,
        DM_PRINTQUALITY = 0x400,
        DM_COLOR = 0x800,
        DM_DUPLEX = 0x1000,
        DM_YRESOLUTION = 0x2000,
        DM_COLLATE = 0x8000,
        DM_FORMNAME = 0x10000,
    };

    QString deviceName;
    std::uint32_t fields = 0;
    std::int16_t orientation = 1;
    std::int16_t paperSize = 0;
    std::int16_t paperLength = 0;  // 0.1 mm
    std::int16_t paperWidth = 0;   // 0.1 mm
    std::int16_t copies = 1;
    std::int16_t printQuality = 0;
    std::int16_t color = 1;
    std::int16_t duplex = 1;
    std::int16_t yResolution = 0;
    std::int16_t collate = 0;
    QString formName;

    bool has(Field f) const { return fields & f; }

    // Reads the members from a block; a block shorter than 156 bytes is read as if zero-filled.
    static DeviceMode fromBlock(const QByteArray& block);
    // Writes the members into `base` (156 bytes, zero-filled when shorter) and returns it.
    QByteArray toBlock(QByteArray base = {}) const;
};

}  // namespace plenvo
