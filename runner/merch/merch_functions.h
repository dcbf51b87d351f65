// The merchandise procedures in the expression engine's registry.
//
// Registers the procedures of this folder under their own names, so that layouts, filters
// and `portiva-eval` call them: EanChkSum("4006381333931"), Bar2of5(123), zahl2word(105).
// Arguments of another type than a procedure takes never raise an error here: they give the
// procedure's failure result (−1 for `EanChkSum`, the empty text for the text procedures,
// 0 for `Back2Num39`, false for `Verify_IBAN` and `SameArtGrp`). `Extract_OpText` fills
// variables passed by reference and is therefore not an expression function; procedures call
// it directly. The context must outlive the registry's use.
#pragma once

#include "xbase/functions/functions.h"

namespace portiva {

class RunnerContext;

void registerMerchFunctions(xbase::FunctionRegistry& registry, RunnerContext& context);

}  // namespace portiva
