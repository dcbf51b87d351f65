// The platform's printer service, as far as the designer needs it.
//
// Exactly the operations the printer settings record uses: the list of installed printers, the
// current printer's names and settings block, selecting a printer with or without a block or by
// its index in the list, and the paper orientation. The program uses the Qt implementation
// (designer/output, over QPrinterInfo and one QPrinter); tests use `FakePrinterService`.
// The service is owned by the program's start-up and borrowed by everything else.
#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace plenvo {

struct PrinterNames {
    QString device;
    QString driver;
    QString port;
};

class PrinterService {
  public:
    virtual ~PrinterService() = default;

    // Names of the installed printers; a device on a port may also appear as "<device> an <port>".
    virtual QStringList printers() const = 0;
    // Index of the current printer in `printers()`, -1 when there is none.
    virtual int currentIndex() const = 0;
    virtual void selectIndex(int index) = 0;

    virtual PrinterNames currentNames() const = 0;
    // The current printer's device-mode block (156 bytes or more), if the platform has one yet.
    virtual std::optional<QByteArray> currentDeviceMode() const = 0;

    // Makes the named printer current, with its settings from `deviceMode` when given.
    virtual void select(const PrinterNames& names, const std::optional<QByteArray>& deviceMode) = 0;

    // Paper orientation of the current printer: 0 portrait, 1 landscape.
    virtual int orientation() const = 0;
    virtual void setOrientation(int orientation) = 0;

    // The current printer's paper in inches as oriented; empty when not known. Also without an
    // installed printer this is the paper last chosen.
    virtual QSizeF paperInch() const { return {}; }
};

}  // namespace plenvo
