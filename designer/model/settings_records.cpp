// The store's settings records: label size, page layout and printer, put into the table for a
// save and taken out of it after a load.
#include <algorithm>

#include "data_server.h"
#include "page_dat.h"
#include "prn_dat.h"

namespace plenvo {
namespace {

// Labels across or down as a sheet can hold them: 1 to 32. A damaged file with 0 would give a
// sheet without positions, which a print run would ask for records without end.
std::uint8_t labelsInLine(qint64 stored) {
    return static_cast<std::uint8_t>(std::clamp<qint64>(stored, 1, 32));
}

}  // namespace

void TDataServer::PutPrinterRecord() {
    ClientDataSet.insert();
    SetInt(col::action, acPrinter);
    SetInt(col::flags, printer_.recordFlags());
    SetInt(col::orient, printer_.orientation);
    if (printer_.storePrinter) {
        SetStr(col::text, printer_.device);
        SetStr(col::fname, printer_.driver + QLatin1Char(',') + printer_.port);
    }
    if (printer_.storeAll) {
        // Written directly, so that a table without the blob column fails the save.
        ClientDataSet.setValue(col::blob, CellValue(printer_.deviceMode.left(kDeviceModeSize)));
    }
}

void TDataServer::PutPageRecord() {
    ClientDataSet.insert();
    SetInt(col::action, acPageLayout);
    SetInt(col::sizex, page_.hgap);
    SetInt(col::sizey, page_.vgap);
    SetInt(col::posx, page_.lmargin);
    SetInt(col::posy, page_.tmargin);
    SetInt(col::fwidth, page_.across);
    SetInt(col::fsize, page_.down);
    SetInt(col::flags, page_.flags);
}

void TDataServer::PutLabelSizeRecord() {
    ClientDataSet.insert();
    SetInt(col::action, acLabelSize);
    SetInt(col::sizex, page_.width);
    SetInt(col::sizey, page_.height);
}

void TDataServer::takeRecords(int kind, void (TDataServer::*readOne)(), bool read) {
    ClientDataSet.first();
    while (ClientDataSet.locate(col::action, kind)) {
        if (read) (this->*readOne)();
        ClientDataSet.remove();
    }
}

void TDataServer::readPrinterRecord() {
    printer_.setRecordFlags(static_cast<int>(GetInt(col::flags)));
    if (printer_.storePrinter) {
        printer_.device = GetStr(col::text);
        const QString names = GetStr(col::fname);
        const int comma = names.indexOf(QLatin1Char(','));
        printer_.driver = comma < 0 ? names : names.left(comma);
        printer_.port = comma < 0 ? QString() : names.mid(comma + 1, 64);
    }
    if (printer_.storeAll) ReadBlob(printer_.deviceMode.data(), kDeviceModeSize);
    printer_.orientation = static_cast<std::uint8_t>(GetInt(col::orient));
    printer_.apply();
}

void TDataServer::readPageRecord() {
    page_.hgap = static_cast<std::int32_t>(GetInt(col::sizex));
    page_.vgap = static_cast<std::int32_t>(GetInt(col::sizey));
    page_.lmargin = static_cast<std::int32_t>(GetInt(col::posx));
    page_.tmargin = static_cast<std::int32_t>(GetInt(col::posy));
    page_.across = labelsInLine(GetInt(col::fwidth));
    page_.down = labelsInLine(GetInt(col::fsize));
    page_.flags = static_cast<std::int32_t>(GetInt(col::flags));
}

void TDataServer::readLabelSizeRecord() {
    page_.width = static_cast<std::int32_t>(GetInt(col::sizex));
    page_.height = static_cast<std::int32_t>(GetInt(col::sizey));
}

void TDataServer::TakePrinterRecord(bool apply) {
    if (apply) printer_.clear();
    takeRecords(acPrinter, &TDataServer::readPrinterRecord, apply);
}

void TDataServer::TakePageRecord(bool read) {
    if (read) {
        page_.hgap = page_.vgap = page_.lmargin = page_.tmargin = 0;
        page_.across = page_.down = 1;
    }
    takeRecords(acPageLayout, &TDataServer::readPageRecord, read);
}

void TDataServer::TakeLabelSizeRecord(bool read) {
    if (read) page_.width = page_.height = 0;
    takeRecords(acLabelSize, &TDataServer::readLabelSizeRecord, read);
}

}  // namespace plenvo
