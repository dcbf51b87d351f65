// The record source `TDataConnect`: where the designer's records and expression values come from.
//
// The painter, the print run, the preview, the design surface and the element dialogs ask it for
// the first and the next record, for the end of the records, for the value of an expression and
// for an edited expression. It holds one source and passes every question to it: the expression
// texts themselves (`ExpressionTexts`, at first and whenever nothing else is chosen), the
// database source over the stock table of a data directory (`SelectDatabase`, owned), or a
// source its user lends it (`Use`): the automation object, whose host answers through its
// events, or the command-line tools' file of records.
//
// `SourceMode` tells which kind of source was chosen: `smNone` at first, `smDatabase` after
// `SelectDatabase` (the designer's data-directory option), `smAutomation` after `Use` (the
// automation methods, the tools); nothing switches back to `smNone`. A lent source that goes away
// is given back with `Release`; the mode stays and the expression texts answer again.
//
// One instance per designer process, held by the designer's context. Single-threaded.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "database_source.h"
#include "expression_texts.h"

namespace plenvo {

enum TSourceMode : std::uint8_t { smNone = 0, smAutomation = 1, smDatabase = 2 };

class TDataConnect {
  public:
    TSourceMode SourceMode() const { return mode_; }
    // The source that answers now.
    RecordSource& Source() { return *source_; }
    // True while the expression texts answer (no source chosen, or a lent one given back): a
    // print run then prints one sheet.
    bool TextsOnly() const { return source_ == &texts_; }

    // The database source over the stock table of `dataDir`; the table is opened on first use.
    void SelectDatabase(const QString& dataDir);
    // Borrows `source` (it outlives its use here or is given back with Release).
    void Use(RecordSource& source, TSourceMode mode = smAutomation);
    // `source` goes away: if it answers now, the expression texts answer from now on.
    void Release(const RecordSource& source);

    // Prepares the source before a preview: the database source opens its table afresh.
    bool Connect();
    // Positions on the first record; may be called again and starts again at the first.
    bool GetFirst() { return source_->GetFirst(); }
    bool GetNext() { return source_->GetNext(); }
    // Asked before every sheet of a print run: true when the records have ended.
    bool GetEof() { return source_->GetEof(); }
    // The value of an expression (the text of an expression or barcode element) for the current
    // record.
    QString GetExpr(const QString& expression) { return source_->GetExpr(expression); }
    // The expression as the source's user edited it (only an automation host edits).
    QString EditExpr(const QString& expression) { return source_->EditExpr(expression); }

  private:
    ExpressionTexts texts_;
    std::unique_ptr<DatabaseSource> database_;
    RecordSource* source_ = &texts_;
    TSourceMode mode_ = smNone;
};

}  // namespace plenvo
