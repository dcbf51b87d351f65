// The record source `TDataConnect`: where the designer's records and expression values come from.
//
// The painter, the print run, the preview, the design surface and the element dialogs ask it for
// the first and the next record, for the end of the records, for the value of an expression and
// for an edited expression. It answers by its `SourceMode`: in `smNone` it answers itself, so that
// a template can be designed, previewed and printed once with the expression texts standing in
// for their values; in `smAutomation` it forwards every question to the automation provider
// `ActiveItf` (borrowed, set by the automation object; without one it answers as in `smNone`).
// `smDatabase`, a provider over the merchandise tables, has no connection yet and answers as an
// unconnected database source: `Connect` fails, records are always there, nothing is at an end,
// expressions stand for themselves.
//
// One instance per designer process, held by the designer's context. The mode starts as
// `smNone`; the automation methods switch it to `smAutomation` and nothing switches it back.
// Single-threaded.
#pragma once

#include <QString>
#include <cstdint>

namespace plenvo {

class AutomationProvider;

enum TSourceMode : std::uint8_t { smNone = 0, smAutomation = 1, smDatabase = 2 };

class TDataConnect {
  public:
    TSourceMode SourceMode = smNone;
    AutomationProvider* ActiveItf = nullptr;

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

  private:
    AutomationProvider* provider() const;
};

}  // namespace plenvo
