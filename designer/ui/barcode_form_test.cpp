/*
 * Drives the real dialog through its child widgets, found by object name, and compares the element
 * it leaves in the test context with sizes worked out by hand. Since the dialog blocks in exec, a
 * test first registers with whenModal what is to happen inside and then opens it; option dialogs
 * are handled by a second handler nested in the first. One dialog object serves a whole test, so
 * several openings in a row also check what is reset and what is carried over. A separate group
 * compares SymbolLength with the patterns of the encoders.
 */
#include "designer/ui/barcode_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "designer/model/template_columns.h"
#include "designer/model/units.h"
#include "designer/render/barcode_encoder.h"
#include "designer/ui/barcode_options_dialog.h"
#include "designer/ui/dialog_fixture.h"
#include "designer/ui/float_edit.h"
#include "designer/ui/modal_test_support.h"
#include "designer/ui/radio_group.h"

namespace plenvo {
namespace {

using test::child;
using test::whenModal;

// Chooses a type in the list as the user does.
void chooseType(TBarcodeForm* d, int index) {
    auto* list = child<QComboBox>(d, "ComboBox1");
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, yet the form reacts to that signal alone; without
    // this line the digit field and the option would stay those of the previous type.
    emit list->activated(index);
}

class BarcodeDialog : public ::testing::Test {
  protected:
    // Declared before the dialog, which keeps a reference to the context: members are destroyed in
    // reverse order, so the context outlives it.
    test::DialogContext ctx;
    TBarcodeForm dialog{ctx.context};

    // Fixes the decimal comma, so that expected field texts such as "10,0" don't depend on the
    // machine's settings.
    BarcodeDialog() { dialog.setLocale(QLocale(QLocale::German, QLocale::Germany)); }

    // Opens the dialog, lets `drive` work on it with "identnr" as content, and presses OK.
    bool confirmWith(bool isNew, std::function<void(TBarcodeForm*)> drive) {
        // The handler takes its own copy of drive and runs inside exec, so it must be registered
        // before ExecBarcodeDialog is called.
        whenModal<TBarcodeForm>([drive](TBarcodeForm* d) {
            auto* content = child<QLineEdit>(d, "Edit1");
            // Types only into an empty field: a new element starts cleared and gets "identnr", an
            // edited one keeps its own content. drive runs afterwards and may still replace it.
            if (content->text().isEmpty()) QTest::keyClicks(content, "identnr");
            drive(d);
            child<QPushButton>(d, "OKBtn")->click();
        });
        return dialog.ExecBarcodeDialog(isNew);
    }
};

TEST_F(BarcodeDialog, DefaultsGiveATwoOfFiveSymbolOf1_1025Inch) {
    ASSERT_TRUE(confirmWith(true, [](TBarcodeForm*) {}));
    const tItemDat& item = ctx.item();
    // 73.5 narrow widths of 0.015 inch. In units of 1/10000 inch that is 11025, and the preset
    // height of 10 mm is 0.3937 inch or 3937.
    EXPECT_DOUBLE_EQ(dialog.length(), 1.1025);
    EXPECT_EQ(item.action, acBarcode);
    EXPECT_EQ(item.barcodeType(), bcInterleaved25);
    EXPECT_EQ(item.sizex, 11025);
    EXPECT_EQ(item.sizey, 3937);
    EXPECT_EQ(item.fsize, 25);
    EXPECT_EQ(item.fwidth, 150);
    EXPECT_EQ(item.len, 8);
    EXPECT_EQ(item.flags, 0);
    EXPECT_EQ(item.fcolor, 0u);
    EXPECT_EQ(item.orient, 0);
    EXPECT_EQ(item.text, "identnr");
}

TEST_F(BarcodeDialog, TypeAndDigitsGiveTheSymbolLength) {
    struct Case {
        int index;
        int digits;  // typed into the digit field when it is enabled, 0 for none
        int type, len, fsize;
        double length;
        bool digitsEnabled;
    } cases[] = {
        {2, 0, bcEan13, 13, 0, 1.425, false},
        {1, 0, bcEan8, 8, 0, 67 * 0.015, false},
        {3, 0, bcCode39, 8, 25, 2.16, true},
        {0, 12, bcInterleaved25, 12, 25, 1.5825, true},
        {0, 7, bcInterleaved25, 7, 25, 0.015 * (28 + 2.5 * 15), true},
    };
    // The rows share one dialog and their order matters. The digit field keeps its count between
    // openings, so Code 39 gets its 8 from the EAN-8 row before it; straight after EAN-13 it would
    // be 12, since each new opening first fits the count to 2 of 5.
    for (const Case& c : cases) {
        bool enabled = false;
        ASSERT_TRUE(confirmWith(true, [&](TBarcodeForm* d) {
            chooseType(d, c.index);
            auto* digits = child<QSpinBox>(d, "SpinEdit1");
            enabled = digits->isEnabled();
            // The step size limits the arrows, not setValue, so the odd 7 stays 7; rounding to the
            // step happens when a type is shown, not when a count is entered.
            if (c.digits) digits->setValue(c.digits);
        }));
        EXPECT_EQ(enabled, c.digitsEnabled) << c.index;
        // EAN-13 has 95 modules, 95 × 0.015 = 1.425 inch, and EAN-8 has 67; the Code 39 row comes
        // to 144 narrow widths, 2.16 inch.
        EXPECT_NEAR(dialog.length(), c.length, 1e-12) << c.index;
        EXPECT_EQ(ctx.item().barcodeType(), c.type);
        EXPECT_EQ(ctx.item().len, c.len);
        EXPECT_EQ(ctx.item().fsize, c.fsize);
        EXPECT_EQ(ctx.item().sizex, inchToUnits(c.length));
    }
}

// The length of a width pattern as drawn: "1" narrow and "2" wide (r narrow) for 2 of 5 and
// Code 39, the digit in modules for EAN; in narrow widths.
double patternLength(const std::string& pattern, bool modules, double r) {
    // With r = 2.5 the pattern "121" gives 1 + 2.5 + 1 = 4.5; read as modules it gives 1 + 2 + 1 =
    // 4, and r plays no part.
    double sum = 0;
    for (char c : pattern)
        sum += modules ? c - '0' : (c == '1' ? 1 : r);
    return sum;
}

// A narrow width of 1 makes SymbolLength count in narrow widths, the same measure as
// patternLength, so the two can be compared directly.
TEST(SymbolLength, MatchesTheEncodersPatterns) {
    for (double r : {2.0, 2.5, 3.0}) {
        for (int n = 2; n <= 24; ++n) {
            const std::string value(static_cast<size_t>(n), '7');
            // 2 of 5 interleaves its digits in pairs, so the encoder is compared at even counts;
            // Code 39 is compared at each count.
            if (n % 2 == 0) {
                EXPECT_DOUBLE_EQ(SymbolLength(bcInterleaved25, n, 1, r),
                                 patternLength(EncodeInterleaved25(n, false, value), false, r));
            }
            // Code 39 ends with the stop character's last bar: its inter-character gap is no
            // part of the symbol.
            EXPECT_DOUBLE_EQ(SymbolLength(bcCode39, n, 1, r),
                             patternLength(EncodeCode39(n, false, value), false, r) - 1);
        }
    }
    // An EAN symbol is equally wide for any digits, so an empty value is enough here, and the
    // ratio passed to SymbolLength has no influence.
    EXPECT_DOUBLE_EQ(SymbolLength(bcEan8, 8, 1, 2.5),
                     patternLength(EncodeEan8(8, false, ""), true, 0));
    EXPECT_DOUBLE_EQ(SymbolLength(bcEan13, 13, 1, 2.5),
                     patternLength(EncodeEan13(13, false, ""), true, 0));
    // Type 0 is what the form uses when nothing is chosen in the list; its length is 0.
    EXPECT_EQ(SymbolLength(0, 8, 1, 2.5), 0);
}

TEST_F(BarcodeDialog, ChoosingTwoOfFiveMakesTheDigitCountEven) {
    ASSERT_TRUE(confirmWith(true, [](TBarcodeForm* d) {
        chooseType(d, 3);
        // 9 is a valid count for Code 39. Going back to 2 of 5 then rounds it down, 9 / 2 * 2 = 8,
        // and restores the step of 2.
        child<QSpinBox>(d, "SpinEdit1")->setValue(9);
        chooseType(d, 0);
    }));
    EXPECT_EQ(ctx.item().len, 8);
    EXPECT_EQ(child<QSpinBox>(&dialog, "SpinEdit1")->singleStep(), 2);
}

TEST_F(BarcodeDialog, OptionsSetWidthRatioAndCheckAndCancelKeepsThem) {
    ASSERT_TRUE(confirmWith(true, [](TBarcodeForm* d) {
        // Registered before the click on the options button, because that click does not return
        // until the option dialog is closed.
        whenModal<TBcOpt01Dialog>([](TBcOpt01Dialog* o) {
            o->SpinEdit1->setValue(38);
            o->SpinEdit2->setValue(30);
            o->CheckBox1->setChecked(true);
            child<QPushButton>(o, "OKBtn")->click();
        });
        child<QPushButton>(d, "ButOpt")->click();
        int shown = 0;
        whenModal<TBcOpt01Dialog>([&shown](TBcOpt01Dialog* o) {
            shown = o->SpinEdit1->value();
            // Changed and then cancelled: the 75 must not reach the form, which the width of 38 /
            // 2540 inch checked below confirms.
            o->SpinEdit1->setValue(75);
            child<QPushButton>(o, "CancelBtn")->click();
        });
        child<QPushButton>(d, "ButOpt")->click();
        EXPECT_EQ(shown, 38);
    }));
    EXPECT_DOUBLE_EQ(dialog.narrowWidth(), 38 / 2540.0);
    EXPECT_DOUBLE_EQ(dialog.ratio(), 3.0);
    // 38 / 2540 inch is 149.6 units, rounded to 150.
    EXPECT_EQ(ctx.item().fwidth, 150);
    EXPECT_EQ(ctx.item().fsize, 30);
    EXPECT_EQ(ctx.item().flags, flag::kBarcodeCheck);

    // The EAN options change the width and the check digit, never the ratio.
    ASSERT_TRUE(confirmWith(true, [](TBarcodeForm* d) {
        chooseType(d, 2);
        whenModal<TBcOpt02Dialog>([](TBcOpt02Dialog* o) {
            o->SpinEdit1->setValue(33);
            // The EAN dialog inherits this ratio field, but the form does not read it for a type
            // without a ratio, so the 20 has no effect.
            o->SpinEdit2->setValue(20);
            child<QPushButton>(o, "OKBtn")->click();
        });
        child<QPushButton>(d, "ButOpt")->click();
    }));
    EXPECT_DOUBLE_EQ(dialog.ratio(), 2.5);  // a new opening starts from the defaults
    EXPECT_EQ(ctx.item().fwidth, inchToUnits(33 / 2540.0));
    // The check digit set in the first opening is gone, because a new element starts without it.
    EXPECT_EQ(ctx.item().flags, 0);
}

TEST_F(BarcodeDialog, EditModeShowsTheElement) {
    tItemDat& item = ctx.item();
    item.action = acBarcode;
    item.text = "artnr";
    item.setBarcodeType(bcInterleaved25);
    // An odd count on purpose: showing the element rounds it down to 6, and OK then stores the
    // length for 6 digits.
    item.len = 7;
    item.fwidth = 200;
    item.fsize = 30;
    item.flags = flag::kBarcodeCheck;
    item.orient = 1;
    item.sizex = 3937;
    // This length does not fit the code and must be replaced on OK, not kept.
    item.sizey = 20000;
    int digits = 0;
    QString height, content;
    int orient = -1;
    ASSERT_TRUE(confirmWith(false, [&](TBarcodeForm* d) {
        digits = child<QSpinBox>(d, "SpinEdit1")->value();
        height = child<TFloatEdit>(d, "FloatEdit1")->text();
        content = child<QLineEdit>(d, "Edit1")->text();
        orient = child<TRadioGroup>(d, "OrientBox")->ItemIndex();
    }));
    EXPECT_EQ(digits, 6);
    EXPECT_EQ(height, "10,0");
    EXPECT_EQ(content, "artnr");
    EXPECT_EQ(orient, 1);
    EXPECT_EQ(item.fwidth, 200);
    EXPECT_EQ(item.fsize, 30);
    EXPECT_EQ(item.flags, flag::kBarcodeCheck);
    EXPECT_EQ(item.sizex, 3937);  // across the code at 90°
    // Six digits at 0.02 inch and ratio 3 take 25 narrow and 13 wide bars: 0.02 × 64 = 1.28 inch,
    // or 12800 units. At orientation 1 this is the y size.
    EXPECT_EQ(item.sizey, inchToUnits(0.02 * (25 + 3.0 * 13)));
}

TEST_F(BarcodeDialog, NewBarcodeAfterEditingAnEanCodeHasAnEvenDigitCountToChange) {
    tItemDat& item = ctx.item();
    item.text = "ean";
    item.setBarcodeType(bcEan13);
    item.fwidth = 150;
    item.len = 13;
    ASSERT_TRUE(confirmWith(false, [](TBarcodeForm*) {}));
    // The first opening leaves the digit field disabled at 13. The second has to enable it again
    // and round the 13 down to 12 for 2 of 5.
    bool enabled = false;
    ASSERT_TRUE(confirmWith(
        true, [&](TBarcodeForm* d) { enabled = child<QSpinBox>(d, "SpinEdit1")->isEnabled(); }));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(item.barcodeType(), bcInterleaved25);
    EXPECT_EQ(item.len, 12);
}

TEST_F(BarcodeDialog, EmptyContentStaysOpenAndCancelLeavesTheElement) {
    const tItemDat before = ctx.item();
    bool stayedOpen = false;
    whenModal<TBarcodeForm>([&](TBarcodeForm* d) {
        // The first OK comes with empty content and must do nothing. The text typed afterwards
        // makes Cancel, not the empty field, the reason why the element is unchanged.
        child<QPushButton>(d, "OKBtn")->click();
        stayedOpen = d->isVisible();
        QTest::keyClicks(child<QLineEdit>(d, "Edit1"), "x");
        child<QPushButton>(d, "CancelBtn")->click();
    });
    EXPECT_FALSE(dialog.ExecBarcodeDialog(true));
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(test::sameItem(ctx.item(), before));
}

// Codes of modules: the box is the symbol of the content with its quiet zones (QR 4, DataMatrix
// 1, Code 128 10 modules), the option and the human-readable text are the element's.
TEST_F(BarcodeDialog, CodesOfModulesTakeTheirOptionsAndTheSymbolsExtent) {
    // The option dialog is set to 38 hundredths of a millimetre, so a module is exactly this wide,
    // not 0.015 inch.
    const double w = 38 / 2540.0;
    // The expected sizes add the quiet zone on both sides: QR 21 + 2 × 4 = 29 modules, DataMatrix
    // 18 + 2 = 20 by 8 + 2 = 10 or 12 + 2 = 14, Code 128 68 + 2 × 10 = 88. Text adds 0.11 inch to
    // a matrix symbol but leaves the height of a linear code at 10 mm. The QR levels are stored
    // from 1, so list item 3 gives 4; the DataMatrix shapes are stored from 0.
    struct Case {
        int index;
        const char* content;
        int option;  // item of the option list, -1 for none
        bool text;
        int type, fsize;
        double along, across;  // inches
    } cases[] = {
        // Version 1, 21 × 21 modules, whatever the level for so short a text.
        {6, "Hallo", 3, true, bcQrCode, 4, 29 * w, 29 * w + 0.11},
        {6, "Hallo", 0, false, bcQrCode, 1, 29 * w, 29 * w},
        // The smallest rectangle, 8 × 18, and the smallest square for five codewords, 12 × 12.
        {7, "Hallo", 1, false, bcDataMatrix, 1, 20 * w, 10 * w},
        {7, "Hallo", 0, false, bcDataMatrix, 0, 14 * w, 14 * w},
        // Start, three characters of subset B, check character, stop: 68 modules; 10 mm bars.
        {4, "ABC", -1, true, bcCode128, 0, 88 * w, 10 / 25.4},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(confirmWith(true, [&](TBarcodeForm* d) {
            chooseType(d, c.index);
            EXPECT_FALSE(child<QSpinBox>(d, "SpinEdit1")->isEnabled());
            // Only a linear code takes its height from the field; a matrix's follows its modules.
            EXPECT_EQ(child<TFloatEdit>(d, "FloatEdit1")->isEnabled(), c.type == bcCode128);
            child<QLineEdit>(d, "Edit1")->setText(c.content);
            whenModal<TBcOpt03Dialog>([&](TBcOpt03Dialog* o) {
                // A type without options hides the list, which is why the Code 128 row has -1 and
                // leaves it alone.
                EXPECT_EQ(o->ComboBox1->isVisibleTo(o), c.option >= 0);
                o->SpinEdit1->setValue(38);
                if (c.option >= 0) o->ComboBox1->setCurrentIndex(c.option);
                o->CheckBox1->setChecked(c.text);
                child<QPushButton>(o, "OKBtn")->click();
            });
            child<QPushButton>(d, "ButOpt")->click();
        }));
        const tItemDat& item = ctx.item();
        EXPECT_EQ(item.barcodeType(), c.type) << c.content;
        EXPECT_EQ(item.fsize, c.fsize) << c.type;
        EXPECT_EQ(item.flags, c.text ? flag::kBarcodeText : 0) << c.type;
        EXPECT_EQ(item.fwidth, 150);
        EXPECT_EQ(item.sizex, inchToUnits(c.along)) << c.type;
        EXPECT_EQ(item.sizey, inchToUnits(c.across)) << c.type;
        EXPECT_TRUE(ctx.messages.messages.isEmpty());
        // Another opening as a new element starts from the defaults again.
        ctx.item() = tItemDat{};
        // The form clears this field on opening anyway; here it just keeps the rows apart.
        child<QLineEdit>(&dialog, "Edit1")->clear();
    }
}

TEST_F(BarcodeDialog, AContentTheTypeCannotEncodeIsToldAndKeepsTheDialogOpen) {
    // The first row fails on a character, the second on the missing brackets, and the third on its
    // check digit: the weighted sum of the digits before it is 89, which calls for 1, not 2.
    struct Case {
        int index;
        const char* content;
        const char* message;
    } cases[] = {
        {4, "Ж", "Der Inhalt \"Ж\" enthält Zeichen, die Code 128 nicht codieren kann."},
        {5, "4006381333931",
         "Der Inhalt \"4006381333931\" ist keine gültige GS1-Angabe (Datenbezeichner in eckigen "
         "Klammern)."},
        {5, "[01]04006381333932",
         "Der Inhalt \"[01]04006381333932\" ist keine gültige GS1-Angabe (Datenbezeichner in "
         "eckigen Klammern)."},
    };
    for (const Case& c : cases) {
        // The recorded messages pile up over the rows, and each row expects exactly one.
        ctx.messages.messages.clear();
        const tItemDat before = ctx.item();
        bool stayedOpen = false;
        whenModal<TBarcodeForm>([&](TBarcodeForm* d) {
            chooseType(d, c.index);
            child<QLineEdit>(d, "Edit1")->setText(QString::fromUtf8(c.content));
            child<QPushButton>(d, "OKBtn")->click();
            stayedOpen = d->isVisible();
            // After the refused OK the dialog is still in exec; without Cancel the test would
            // hang.
            child<QPushButton>(d, "CancelBtn")->click();
        });
        EXPECT_FALSE(dialog.ExecBarcodeDialog(true));
        EXPECT_TRUE(stayedOpen) << c.content;
        ASSERT_EQ(ctx.messages.messages.size(), 1) << c.content;
        EXPECT_EQ(ctx.messages.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(test::sameItem(ctx.item(), before));
    }
}

TEST_F(BarcodeDialog, EditingAQrCodeShowsItsOptionsAndAnUnknownTypeIsLeftAlone) {
    tItemDat& item = ctx.item();
    item.action = acBarcode;
    item.text = "https://zedor.example";
    item.setBarcodeType(bcQrCode);
    // The levels are stored from 1, so a stored 3 must show as list index 2.
    item.fsize = 3;
    item.fwidth = 200;
    item.flags = flag::kBarcodeText;
    int level = -1;
    bool text = false;
    ASSERT_TRUE(confirmWith(false, [&](TBarcodeForm* d) {
        whenModal<TBcOpt03Dialog>([&](TBcOpt03Dialog* o) {
            level = o->ComboBox1->currentIndex();
            text = o->CheckBox1->isChecked();
            // Cancelling the options and then pressing OK must write the loaded option and text
            // flag back unchanged.
            child<QPushButton>(o, "CancelBtn")->click();
        });
        child<QPushButton>(d, "ButOpt")->click();
    }));
    EXPECT_EQ(level, 2);
    EXPECT_TRUE(text);
    EXPECT_EQ(item.fsize, 3);
    EXPECT_EQ(item.flags, flag::kBarcodeText);

    // A number without a row in the table. No handler is registered, because the call has to
    // return before exec; a dialog that opened here would block the test.
    item.setBarcodeType(42);
    const tItemDat before = item;
    EXPECT_FALSE(dialog.ExecBarcodeDialog(false));
    EXPECT_TRUE(test::sameItem(item, before));
    ASSERT_EQ(ctx.messages.messages.size(), 1);
    EXPECT_EQ(
        ctx.messages.messages[0].text,
        QString::fromUtf8("Der Barcode-Typ 42 ist dieser Version nicht bekannt; das Element bleibt "
                          "unverändert."));
}

}  // namespace
}  // namespace plenvo
