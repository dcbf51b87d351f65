// The classes of buttons, boxes, dates, pages, inputs, filter panels and base forms in the
// registry (form_class.h): one line per class.
#include "runner/forms/art_pict.h"
#include "runner/forms/article_inputs.h"
#include "runner/forms/base_forms.h"
#include "runner/forms/big_checker.h"
#include "runner/forms/code_boxes.h"
#include "runner/forms/command_buttons.h"
#include "runner/forms/date_box.h"
#include "runner/forms/date_picker.h"
#include "runner/forms/filter_panels.h"
#include "runner/forms/flat_boxes.h"
#include "runner/forms/form_class.h"
#include "runner/forms/ident_inputs.h"
#include "runner/forms/month_form.h"
#include "runner/forms/page_frames.h"
#include "runner/forms/pos_menu_form.h"
#include "runner/forms/price_box.h"
#include "runner/forms/size_dialog.h"
#include "runner/forms/win_title.h"
#include "runner/forms/zip_controls.h"
#include "runner/ui/qt_text.h"

namespace portiva {

namespace {

constexpr const char* kButtons = "Portiva Schaltfl\u00e4chen";
constexpr const char* kBoxes = "Portiva Eingaben";
constexpr const char* kFilters = "Portiva Filter";
constexpr const char* kForms = "Portiva Formulare";

template <int N, int K>
QWidget* makeRowButton(const FormArgs& a) {
    return new RowButton(N, K, a.context, a.parent);
}

template <int Key>
QWidget* makeKey(const FormArgs& a) {
    return new FunctionKey(Key, a.context, a.parent);
}

QString textArgument(const FormArgs& a, std::size_t i) {
    return i < a.arguments.size() && a.arguments[i].isCharacter()
               ? toQt(a.arguments[i].text()).trimmed()
               : QString();
}

// ArtPict(article text, picture file): nothing when the picture cannot be shown.
QWidget* makeArtPict(const FormArgs& a) {
    auto* form = new ArtPict(a.context, a.parent, textArgument(a, 0), textArgument(a, 1));
    if (form->hasPicture() || a.arguments.empty()) return form;
    delete form;
    return nullptr;
}

// MonthForm(title, date, min, max, show today, week numbers, start today).
QWidget* makeMonthForm(const FormArgs& a) {
    const auto arg = [&](std::size_t i) {
        return i < a.arguments.size() ? a.arguments[i] : xbase::Value::null();
    };
    const auto flag = [&](std::size_t i, bool otherwise) {
        return arg(i).isLogical() ? arg(i).logical() : otherwise;
    };
    return new MonthForm({textArgument(a, 0), arg(1), dateOfValue(arg(2)), dateOfValue(arg(3)),
                          flag(4, true), flag(5, true), flag(6, false)},
                         {}, a.parent);
}

// GroeBox(title).
QWidget* makeSizeDialog(const FormArgs& a) {
    return new GroeBox(a.context, a.parent, textArgument(a, 0));
}

QWidget* makeCalendar(const FormArgs& a) {
    return new cCalendar(a.parent);
}

constexpr FormClass kWidgetClasses[] = {
    {"cCmdBut", kButtons, &makeWidget<cCmdBut>},
    {"cCmdGrp", kButtons, &makeWidget<cCmdGrp>, true},
    {"cCmdBut81", kButtons, &makeRowButton<8, 1>},
    {"cCmdBut82", kButtons, &makeRowButton<8, 2>},
    {"cCmdBut83", kButtons, &makeRowButton<8, 3>},
    {"cCmdBut84", kButtons, &makeRowButton<8, 4>},
    {"cCmdBut85", kButtons, &makeRowButton<8, 5>},
    {"cCmdBut86", kButtons, &makeRowButton<8, 6>},
    {"cCmdBut87", kButtons, &makeRowButton<8, 7>},
    {"cCmdBut88", kButtons, &makeRowButton<8, 8>},
    {"cCmdBut71", kButtons, &makeRowButton<7, 1>},
    {"cCmdBut72", kButtons, &makeRowButton<7, 2>},
    {"cCmdBut73", kButtons, &makeRowButton<7, 3>},
    {"cCmdBut74", kButtons, &makeRowButton<7, 4>},
    {"cCmdBut75", kButtons, &makeRowButton<7, 5>},
    {"cCmdBut76", kButtons, &makeRowButton<7, 6>},
    {"cCmdBut77", kButtons, &makeRowButton<7, 7>},
    {"cCmdBut61", kButtons, &makeRowButton<6, 1>},
    {"cCmdBut62", kButtons, &makeRowButton<6, 2>},
    {"cCmdBut63", kButtons, &makeRowButton<6, 3>},
    {"cCmdBut64", kButtons, &makeRowButton<6, 4>},
    {"cCmdBut65", kButtons, &makeRowButton<6, 5>},
    {"cCmdBut66", kButtons, &makeRowButton<6, 6>},
    {"cCmdBut51", kButtons, &makeRowButton<5, 1>},
    {"cCmdBut52", kButtons, &makeRowButton<5, 2>},
    {"cCmdBut53", kButtons, &makeRowButton<5, 3>},
    {"cCmdBut54", kButtons, &makeRowButton<5, 4>},
    {"cCmdBut55", kButtons, &makeRowButton<5, 5>},
    {"cCmdBut41", kButtons, &makeRowButton<4, 1>},
    {"cCmdBut42", kButtons, &makeRowButton<4, 2>},
    {"cCmdBut43", kButtons, &makeRowButton<4, 3>},
    {"cCmdBut44", kButtons, &makeRowButton<4, 4>},
    {"BaseKey", kButtons, &makeWidget<BaseKey>},
    {"cKeyEsc", kButtons, &makeKey<0>},
    {"cKeyFx1", kButtons, &makeKey<1>},
    {"cKeyFx2", kButtons, &makeKey<2>},
    {"cKeyFx3", kButtons, &makeKey<3>},
    {"cKeyFx4", kButtons, &makeKey<4>},
    {"cKeyFx5", kButtons, &makeKey<5>},
    {"cKeyFx6", kButtons, &makeKey<6>},
    {"cKeyFx7", kButtons, &makeKey<7>},
    {"cKeyFx8", kButtons, &makeKey<8>},
    {"cKeyFx9", kButtons, &makeKey<9>},
    {"cKeyFx10", kButtons, &makeKey<10>},
    {"cKeyFx11", kButtons, &makeKey<11>},
    {"cKeyFx12", kButtons, &makeKey<12>},
    {"PosMenuBut", kButtons, &makeWidget<PosMenuBut>},
    {"BigChecker", kButtons, &makeWidget<BigChecker>},
    {"Big2Checker", kButtons, &makeWidget<Big2Checker>},

    {"DispBox", kBoxes, &makeWidget<DispBox>},
    {"tbflat", kBoxes, &makeWidget<tbflat>},
    {"tbsflat", kBoxes, &makeWidget<tbsflat>},
    {"dTextBox", kBoxes, &makeWidget<dTextBox>},
    {"cbflat", kBoxes, &makeWidget<cbflat>},
    {"cbsflat", kBoxes, &makeWidget<cbsflat>},
    {"dComboBox", kBoxes, &makeWidget<dComboBox>},
    {"WinTitle", kBoxes, &makeWidget<WinTitle>},
    {"DateBox", kBoxes, &makeWidget<DateBox>},
    {"DatePicker", kBoxes, &makeWidget<DatePicker>},
    {"PriceBox", kBoxes, &makeWidget<PriceBox>},
    {"codecombo", kBoxes, &makeWidget<codecombo>},
    {"bezcombo", kBoxes, &makeWidget<bezcombo>},
    {"ZipControl", kBoxes, &makeWidget<ZipControl>},
    {"UnzControl", kBoxes, &makeWidget<UnzControl>},

    {"cwFil", kFilters, &makeWidget<cwFil>},
    {"cwWar", kFilters, &makeWidget<cwWar>},
    {"cwLie", kFilters, &makeWidget<cwLie>},
    {"cwKol", kFilters, &makeWidget<cwKol>},
    {"cwAus", kFilters, &makeWidget<cwAus>},
    {"cwFilterBox", kFilters, &makeWidget<cwFilterBox>},
    {"cIdInpBox", kBoxes, &makeWidget<cIdInpBox>},
    {"cArtInpBox", kBoxes, &makeWidget<cArtInpBox>},
    {"IdInpGrid", kBoxes, &makeWidget<IdInpGrid>},
    {"ArtInpGrid", kBoxes, &makeWidget<ArtInpGrid>},

    {"PageFrm1", kForms, &makeWidget<PageFrm<1>>, true},
    {"PageFrm2", kForms, &makeWidget<PageFrm<2>>, true},
    {"PageFrm3", kForms, &makeWidget<PageFrm<3>>, true},
    {"PageFrm4", kForms, &makeWidget<PageFrm<4>>, true},
    {"PageFrm5", kForms, &makeWidget<PageFrm<5>>, true},
    {"PageFrm6", kForms, &makeWidget<PageFrm<6>>, true},
    {"PageFrm7", kForms, &makeWidget<PageFrm<7>>, true},
    {"PageFrm8", kForms, &makeWidget<PageFrm<8>>, true},
    {"PageFrm9", kForms, &makeWidget<PageFrm<9>>, true},
    {"modalform", kForms, &makeWidget<modalform>, true},
    {"baseform", kForms, &makeWidget<baseform>, true},
    {"workform", kForms, &makeWidget<workform>, true},
    {"WorkForm2", kForms, &makeWidget<WorkForm2>, true},
    {"PosMenuForm", kForms, &makeWidget<PosMenuForm>},
    {"ArtPict", kForms, &makeArtPict},
    {"MonthForm", kForms, &makeMonthForm},
    {"cCalendar", kForms, &makeCalendar},
    {"GroeBox", kForms, &makeSizeDialog},
    {"cSizeGrid", kForms, &makeWidget<cSizeGrid>},
};

}  // namespace

std::span<const FormClass> widgetClasses() {
    return kWidgetClasses;
}

}  // namespace portiva
