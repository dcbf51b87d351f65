/*
 * Keeps the template table in step with the element, page and printer records and with the
 * template file. Loading reads and opens the table, moves the settings rows out into the page and
 * printer records and commits, so that undo starts from the bare elements. Saving inserts those
 * rows, writes the file and takes them out again whether or not the write worked. Element
 * operations share the table's cursor: ItemAt and NextItem make a row current and fill item_, and
 * DeleteItem and ReplaceItem then act on that row. A ColumnError becomes a message in the element
 * and file operations, while the plain column setters and getters let it through.
 */
#include "data_server.h"

#include <QFileInfo>
#include <cstring>

#include "design_metrics.h"
#include "item_dat.h"
#include "message_port.h"
#include "page_dat.h"
#include "prn_dat.h"
#include "template_file.h"
#include "units.h"

namespace plenvo {
namespace {

// A cell read as an integer (0 unless it holds one) and as a text (empty unless it holds one).
qint64 intOf(const Cell& c) {
    // Null and the held type are checked first because std::get throws when the cell holds another
    // type.
    return c && std::holds_alternative<qint64>(*c) ? std::get<qint64>(*c) : 0;
}
QString textOf(const Cell& c) {
    return c && std::holds_alternative<QString>(*c) ? std::get<QString>(*c) : QString();
}

}  // namespace

TDataServer::TDataServer(tItemDat& item, tPageDat& page, tPrndat& printer,
                         const DesignMetrics& metrics, MessagePort& messages)
    : item_(item), page_(page), printer_(printer), metrics_(metrics), messages_(messages) {}

void TDataServer::NewTemplate() {
    ClientDataSet.setColumns(templateColumns());
    ClientDataSet.open();
    Modified = false;
}

void TDataServer::reportColumnError(const ColumnError& e) {
    messages_.error(e.text());
}

void TDataServer::loadFailed(const char* ending) {
    // Closing makes IsActive false after a failed load. FileName keeps the failing path, so a load
    // without a name tries the same file again.
    ClientDataSet.close();
    messages_.error(QStringLiteral("Datei ") + FileName + QString::fromUtf8(ending));
}

bool TDataServer::LoadTemplate(const QString& fileName) {
    // The path is made absolute at once, so a later change of the working directory does not
    // redirect a save without a name.
    if (!fileName.isEmpty()) FileName = QFileInfo(fileName).absoluteFilePath();
    if (FileName.isEmpty()) return false;
    ClientDataSet.close();
    if (!readTemplateFile(FileName, ClientDataSet, &ErrorDetail)) {
        loadFailed(" kann nicht geladen werden.");
        return false;
    }
    // A file can be read and still not open, for example a packet without field definitions.
    if (!ClientDataSet.open()) {
        loadFailed(" kann nicht aktiviert werden.");
        return false;
    }
    try {
        TakePrinterRecord(true);
        TakePageRecord(true);
        TakeLabelSizeRecord(true);
    } catch (const ColumnError& e) {
        // This path reports the column's own text instead of going through loadFailed, so the user
        // gets one message.
        ClientDataSet.close();
        reportColumnError(e);
        return false;
    }
    // This check has to follow the Take calls, which fill page_ from the settings rows. A size row
    // with sizex 0 and sizey 100 ends here.
    if (page_.width == 0 || page_.height == 0) {
        loadFailed(" hat keine Label-Daten.");
        return false;
    }
    // Without this commit the removed settings rows would count as a change, and undo would bring
    // them back among the elements.
    CommitChanges();
    Modified = false;
    return true;
}

bool TDataServer::SaveTemplate(const QString& fileName) {
    if (!fileName.isEmpty()) FileName = QFileInfo(fileName).absoluteFilePath();
    if (FileName.isEmpty()) return false;
    bool saved = false;
    try {
        // The Put calls insert at the cursor, each ahead of the row put before. Printer, page,
        // size therefore stand in the file as size, page, printer, in front of the elements.
        ClientDataSet.first();
        PutPrinterRecord();
        PutPageRecord();
        PutLabelSizeRecord();
        CommitChanges();
        saved = saveTable();
    } catch (const ColumnError& e) {
        reportColumnError(e);
    }
    // Runs after a failed save too, so that the table holds just elements again. With false the
    // rows are dropped without being read back into the page and printer records.
    try {
        TakePrinterRecord(false);
        TakePageRecord(false);
        TakeLabelSizeRecord(false);
    } catch (const ColumnError&) {
        // Already reported: a table without the `action` column holds no settings records.
    }
    // Undo cannot reach back past a save, even one that failed, whereas Modified is cleared only
    // once the file is written.
    CommitChanges();
    if (saved) Modified = false;
    return saved;
}

bool TDataServer::saveTable() {
    QString error;
    if (writeTemplateFile(FileName, ClientDataSet, &error)) return true;
    messages_.error(error);
    return false;
}

// ---- elements ----

void TDataServer::writeItem(const tItemDat& d) {
    SetInt(col::action, d.action);
    SetInt(col::posx, d.posx);
    SetInt(col::posy, d.posy);
    SetInt(col::sizex, d.sizex);
    SetInt(col::sizey, d.sizey);
    SetInt(col::len, d.len);
    SetInt(col::orient, d.orient);
    if (d.action == acStaticText || d.action == acExpression) {
        // The item record is reused for different kinds, so a static text may still carry flags
        // from an expression; 0 is stored instead.
        SetInt(col::flags, d.action == acExpression ? d.flags : 0);
        SetInt(col::subcmd, 0);
        SetStr(col::text, d.text);
        SetStr(col::fname, d.fname);
        SetInt(col::fsize, d.fsize);
        // 0xFF000008 is 4278190088, too large for the column, and is stored as -16777208. The
        // unsigned cast in readItem turns it back.
        SetInt(col::fcolor, static_cast<std::int32_t>(d.fcolor));  // a signed i4 column
        SetInt(col::fstyle, d.fstyle);
        SetInt(col::fchset, d.fchset);
        SetInt(col::fwidth, d.fwidth);
    } else if (d.action == acBarcode) {
        SetInt(col::flags, d.flags);
        SetInt(col::subcmd, d.subcmd);
        SetStr(col::text, d.text);
        SetInt(col::fcolor, static_cast<std::int32_t>(d.fcolor));  // a signed i4 column
        SetInt(col::fsize, d.fsize);
        SetInt(col::fwidth, d.fwidth);
    }
}

void TDataServer::readItem() {
    readItem(ClientDataSet.cursor(), item_);
}

void TDataServer::readItem(int row, tItemDat& d) const {
    auto GetInt = [&](const QString& column) { return intOf(ClientDataSet.valueAt(row, column)); };
    auto GetStr = [&](const QString& column) { return textOf(ClientDataSet.valueAt(row, column)); };
    d.action = static_cast<std::uint8_t>(GetInt(col::action));
    d.posx = static_cast<std::int32_t>(GetInt(col::posx));
    d.posy = static_cast<std::int32_t>(GetInt(col::posy));
    d.sizex = static_cast<std::int32_t>(GetInt(col::sizex));
    d.sizey = static_cast<std::int32_t>(GetInt(col::sizey));
    d.orient = static_cast<std::uint8_t>(GetInt(col::orient));
    d.len = static_cast<std::int16_t>(GetInt(col::len));
    d.flags = static_cast<std::int32_t>(GetInt(col::flags));
    const bool isText = d.action == acStaticText || d.action == acExpression;
    // Fields that a kind does not carry are left as they were in d, so a caller that needs
    // defaults must reset d first.
    if (!isText && d.action != acBarcode) return;
    if (d.action == acBarcode) d.subcmd = static_cast<std::int16_t>(GetInt(col::subcmd));
    d.text = GetStr(col::text);
    d.fsize = static_cast<std::int32_t>(GetInt(col::fsize));
    d.fwidth = static_cast<std::int16_t>(GetInt(col::fwidth));
    d.fcolor = static_cast<std::uint32_t>(GetInt(col::fcolor));
    if (!isText) return;
    d.fname = GetStr(col::fname);
    d.fstyle = static_cast<std::uint8_t>(GetInt(col::fstyle));
    d.fchset = static_cast<std::uint8_t>(GetInt(col::fchset));
}

bool TDataServer::AppendItem(const tItemDat& item) {
    try {
        ClientDataSet.append();
        writeItem(item);
        return true;
    } catch (const ColumnError& e) {
        reportColumnError(e);
        return false;
    }
}

bool TDataServer::DeleteItem() {
    try {
        ClientDataSet.remove();
        return true;
    } catch (const ColumnError& e) {
        reportColumnError(e);
        return false;
    }
}

bool TDataServer::ReplaceItem() {
    // Needs the cursor on the edited row and the new values in item_. The element moves to the end
    // of the drawing order, and nothing is appended if the removal fails.
    return DeleteItem() && AppendItem();
}

bool TDataServer::ItemAt(int px, int py) {
    if (!IsActive() || ClientDataSet.recordCount() == 0) return false;
    // Converts designer pixels to label units: at 10000 units per inch, 100 dpi and zoom 2, pixel
    // 21 becomes 21 * 10000 / 200 = 1050.
    const auto x = static_cast<std::int32_t>(
        roundHalfEven(px * kUnitsPerInch / (metrics_.DesignDpiX * metrics_.DesignZoom)));
    const auto y = static_cast<std::int32_t>(
        roundHalfEven(py * kUnitsPerInch / (metrics_.DesignDpiY * metrics_.DesignZoom)));
    try {
        for (ClientDataSet.first(); !ClientDataSet.eof(); ClientDataSet.next()) {
            if (GetInt(col::action) >= kFirstSettingsKind) continue;
            // A local probe with just the fields for the box leaves item_ untouched by rows that
            // are not hit.
            tItemDat probe;
            probe.posx = static_cast<std::int32_t>(GetInt(col::posx));
            probe.posy = static_cast<std::int32_t>(GetInt(col::posy));
            probe.sizex = static_cast<std::int32_t>(GetInt(col::sizex));
            probe.sizey = static_cast<std::int32_t>(GetInt(col::sizey));
            probe.orient = static_cast<std::uint8_t>(GetInt(col::orient));
            if (probe.box().contains(x, y)) {
                // The cursor stays on the hit row for a following DeleteItem or ReplaceItem. Where
                // boxes overlap, the first in table order is found.
                readItem();
                return true;
            }
        }
    } catch (const ColumnError& e) {
        reportColumnError(e);
    }
    return false;
}

bool TDataServer::FirstItem() {
    // Moves nothing yet: the next NextItem sees the flag and goes to the first row.
    restart_ = true;
    return IsActive() && ClientDataSet.recordCount() > 0;
}

bool TDataServer::NextItem() {
    if (!IsActive()) return false;
    if (restart_) {
        ClientDataSet.first();
    } else if (!ClientDataSet.eof()) {
        ClientDataSet.next();
    }
    if (ClientDataSet.eof()) return false;
    try {
        readItem();
    } catch (const ColumnError& e) {
        reportColumnError(e);
        return false;
    }
    // Cleared only after a successful read, so a first row that could not be read is tried again
    // by the next call.
    restart_ = false;
    return true;
}

bool TDataServer::ForEachItem(const std::function<bool(const tItemDat&)>& visit) {
    if (!IsActive()) return true;
    // One record serves all rows, which is why fields a kind does not read keep the previous
    // element's value.
    tItemDat d;
    try {
        for (int row = 0; row < ClientDataSet.recordCount(); ++row) {
            readItem(row, d);
            if (!visit(d)) break;
        }
    } catch (const ColumnError& e) {
        reportColumnError(e);
        return false;
    }
    return true;
}

// ---- column access ----

void TDataServer::SetInt(const QString& column, qint64 value) {
    ClientDataSet.setValue(column, CellValue(value));
}

void TDataServer::SetStr(const QString& column, const QString& value) {
    ClientDataSet.setValue(column, CellValue(value));
}

qint64 TDataServer::GetInt(const QString& column) const {
    return intOf(ClientDataSet.value(column));
}

QString TDataServer::GetStr(const QString& column) const {
    return textOf(ClientDataSet.value(column));
}

bool TDataServer::WriteBlob(const char* bytes, int count) {
    if (count <= 0) return false;
    try {
        ClientDataSet.setValue(col::blob, CellValue(QByteArray(bytes, count)));
        return true;
    } catch (const ColumnError&) {
        return false;  // the caller learns of the failure from the result
    }
}

int TDataServer::ReadBlob(char* buffer, int count) const {
    if (count <= 0) return 0;
    QByteArray blob;
    try {
        const Cell c = ClientDataSet.value(col::blob);
        if (c && std::holds_alternative<QByteArray>(*c)) blob = std::get<QByteArray>(*c);
    } catch (const ColumnError&) {
        return 0;  // as for an empty blob: nothing read
    }
    const int n = qMin(count, static_cast<int>(blob.size()));
    std::memcpy(buffer, blob.constData(), static_cast<std::size_t>(n));
    // The result is the blob's full size if it filled the buffer, otherwise 0, although the bytes
    // present were copied. A blob of 100 bytes gives 100 for a count of 50 and 0 for a count of
    // 156.
    return blob.size() >= count ? static_cast<int>(blob.size()) : 0;
}

}  // namespace plenvo
