// The printer settings record `tPrndat`: which printer a template prints on, and how.
//
// One instance per designer process. It travels with the template as its printer record, and
// is the bridge to the platform's printer selection: it can capture the current printer and
// apply stored settings to it. The printer service and the message port are borrowed from the
// designer's context. Single-threaded.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace plenvo {

class MessagePort;
class PrinterService;

inline constexpr int kDeviceModeSize = 156;

class tPrndat {
  public:
    tPrndat(PrinterService& printers, MessagePort& messages);

    bool storePrinter = false;     // device, driver and port are part of the template
    bool storeAll = false;         // the complete device-mode block is part of the template
    bool pauseEachPage = false;    // ask before every printed page after the first
    bool noDialog = false;         // print without the print dialog when a printer name is known
    std::uint8_t orientation = 0;  // 0 portrait, 1 landscape
    QString device;
    QString driver;
    QString port;
    QByteArray deviceMode = QByteArray(kDeviceModeSize, '\0');

    // The four flags as the printer record's flag bits, and back.
    int recordFlags() const;
    void setRecordFlags(int flags);

    // Device mode to 156 zero bytes, names empty; flags and orientation stay.
    void clear();
    // Takes the names, block and orientation of the platform's current printer.
    void captureCurrentPrinter();
    // Selects the stored printer (warning when it is not installed) and sets the orientation.
    void apply();
    // Makes an installed printer of that name current, then captures the current printer.
    void selectPrinterByName(const QString& name);

  private:
    bool isInstalled(const QString& name) const;

    PrinterService& printers_;
    MessagePort& messages_;
};

}  // namespace plenvo
