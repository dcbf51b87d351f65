// The expression builder and the page setup dialog, driven through their controls.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>

#include <QCheckBox>
#include <QComboBox>

#include "runner/report/designer/band_dialog.h"
#include "runner/report/designer/design_units.h"
#include "runner/report/designer/expression_builder.h"
#include "runner/report/designer/group_dialog.h"
#include "runner/report/designer/layout_designer.h"
#include "runner/report/designer/object_dialog.h"
#include "runner/report/designer/page_setup_dialog.h"
#include "runner/report/designer/variable_dialog.h"
#include "xbase/file/file.h"
#include "xbase/functions/functions.h"
#include "xbase/session/session.h"
#include "xbase/table/table.h"

namespace portiva::report::designer {
namespace {

// Finds a control by its object name at any depth below `w`. A wrong name or type throws with that
// name in the message, so the test fails there instead of going on with a null pointer.
template <typename T>
T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) throw std::logic_error(name);
    return c;
}

// Presses a button through mouse events, so the dialog reacts as it does for a user. Push buttons,
// check boxes and radio buttons all come in as QAbstractButton; only the point that is hit
// differs.
void click(QWidget& w, const char* name) {
    auto* b = child<QAbstractButton>(w, name);
    // Check boxes and radio buttons take a click on their mark, which stands at their left.
    const bool marked = b->inherits("QCheckBox") || b->inherits("QRadioButton");
    QTest::mouseClick(b, Qt::LeftButton, {},
                      marked ? QPoint(6, b->height() / 2) : b->rect().center());
}

// `visualItemRect` counts in the viewport's coordinates, which is why the events go to the
// viewport and not to the list itself. The entry has to be scrolled into view before the call.
void doubleClick(QListWidget* list, QListWidgetItem* item) {
    // A press first: the view takes a double click only on the entry it was pressed on.
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Runs from a real table on disk to the finished expression: the work area supplies the field
// names, the registry the function names, and both lists then serve the double clicks.
TEST(ExpressionBuilder, ListsTheTablesFieldsAndTheRegisteredFunctions) {
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("exprbuilder_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string table = (dir / "artikel.dbf").string();
    xbase::PosixFileSystem fs;
    // The order of the fields matters below: the builder lists them as the table holds them, so
    // PREIS is entry 1 of the field list.
    xbase::Table::create(fs, table, {{"IDENTNR", 'C', 8}, {"PREIS", 'N', 10, 2}, {"INFO", 'M'}});
    auto builtins = xbase::makeBuiltinRegistry();
    // The registry gets a plain pointer to the built-in functions, so `builtins` is declared first
    // and destroyed last. Through it TRANSFORM turns up in the sources beside the function added
    // here.
    xbase::FunctionRegistry procedures(builtins.get());
    // Registered in mixed case but listed as NUM2STR. The body can return an empty value because
    // the test only needs the function's name.
    procedures.add("Num2Str", 1, 3,
                   [](const xbase::Args&, xbase::EvalContext&) { return xbase::Value(); });
    xbase::Session session(nullptr, &procedures);
    xbase::WorkArea& area = session.use(table);
    const ExpressionSources sources = expressionSources(&area, procedures);
    EXPECT_EQ(sources.fields, (QStringList{"IDENTNR", "PREIS", "INFO"}));
    EXPECT_TRUE(sources.functions.contains("NUM2STR"));
    EXPECT_TRUE(sources.functions.contains("TRANSFORM"));

    ExpressionBuilder builder(sources);
    builder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&builder));
    auto* fields = child<QListWidget>(builder, "FieldList");
    auto* functions = child<QListWidget>(builder, "FunctionList");
    ASSERT_EQ(fields->count(), 3);
    // Double clicks build "NUM2STR(PREIS)": the function's brackets, then the field inside.
    const auto item = functions->findItems("NUM2STR", Qt::MatchExactly).front();
    // The list also holds the built-in functions, so the entry may lie outside the visible part,
    // where a click at its rectangle would miss the viewport.
    functions->scrollToItem(item);
    doubleClick(functions, item);
    doubleClick(fields, fields->item(1));
    EXPECT_EQ(builder.expression(), QStringLiteral("NUM2STR(PREIS)"));
    click(builder, "OKBtn");
    EXPECT_EQ(builder.result(), QDialog::Accepted);
    // The table is closed before its directory is deleted.
    session.closeAll();
    std::filesystem::remove_all(dir);
}

// Each case confirms one text. A refused text must leave the dialog open, show a message and put
// the cursor at the error; after that a good expression must still get through.
TEST(ExpressionBuilder, AnExpressionThatDoesNotParseKeepsTheDialogOpenAndShowsWhere) {
    struct Case {
        QString text;
        bool allowEmpty;
        int position;  // where the cursor goes; -2: the text is accepted
    };
    // Positions count characters before the cursor. "UPPER(name" gives 10, its full length, where
    // the closing bracket is missing. "preis * " has eight characters but gives 7, right behind
    // the operator: the trailing blank does not count, while the two leading ones of "  1 + + "
    // do.
    for (const Case& c : std::vector<Case>{
             {"UPPER(name", false, 10},
             {"preis * ", false, 7},  // at the end of the text
             {"  1 + + ", false, 7},  // counted in the edit, leading blanks included
             {"", false, 0},
             {"", true, -2},
             {"IIF(preis > 0, 'ja', 'nein')", false, -2},
         }) {
        // A new dialog for each case, so that neither the result nor the message of the previous
        // one can carry over.
        ExpressionBuilder builder(ExpressionSources{});
        builder.setAllowEmpty(c.allowEmpty);
        builder.setExpression(c.text);
        builder.show();
        click(builder, "OKBtn");
        // A cursor position is never negative, so -2 cannot be mistaken for one. Accepted cases
        // stop here, since there is nothing left to mend.
        if (c.position == -2) {
            EXPECT_EQ(builder.result(), QDialog::Accepted) << c.text.toStdString();
            EXPECT_TRUE(builder.problemText().isEmpty());
            continue;
        }
        EXPECT_TRUE(builder.isVisible()) << c.text.toStdString();
        EXPECT_NE(builder.result(), QDialog::Accepted);
        // Only the start of the message is compared; the position itself is checked through the
        // cursor.
        EXPECT_TRUE(
            builder.problemText().startsWith("Fehler im Ausdruck: Syntaxfehler an Position"))
            << builder.problemText().toStdString();
        EXPECT_EQ(child<QLineEdit>(builder, "ExprEdit")->cursorPosition(), c.position)
            << c.text.toStdString();
        // Mended, the same dialog is confirmed.
        builder.setExpression("1 + 1");
        click(builder, "OKBtn");
        EXPECT_EQ(builder.result(), QDialog::Accepted);
    }
}

TEST(PageChoices, EditsPaperColumnsAndKeepsFineLengthsUntouched) {
    // The label sheet of an installation: lengths finer than the dialog's tenths.
    const PageChoices given{9, false, 950, true, 3, 26457, 1000, true};
    PageSetupDialog dialog;
    dialog.setSetup(given);
    dialog.show();
    // 26457 FRU are 67.2008 mm, which the field shows as 67.2.
    EXPECT_EQ(child<QDoubleSpinBox>(dialog, "ColumnWidthEdit")->value(), 67.2);
    click(dialog, "OKBtn");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Confirming without an edit must return the lengths as they came in, not as shown: 950 FRU
    // are 2.413 mm, and 2.4 mm converted back would be 945 FRU.
    EXPECT_EQ(dialog.setup(), given);

    // The same dialog is loaded and shown a second time, so `setSetup` has to replace what the
    // first round left behind.
    dialog.setSetup(given);
    dialog.show();
    click(dialog, "Orientation1");
    child<QSpinBox>(dialog, "ColumnsEdit")->setValue(4);
    child<QDoubleSpinBox>(dialog, "ColumnSpacingEdit")->setValue(3);
    click(dialog, "OKBtn");
    const PageChoices changed = dialog.setup();
    EXPECT_TRUE(changed.landscape);
    EXPECT_EQ(changed.columns, 4);
    // An edited length is converted from millimetres and rounded to whole FRU: 3 mm are 1181.1,
    // stored as 1181. The column width beside it was not touched and keeps its 26457.
    EXPECT_EQ(changed.columnSpacingFru, std::round(mmToFru(3)));
    EXPECT_EQ(changed.columnWidthFru, 26457);
}

TEST(PageChoices, ColumnsWiderThanThePaperAreRefused) {
    PageSetupDialog dialog;
    // Three columns of 70 mm without spacing fill the 210 mm exactly. Rounded to whole FRU a
    // column is 27559, so the sum stays a trace below the paper's width.
    dialog.setSetup(PageChoices{9, false, 0, false, 3, std::round(mmToFru(70)), 0, true});
    dialog.show();
    click(dialog, "OKBtn");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);  // 210 mm on 210 mm fits

    dialog.setSetup(PageChoices{9, false, 0, false, 3, std::round(mmToFru(70)), 0, true});
    dialog.show();
    // Spacing counts only between columns: 3 * 70 + 2 * 5 = 220 mm, 10 mm more than the page is
    // wide.
    child<QDoubleSpinBox>(dialog, "ColumnSpacingEdit")->setValue(5);
    click(dialog, "OKBtn");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.problemText(),
              QStringLiteral("Achtung\nDie Spalten passen nicht auf die gewählte Seite\n"
                             "benötigt : 220,0 mm, Seitenbreite : 210,0 mm"));
    // The refused dialog keeps its entries, so turning the paper is enough: 220 mm fit into the
    // 297 mm of the long side.
    click(dialog, "Orientation1");  // across A4 landscape they fit
    click(dialog, "OKBtn");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Prompts that record what the dialogs tell the user.
struct Told {
    QStringList messages;
    // The callback holds `this`, so the Told object must outlive the prompts and the dialogs that
    // use them; the tests declare it first. Other prompts stay at their defaults, and a test that
    // needs one, such as `askColour`, sets it itself.
    DesignerPrompts prompts() {
        DesignerPrompts p;
        p.inform = [this](QWidget*, const QString& text) { messages << text; };
        return p;
    }
};

// Types over the old content: with everything selected, the first key replaces it. Key events also
// raise `textEdited`, which `setText` would not do.
void type(QWidget& w, const char* name, const QString& text) {
    auto* edit = child<QLineEdit>(w, name);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

TEST(GroupDialog, AddsChecksReordersAndRemovesGroups) {
    Told told;
    const DesignerPrompts prompts = told.prompts();
    // The number in front identifies a group that already exists; a group added in the dialog
    // comes back with -1.
    GroupDialog dialog({{1, "artikel.filiale"}}, ExpressionSources{}, prompts);
    dialog.show();
    // The added group becomes the current one, so the typing and the check box that follow apply
    // to it and not to "artikel.filiale".
    click(dialog, "AddBtn");
    type(dialog, "GroupExpression", "artikel.wg(");
    click(dialog, "NewPageCheck");
    click(dialog, "OKBtn");
    EXPECT_TRUE(dialog.isVisible());  // the new group's expression does not parse
    ASSERT_EQ(told.messages.size(), 1);
    EXPECT_TRUE(told.messages[0].startsWith("Gruppe 2: Fehler im Ausdruck: Syntaxfehler"));
    type(dialog, "GroupExpression", "artikel.wg");
    click(dialog, "UpBtn");  // the new group becomes the outer one
    click(dialog, "OKBtn");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Order and identity are separate: the old group is now second but keeps its number 1, and the
    // new page flag has moved up with the new group.
    EXPECT_EQ(dialog.groups(),
              (std::vector<GroupEntry>{{-1, "artikel.wg", true}, {1, "artikel.filiale"}}));

    GroupDialog again(dialog.groups(), ExpressionSources{}, prompts);
    again.show();
    // Row 0 is chosen explicitly, because the remove button acts on the current entry.
    child<QListWidget>(again, "GroupList")->setCurrentRow(0);
    click(again, "RemoveBtn");
    click(again, "OKBtn");
    EXPECT_EQ(again.groups(), (std::vector<GroupEntry>{{1, "artikel.filiale"}}));
}

// First an untouched confirmation, which must not alter values the controls cannot show, then a
// round of edits with one refused expression in between.
TEST(ObjectDialog, GivesBackTheObjectUntouchedOrWithTheChangesMade) {
    Told told;
    const DesignerPrompts prompts = told.prompts();
    LayoutObject field;
    field.kind = ObjectKind::Field;
    field.expression = "artikel.preis";
    field.picture = "@Z 9999.99";
    field.font = {"Arial", 9, fontstyle::kItalic | fontstyle::kStrikeOut, 0};
    field.floating = false;
    field.fixToTop = false;  // neither flag: the designer must not invent one
    field.resetAt = 17;      // a reset the dialog does not list
    field.calculation = Calculation::Sum;
    {
        ObjectDialog dialog(field, ExpressionSources{}, prompts);
        dialog.show();
        click(dialog, "OKBtn");
        const LayoutObject same = dialog.object();
        EXPECT_EQ(same.font, field.font);
        EXPECT_EQ(same.picture, field.picture);
        EXPECT_EQ(same.resetAt, 17);
        EXPECT_FALSE(same.fixToTop);
        EXPECT_FALSE(same.floating);
        EXPECT_EQ(same.calculation, Calculation::Sum);
        EXPECT_EQ(same.align, Align::Left);
    }
    ObjectDialog dialog(field, ExpressionSources{}, prompts);
    dialog.show();
    child<QComboBox>(dialog, "AlignBox")->setCurrentIndex(1);
    // Bold is added to the style bits already set, so italic and strike-out must still be there in
    // the result.
    click(dialog, "BoldCheck");
    click(dialog, "StretchCheck");
    child<QComboBox>(dialog, "PositionBox")->setCurrentIndex(1);
    type(dialog, "FormatEdit", "@$ 9,999.99");
    type(dialog, "PrintWhenEdit", "preis >");
    click(dialog, "OKBtn");
    EXPECT_TRUE(dialog.isVisible());
    // One refused confirmation gives exactly one message, and the edits made before it survive
    // until the next OK.
    ASSERT_EQ(told.messages.size(), 1);
    EXPECT_TRUE(told.messages[0].startsWith("Fehler im Ausdruck: Syntaxfehler an Position"));
    type(dialog, "PrintWhenEdit", "preis > 0");
    click(dialog, "OKBtn");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const LayoutObject o = dialog.object();
    EXPECT_EQ(o.align, Align::Right);
    EXPECT_EQ(o.font.style, fontstyle::kItalic | fontstyle::kStrikeOut | fontstyle::kBold);
    EXPECT_TRUE(o.stretch);
    EXPECT_TRUE(o.floating);
    EXPECT_EQ(o.picture, "@$ 9,999.99");
    EXPECT_EQ(o.printWhen.expression, "preis > 0");
}

TEST(ObjectDialog, PenAndFillColoursOfABox) {
    Told told;
    DesignerPrompts prompts = told.prompts();
    // Answers at once with a fixed colour, where a real colour picker would wait for the user.
    prompts.askColour = [](QWidget*, const QColor&) { return QColor(200, 10, 30); };
    LayoutObject box;
    box.kind = ObjectKind::Box;
    box.fill.colour = {0, 128, 0};
    ObjectDialog dialog(box, ExpressionSources{}, prompts);
    dialog.show();
    EXPECT_EQ(child<QPushButton>(dialog, "FillColour")->text(), QStringLiteral("RGB 0, 128, 0"));
    click(dialog, "PenColour");
    // Drops the box's own green and returns to the default colour, which the result reports
    // through `isDefault` and not as an RGB value.
    click(dialog, "FillColourDefault");
    child<QComboBox>(dialog, "FillBox")->setCurrentIndex(1);
    click(dialog, "OKBtn");
    const LayoutObject o = dialog.object();
    EXPECT_EQ(o.pen.colour, (Colour{200, 10, 30}));
    EXPECT_TRUE(o.fill.colour.isDefault());
    EXPECT_EQ(o.fill.pattern, 1);
}

TEST(ObjectDialog, ColoursStartAtTheObjectsOwnOrTheStandardAndGoBackToIt) {
    Told told;
    DesignerPrompts prompts = told.prompts();
    QColor offered;
    // Records the colour the picker would open with, so the test can check the dialog's starting
    // point as well as its answer.
    prompts.askColour = [&offered](QWidget*, const QColor& current) {
        offered = current;
        return QColor(0, 0, 255);
    };
    for (const ObjectKind kind : {ObjectKind::Label, ObjectKind::Field}) {
        LayoutObject text;
        text.kind = kind;
        text.pen.colour = {255, 0, 0};
        ObjectDialog dialog(text, ExpressionSources{}, prompts);
        dialog.show();
        EXPECT_EQ(child<QPushButton>(dialog, "PenColour")->text(), QStringLiteral("RGB 255, 0, 0"));
        click(dialog, "PenColour");
        EXPECT_EQ(offered, QColor(255, 0, 0));
        click(dialog, "OKBtn");
        EXPECT_EQ(dialog.object().pen.colour, (Colour{0, 0, 255})) << int(kind);

        // Starts again from `text`, which has a colour of its own, so there is something for the
        // default button to remove.
        ObjectDialog back(text, ExpressionSources{}, prompts);
        back.show();
        click(back, "PenColourDefault");
        click(back, "OKBtn");
        EXPECT_TRUE(back.object().pen.colour.isDefault()) << int(kind);
    }
    // The standard fill is white, and the picker starts there.
    LayoutObject box;
    box.kind = ObjectKind::Box;
    ObjectDialog dialog(box, ExpressionSources{}, prompts);
    dialog.show();
    click(dialog, "FillColour");
    EXPECT_EQ(offered, QColor(Qt::white));
}

TEST(BandDialog, HeightConstancyAndRoomForAGroupKeepingFineLengths) {
    Band header;
    header.type = BandType::GroupHeader;
    header.height = 3125.5;  // finer than the dialog's tenths
    header.newPageWhenLess = 10000;
    BandDialog same(header, QStringLiteral("Gruppenkopf 1: filiale"));
    same.show();
    click(same, "OKBtn");
    // 3125.5 FRU are 7.939 mm. Converting the shown 7.9 mm back would give 3110, so an unedited
    // height has to bypass the control's value.
    EXPECT_EQ(same.band().height, 3125.5);
    EXPECT_EQ(same.band().newPageWhenLess, 10000);
    EXPECT_EQ(same.windowTitle(), QStringLiteral("Bereich: Gruppenkopf 1: filiale"));

    BandDialog dialog(header, QStringLiteral("Gruppenkopf 1: filiale"));
    dialog.show();
    child<QDoubleSpinBox>(dialog, "HeightEdit")->setValue(12);
    child<QDoubleSpinBox>(dialog, "NewPageWhenLessEdit")->setValue(50);
    click(dialog, "ConstantCheck");
    click(dialog, "OKBtn");
    const Band b = dialog.band();
    // Edited heights become whole FRU: 12 mm are 4724.4, stored as 4724.
    EXPECT_EQ(b.height, std::round(mmToFru(12)));
    EXPECT_EQ(b.newPageWhenLess, std::round(mmToFru(50)));
    EXPECT_TRUE(b.constantHeight);
    // Uses `findChild` directly, because the helper `child` throws when a control is absent, and
    // absence is what is expected here.
    EXPECT_EQ(dialog.findChild<QCheckBox*>("NewPageCheck"), nullptr);  // a summary's
}

TEST(VariableDialog, NamesMustBeUniqueAndValuesParse) {
    Told told;
    const DesignerPrompts prompts = told.prompts();
    ReportVariable total;
    total.name = "summe";
    total.value = "preis";
    total.calculation = Calculation::Sum;
    VariableDialog dialog({total}, ExpressionSources{}, prompts);
    dialog.show();
    click(dialog, "AddBtn");
    // Differs from the existing "summe" only in case, and still counts as a duplicate.
    type(dialog, "NameEdit", "SUMME");
    click(dialog, "OKBtn");
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(told.messages.size(), 1);
    EXPECT_EQ(told.messages[0],
              QStringLiteral("Achtung!\nVariable 2: Der Name SUMME ist doppelt."));
    type(dialog, "NameEdit", "anzahl");
    type(dialog, "ValueEdit", "1 +");
    click(dialog, "OKBtn");
    // The messages add up over the whole test, so the newest one is read from the end of the list.
    EXPECT_TRUE(told.messages.last().startsWith("Achtung!\nVariable 2: Wert: Syntaxfehler"));
    type(dialog, "ValueEdit", "1");
    child<QComboBox>(dialog, "CalculationBox")->setCurrentIndex(1);
    click(dialog, "OKBtn");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto vars = dialog.variables();
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars[0].name, "summe");
    EXPECT_EQ(vars[0].calculation, Calculation::Sum);
    EXPECT_EQ(vars[1].name, "anzahl");
    EXPECT_EQ(vars[1].calculation, Calculation::Count);
}

}  // namespace
}  // namespace portiva::report::designer
