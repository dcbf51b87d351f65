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

constexpr const char* kGroup = "Portiva Tabellen";

constexpr FormClass kGridClasses[] = {
    {"basegrid", kGroup, &makeWidget<basegrid>},
    {"grid01", kGroup, &makeWidget<gridN<1>>},
    {"grid02", kGroup, &makeWidget<gridN<2>>},
    {"grid03", kGroup, &makeWidget<gridN<3>>},
    {"grid04", kGroup, &makeWidget<gridN<4>>},
    {"grid05", kGroup, &makeWidget<gridN<5>>},
    {"grid06", kGroup, &makeWidget<gridN<6>>},
    {"grid07", kGroup, &makeWidget<gridN<7>>},
    {"grid08", kGroup, &makeWidget<gridN<8>>},
    {"grid09", kGroup, &makeWidget<gridN<9>>},
    {"grid10", kGroup, &makeWidget<gridN<10>>},
    {"grid11", kGroup, &makeWidget<gridN<11>>},
    {"grid12", kGroup, &makeWidget<gridN<12>>},
    {"grid13", kGroup, &makeWidget<gridN<13>>},
    {"grid14", kGroup, &makeWidget<gridN<14>>},
    {"grid15", kGroup, &makeWidget<gridN<15>>},
    {"grid16", kGroup, &makeWidget<gridN<16>>},
    {"grid17", kGroup, &makeWidget<gridN<17>>},
    {"grid18", kGroup, &makeWidget<gridN<18>>},
    {"grid19", kGroup, &makeWidget<gridN<19>>},
    {"grid20", kGroup, &makeWidget<gridN<20>>},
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

std::span<const FormClass> gridClasses() {
    return kGridClasses;
}

}  // namespace portiva
