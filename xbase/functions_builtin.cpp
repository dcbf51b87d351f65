#include "xbase/functions.h"

namespace xbase {

void registerBuiltins(FunctionRegistry& /*registry*/) {}

}  // namespace xbase
