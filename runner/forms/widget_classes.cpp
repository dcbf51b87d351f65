// The classes of buttons, boxes, dates, pages, inputs, filter panels and base forms in the
// registry (form_class.h): one line per class.
#include "runner/forms/art_pict.h"
#include "runner/forms/article_inputs.h"
#include "runner/forms/base_forms.h"
#include "runner/forms/big_checker.h"
#include "runner/forms/code_boxes.h"
#include "runner/forms/command_buttons.h"
#include "runner/forms/control_wrappers.h"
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

// These group names fill the second field of the rows in kWidgetClasses. Rows meant for the same
// group must use the same constant, so that a changed caption changes for all of them at once. The
// umlaut is written as an escape, which keeps the source line plain ASCII.
constexpr const char* kButtons = "Portiva Schaltfl\u00e4chen";
constexpr const char* kBoxes = "Portiva Eingaben";
constexpr const char* kFilters = "Portiva Filter";
constexpr const char* kForms = "Portiva Formulare";
constexpr const char* kSystem = "Portiva Systemsteuerelemente";

// Reads one positional argument as text and never fails. An index past the end or a value that is
// not of character type gives a null QString, so callers need not check the argument count first.
// For the arguments ("  Brot ", 5), index 0 gives "Brot", while index 1 (a number) and index 2
// (absent) both give the null string.
QString textArgument(const FormArgs& a, std::size_t i) {
    return i < a.arguments.size() && a.arguments[i].isCharacter()
               ? toQt(a.arguments[i].text()).trimmed()
               : QString();
}

// ArtPict(article text, picture file): nothing when the picture cannot be shown.
QWidget* makeArtPict(const FormArgs& a) {
    // The object has to be built before the decision, because only the finished ArtPict can answer
    // whether it has a picture. Missing arguments arrive in the constructor as null strings.
    auto* form = new ArtPict(a.context, a.parent, textArgument(a, 0), textArgument(a, 1));
    // A call without arguments keeps the form even when it has no picture. Once there is at least
    // one argument, a missing picture means that no form is handed out.
    if (form->hasPicture() || a.arguments.empty()) return form;
    // Deleting the widget also takes it out of its parent's child list, so the parent keeps no
    // trace of the failed attempt. The caller must be prepared for the null pointer that follows.
    delete form;
    return nullptr;
}

// MonthForm(title, date, min, max, show today, week numbers, start today).
QWidget* makeMonthForm(const FormArgs& a) {
    // Answers a null value for an index past the end, so the lines below can name all seven
    // positions however few were passed.
    const auto arg = [&](std::size_t i) {
        return i < a.arguments.size() ? a.arguments[i] : xbase::Value::null();
    };
    // Only a logical value overrides the default. A number or a null leaves it in force, so a 0
    // passed as the fifth argument still shows today, while a logical false turns it off.
    const auto flag = [&](std::size_t i, bool otherwise) {
        return arg(i).isLogical() ? arg(i).logical() : otherwise;
    };
    // The braces fill the settings by position, so their order must follow the argument order
    // given above. The title goes through textArgument and the second argument is passed on as an
    // unconverted value. With only a title given, today and the week numbers are shown and the
    // form does not start on today.
    return new MonthForm({textArgument(a, 0), arg(1), dateOfValue(arg(2)), dateOfValue(arg(3)),
                          flag(4, true), flag(5, true), flag(6, false)},
                         {}, a.parent);
}

// GroeBox(title).
QWidget* makeSizeDialog(const FormArgs& a) {
    // Arguments after the first are ignored, and a missing title becomes a null string.
    return new GroeBox(a.context, a.parent, textArgument(a, 0));
}

// The constructor is called with the parent alone, so this maker uses neither the context nor the
// arguments it is given.
QWidget* makeCalendar(const FormArgs& a) {
    return new cCalendar(a.parent);
}

// Each row holds the class name, its group, the function that makes it and, in some rows, a fourth
// field set to true: cCmdGrp, the PageFrm classes, modalform, baseform, workform and WorkForm2 set
// it, and the others keep the member's default. The group comes from the second field and not from
// the position, which is why cIdInpBox and its neighbours stand between filter rows yet belong to
// kBoxes. ArtPict, MonthForm, cCalendar and GroeBox have makers of their own above. The array
// takes its length from the rows, so a new class needs just its row and its header.
constexpr FormClass kWidgetClasses[] = {
    {"cCmdBut", kButtons, &makeWidget<cCmdBut>},
    {"cCmdGrp", kButtons, &makeWidget<cCmdGrp>, true},
    {"cCmdBut81", kButtons, &makeWidget<cCmdBut81>},
    {"cCmdBut82", kButtons, &makeWidget<cCmdBut82>},
    {"cCmdBut83", kButtons, &makeWidget<cCmdBut83>},
    {"cCmdBut84", kButtons, &makeWidget<cCmdBut84>},
    {"cCmdBut85", kButtons, &makeWidget<cCmdBut85>},
    {"cCmdBut86", kButtons, &makeWidget<cCmdBut86>},
    {"cCmdBut87", kButtons, &makeWidget<cCmdBut87>},
    {"cCmdBut88", kButtons, &makeWidget<cCmdBut88>},
    {"cCmdBut71", kButtons, &makeWidget<cCmdBut71>},
    {"cCmdBut72", kButtons, &makeWidget<cCmdBut72>},
    {"cCmdBut73", kButtons, &makeWidget<cCmdBut73>},
    {"cCmdBut74", kButtons, &makeWidget<cCmdBut74>},
    {"cCmdBut75", kButtons, &makeWidget<cCmdBut75>},
    {"cCmdBut76", kButtons, &makeWidget<cCmdBut76>},
    {"cCmdBut77", kButtons, &makeWidget<cCmdBut77>},
    {"cCmdBut61", kButtons, &makeWidget<cCmdBut61>},
    {"cCmdBut62", kButtons, &makeWidget<cCmdBut62>},
    {"cCmdBut63", kButtons, &makeWidget<cCmdBut63>},
    {"cCmdBut64", kButtons, &makeWidget<cCmdBut64>},
    {"cCmdBut65", kButtons, &makeWidget<cCmdBut65>},
    {"cCmdBut66", kButtons, &makeWidget<cCmdBut66>},
    {"cCmdBut51", kButtons, &makeWidget<cCmdBut51>},
    {"cCmdBut52", kButtons, &makeWidget<cCmdBut52>},
    {"cCmdBut53", kButtons, &makeWidget<cCmdBut53>},
    {"cCmdBut54", kButtons, &makeWidget<cCmdBut54>},
    {"cCmdBut55", kButtons, &makeWidget<cCmdBut55>},
    {"cCmdBut41", kButtons, &makeWidget<cCmdBut41>},
    {"cCmdBut42", kButtons, &makeWidget<cCmdBut42>},
    {"cCmdBut43", kButtons, &makeWidget<cCmdBut43>},
    {"cCmdBut44", kButtons, &makeWidget<cCmdBut44>},
    {"BaseKey", kButtons, &makeWidget<BaseKey>},
    {"cKeyEsc", kButtons, &makeWidget<cKeyEsc>},
    {"cKeyFx1", kButtons, &makeWidget<cKeyFx1>},
    {"cKeyFx2", kButtons, &makeWidget<cKeyFx2>},
    {"cKeyFx3", kButtons, &makeWidget<cKeyFx3>},
    {"cKeyFx4", kButtons, &makeWidget<cKeyFx4>},
    {"cKeyFx5", kButtons, &makeWidget<cKeyFx5>},
    {"cKeyFx6", kButtons, &makeWidget<cKeyFx6>},
    {"cKeyFx7", kButtons, &makeWidget<cKeyFx7>},
    {"cKeyFx8", kButtons, &makeWidget<cKeyFx8>},
    {"cKeyFx9", kButtons, &makeWidget<cKeyFx9>},
    {"cKeyFx10", kButtons, &makeWidget<cKeyFx10>},
    {"cKeyFx11", kButtons, &makeWidget<cKeyFx11>},
    {"cKeyFx12", kButtons, &makeWidget<cKeyFx12>},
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

    {"PageFrm1", kForms, &makeWidget<PageFrm1>, true},
    {"PageFrm2", kForms, &makeWidget<PageFrm2>, true},
    {"PageFrm3", kForms, &makeWidget<PageFrm3>, true},
    {"PageFrm4", kForms, &makeWidget<PageFrm4>, true},
    {"PageFrm5", kForms, &makeWidget<PageFrm5>, true},
    {"PageFrm6", kForms, &makeWidget<PageFrm6>, true},
    {"PageFrm7", kForms, &makeWidget<PageFrm7>, true},
    {"PageFrm8", kForms, &makeWidget<PageFrm8>, true},
    {"PageFrm9", kForms, &makeWidget<PageFrm9>, true},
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

    {"pickdate", kSystem, &makeWidget<pickdate>},
    {"cmdialog", kSystem, &makeWidget<cmdialog>},
    {"v24ctrl", kSystem, &makeWidget<v24ctrl>},
    {"monthview", kSystem, &makeWidget<monthview>},
    {"richtext", kSystem, &makeWidget<richtext>},
    {"listview", kSystem, &makeWidget<listview>},
    {"treeview", kSystem, &makeWidget<treeview>},
    {"statusbar", kSystem, &makeWidget<statusbar>},
    {"imagelist", kSystem, &makeWidget<imagelist>},
    {"winsock", kSystem, &makeWidget<winsock>},
};

}  // namespace

// The span points into a constant array that lives as long as the program, so callers may keep it
// and the pointers in its rows. The array itself is local to this source, which makes this
// function the way to reach it.
std::span<const FormClass> widgetClasses() {
    return kWidgetClasses;
}

}  // namespace portiva
