// Lets the record source edit an expression field on a double-click.
//
// `attachExpressionEditing` installs a small event filter on a line edit (owned by the edit):
// a double-click passes the edit's text to `EditExpr` of the record source and puts the answer
// back (unchanged without an automation client). Used by the expression and barcode dialogs.
// The record source is borrowed and must outlive the edit. GUI thread only.
#pragma once

class QLineEdit;

namespace plenvo {

class TDataConnect;

void attachExpressionEditing(QLineEdit& edit, TDataConnect& source);

}  // namespace plenvo
