// The template store `TDataServer`: the one open label template of the designer.
//
// It holds the template table (see template_table.h) with its cursor and change log, creates an
// empty template, loads and saves template files, gives element operations to the design surface
// (append, replace, delete, hit test, iterate), keeps the one-step undo, and moves the three
// settings records between the file and the page and printer records: they are in the table only
// for the moment of a save; after a load they are taken out at once.
//
// Elements are read into and written from the process's `tItemDat`. Messages for the user go
// through the message port. A file whose table lacks one of the template columns cannot be worked
// with: an operation that touches such a column fails with the platform's text on the port.
// Single-threaded; owned by the designer's context.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "template_table.h"

namespace plenvo {

class MessagePort;
class tItemDat;
class tPageDat;
class tPrndat;
struct DesignMetrics;

class TDataServer {
  public:
    TDataServer(tItemDat& item, tPageDat& page, tPrndat& printer, const DesignMetrics& metrics,
                MessagePort& messages);

    // Template and file.
    void NewTemplate();
    bool LoadTemplate(const QString& fileName = {});
    bool SaveTemplate(const QString& fileName = {});
    bool IsActive() const { return ClientDataSet.isActive(); }
    QString FileName;
    bool Modified = false;
    // Why the last load failed to read the file (the platform's text), for tools that print it.
    QString ErrorDetail;

    // Elements, through tItemDat.
    bool AppendItem() { return AppendItem(item_); }
    // Appends the given element, as AppendItem does with tItemDat.
    bool AppendItem(const tItemDat& item);
    bool ReplaceItem();
    bool DeleteItem();
    bool ItemAt(int px, int py);
    bool FirstItem();
    bool NextItem();
    // Calls `visit` with every element in drawing order, each read as NextItem reads it (a field
    // a kind does not read keeps the previous element's value), without moving the cursor or
    // touching tItemDat; `visit` answering false stops. False when a column is missing (told).
    bool ForEachItem(const std::function<bool(const tItemDat&)>& visit);
    bool HasChanges() const { return ClientDataSet.hasChanges(); }
    void UndoChanges() { ClientDataSet.revert(); }
    void CommitChanges() { ClientDataSet.commit(); }

    // Column access on the current record. These throw ColumnError for a missing column.
    void SetInt(const QString& column, qint64 value);
    void SetStr(const QString& column, const QString& value);
    qint64 GetInt(const QString& column) const;
    QString GetStr(const QString& column) const;
    bool WriteBlob(const char* bytes, int count);
    int ReadBlob(char* buffer, int count) const;

    // Settings records. The Put operations insert at the cursor; the Take operations remove every
    // record of their kind, reading each in turn into the page or printer record when `read` is
    // set.
    void PutPrinterRecord();
    void PutPageRecord();
    void PutLabelSizeRecord();
    void TakePrinterRecord(bool apply);
    void TakePageRecord(bool read);
    void TakeLabelSizeRecord(bool read);

    TemplateTable ClientDataSet;

  private:
    void writeItem(const tItemDat& d);
    void readItem();
    void readItem(int row, tItemDat& d) const;
    void takeRecords(int kind, void (TDataServer::*readOne)(), bool read);
    void readPrinterRecord();
    void readPageRecord();
    void readLabelSizeRecord();
    void loadFailed(const char* ending);
    void reportColumnError(const ColumnError& e);
    bool saveTable();

    tItemDat& item_;
    tPageDat& page_;
    tPrndat& printer_;
    const DesignMetrics& metrics_;
    MessagePort& messages_;
    bool restart_ = false;
};

}  // namespace plenvo
