// The grid classes of the registry (form_class.h): one line per class.
#include "runner/forms/basegrid.h"
#include "runner/forms/brow_sum_box.h"
#include "runner/forms/brow_title.h"
#include "runner/forms/cdatasheet.h"
#include "runner/forms/form_class.h"
#include "runner/forms/grid_popup.h"
#include "runner/forms/ingrid.h"
#include "runner/forms/navigator.h"

namespace portiva {

namespace {

// Shared by the entries of the table below, so that they fall into one group.
constexpr const char* kGroup = "Portiva Tabellen";

// Each line ties the name used in form files to the function that builds the widget, so a new grid
// class needs its header above and a line here. Lookup ignores letter case, so names must differ
// in more than that. BrowTitle and cDataSheet set a fourth member that the other lines leave at
// its default.
constexpr FormClass kGridClasses[] = {
    {"basegrid", kGroup, &makeWidget<basegrid>},
    {"grid01", kGroup, &makeWidget<grid01>},
    {"grid02", kGroup, &makeWidget<grid02>},
    {"grid03", kGroup, &makeWidget<grid03>},
    {"grid04", kGroup, &makeWidget<grid04>},
    {"grid05", kGroup, &makeWidget<grid05>},
    {"grid06", kGroup, &makeWidget<grid06>},
    {"grid07", kGroup, &makeWidget<grid07>},
    {"grid08", kGroup, &makeWidget<grid08>},
    {"grid09", kGroup, &makeWidget<grid09>},
    {"grid10", kGroup, &makeWidget<grid10>},
    {"grid11", kGroup, &makeWidget<grid11>},
    {"grid12", kGroup, &makeWidget<grid12>},
    {"grid13", kGroup, &makeWidget<grid13>},
    {"grid14", kGroup, &makeWidget<grid14>},
    {"grid15", kGroup, &makeWidget<grid15>},
    {"grid16", kGroup, &makeWidget<grid16>},
    {"grid17", kGroup, &makeWidget<grid17>},
    {"grid18", kGroup, &makeWidget<grid18>},
    {"grid19", kGroup, &makeWidget<grid19>},
    {"grid20", kGroup, &makeWidget<grid20>},
    {"ingrid", kGroup, &makeWidget<ingrid>},
    {"BrowTitle", kGroup, &makeWidget<BrowTitle>, true},
    {"cBrwHead", kGroup, &makeWidget<cBrwHead>},
    {"cHeadLin", kGroup, &makeWidget<cHeadLin>},
    {"BrowSumBox", kGroup, &makeWidget<BrowSumBox>},
    {"GridPopup", kGroup, &makeWidget<GridPopup>},
    {"_Navigator", kGroup, &makeWidget<_Navigator>},
    {"_cmdtop", kGroup, &makeWidget<_cmdtop>},
    {"_cmdprevious", kGroup, &makeWidget<_cmdprevious>},
    {"_cmdnext", kGroup, &makeWidget<_cmdnext>},
    {"_cmdbottom", kGroup, &makeWidget<_cmdbottom>},
    {"cDataSheet", kGroup, &makeWidget<cDataSheet>, true},
};

}  // namespace

// Returns a view, not a copy. The table has static storage, so the span and the name pointers in
// it stay valid for the whole run, and its length follows the array when lines are added.
std::span<const FormClass> gridClasses() {
    return kGridClasses;
}

}  // namespace portiva
