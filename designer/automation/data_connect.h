// The record source `TDataConnect`: where the designer's records and expression values come from.
//
// The painter, the print run, the preview, the design surface and the element dialogs ask it for
// the first and the next record, for the end of the records, for the value of an expression and
// for an edited expression. It answers by its `SourceMode`: in `smNone` it answers itself, so that
// a template can be designed, previewed and printed once with the expression texts standing in
// for their values; in `smAutomation` it forwards every question to the automation provider
// `ActiveItf` (borrowed, set by the automation object; without one it answers as in `smNone`).
// In `smDatabase` it reads the stock table "prolag" of the data directory `DataDir` (or the table
// `DataDir` names when it is a ".dbf" file; either way the template's data) read-only
// through the table engine (`DbfRecords`): `Connect` opens it afresh and answers whether it is
// open, the other questions open it on first use; records come in record order, the end test
// answers true after the last, expressions are evaluated against the current record and stand
// for themselves when they fail. While the table cannot be opened the database source has no
// records (first and next false, at its end), so a print run prints nothing rather than sheets
// of expression texts, and expressions stand for themselves.
//
// One instance per designer process, held by the designer's context; it owns the database
// provider. The mode starts as `smNone`; `SelectDatabase` (the designer's data-directory option)
// switches it to `smDatabase`; the automation methods switch it to `smAutomation` and nothing
// switches it back.
// Single-threaded.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "automation_provider.h"

namespace plenvo {

enum TSourceMode : std::uint8_t { smNone = 0, smAutomation = 1, smDatabase = 2 };

class TDataConnect {
  public:
    TSourceMode SourceMode = smNone;
    AutomationProvider* ActiveItf = nullptr;
    // The data directory of the database source.
    QString DataDir;

    // The database source over the stock table of `dataDir`; the table is opened on first use.
    void SelectDatabase(const QString& dataDir);

    // Prepares the source before a preview.
    bool Connect();
    // Positions on the first record; may be called again and starts again at the first.
    bool GetFirst();
    bool GetNext();
    // Asked before every sheet of a print run: true when the records have ended.
    bool GetEof();
    // The value of an expression (the text of an expression or barcode element) for the current
    // record.
    QString GetExpr(const QString& expression);
    // The expression as the client edited it.
    QString EditExpr(const QString& expression);

    // The file name of the stock table in the data directory.
    static QString stockTableName() { return QStringLiteral("prolag.dbf"); }
    // The table of a data directory: the file itself when it names a ".dbf" file, otherwise the
    // stock table in it.
    static QString tablePath(const QString& dataDir);

  private:
    AutomationProvider* provider();
    bool openDatabase();

    std::unique_ptr<AutomationProvider> database_;
    bool databaseTried_ = false;
};

}  // namespace plenvo
