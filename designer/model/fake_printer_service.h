// A printer service without printers behind it, for tests and for tools that print nothing.
//
// It holds a list of printer names, the index of the current one, its device-mode block (which
// it gives out only after a first request, as the platform does) and the orientation, and keeps a
// log of every selection.
#pragma once

#include <QVector>

#include "printer_service.h"

namespace plenvo {

class FakePrinterService : public PrinterService {
  public:
    explicit FakePrinterService(QStringList names = {"Testdrucker"}) : names_(std::move(names)) {
        current_ = names_.isEmpty() ? -1 : 0;
    }

    QStringList printers() const override { return names_; }
    int currentIndex() const override { return current_; }
    void selectIndex(int index) override {
        current_ = index;
        blockReady = true;
        device_ = {};
    }
    PrinterNames currentNames() const override {
        if (current_ < 0) return {};
        return device_.device.isEmpty() ? PrinterNames{names_[current_], "fake", "FILE:"} : device_;
    }
    std::optional<QByteArray> currentDeviceMode() const override {
        if (!blockReady || current_ < 0) return std::nullopt;
        return deviceMode.isEmpty() ? QByteArray(156, char(current_ + 1)) : deviceMode;
    }
    void select(const PrinterNames& names, const std::optional<QByteArray>& block) override {
        selections.push_back({names, block});
        const int i = names_.indexOf(names.device);
        if (i >= 0) current_ = i;
        device_ = names;
        if (block) deviceMode = *block;
    }
    int orientation() const override { return orientation_; }
    void setOrientation(int o) override { orientation_ = o; }
    QSizeF paperInch() const override { return paper; }

    struct Selection {
        PrinterNames names;
        std::optional<QByteArray> deviceMode;
    };
    QVector<Selection> selections;
    QByteArray deviceMode;    // what currentDeviceMode gives once ready; empty: a filler block
    bool blockReady = false;  // the platform creates the block on the first selection by index
    QSizeF paper;             // the current paper in inches; empty: not known

  private:
    QStringList names_;
    int current_ = -1;
    PrinterNames device_;
    int orientation_ = 0;
};

}  // namespace plenvo
