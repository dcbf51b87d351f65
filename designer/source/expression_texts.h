// The source of a designer without records: every expression stands for itself, so that a
// template can be designed, previewed and printed once with its expression texts; first and next
// always find a record and the records never end (the print run limits itself to one sheet).
// Stateless.
#pragma once

#include "record_source.h"

namespace plenvo {

class ExpressionTexts : public RecordSource {
  public:
    bool GetFirst() override { return true; }
    bool GetNext() override { return true; }
    bool GetEof() override { return false; }
    QString GetExpr(const QString& expression) override { return expression; }
};

}  // namespace plenvo
