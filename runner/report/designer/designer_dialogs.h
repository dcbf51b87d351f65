// The dialogs of the layout designer window, in one include.
#pragma once

#include "runner/report/designer/band_dialog.h"
#include "runner/report/designer/expression_builder.h"
#include "runner/report/designer/group_dialog.h"
#include "runner/report/designer/object_dialog.h"
#include "runner/report/designer/page_setup_dialog.h"
#include "runner/report/designer/variable_dialog.h"
