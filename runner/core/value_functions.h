// The procedure library's value functions in the expression engine's registry.
//
// Registers the settings-file operations, the date and time functions and the checksums and
// number encodings under their own names, so that filters, layouts and `portiva-eval` call
// them: Num2Str(-1.5, 6, 1), Get_IniVal("GENERAL", "STATION", "X"), DateString(DATE(), "YYDDD").
// Functions that need the runner (settings file, date format, UI port) borrow the context,
// which must outlive the registry's use. Arguments of the wrong type give Error 9.
// `Get_Multi_Ini` fills variables passed by reference and is therefore not an expression
// function; procedures call `IniAccess::Get_Multi_Ini`.
#pragma once

#include "xbase/functions/functions.h"

namespace portiva {

class RunnerContext;

void registerValueFunctions(xbase::FunctionRegistry& registry, RunnerContext& context);

}  // namespace portiva
