/*
 * Builds the store last, from the records and metrics, so these must stay declared before it.
 */
#include "designer_context.h"

namespace plenvo {

DesignerContext::DesignerContext(MessagePort& messages, PrinterService& printers)
    : messages_(messages),
      printers_(printers),
      printer_(printers, messages),
      store_(std::make_unique<TDataServer>(item_, page_, printer_, metrics_, messages)) {}

}  // namespace plenvo
