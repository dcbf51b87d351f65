/*
 * Pins down the arithmetic of the element and page records: alignment bits, barcode type, rounding
 * to units, the box around its anchor, and the page's reset and block size. Each test builds its
 * own records, so their order does not matter.
 */
#include "designer/model/item_dat.h"

#include <gtest/gtest.h>

#include "designer/model/page_dat.h"
#include "designer/model/template_columns.h"
#include "designer/model/units.h"

namespace plenvo {
namespace {

TEST(ItemDat, AlignmentReadsCentreFirstAndSettingClearsBothBits) {
    tItemDat d;
    // The extra bit 0x04 stands for unrelated flags, which setting the alignment must leave alone.
    d.flags = flag::kExprCentre | flag::kExprRight | 0x04;
    EXPECT_EQ(d.alignment(), 1);
    d.setAlignment(2);
    EXPECT_EQ(d.flags, flag::kExprRight | 0x04);
    d.setAlignment(0);
    EXPECT_EQ(d.flags, 0x04);
    EXPECT_EQ(d.alignment(), 0);
}

TEST(ItemDat, BarcodeTypeIsMaskedOnSetAndReadFromTheLowByte) {
    tItemDat d;
    // 0x83 & 0x7F is 0x03: the top bit of the byte is dropped on setting.
    d.setBarcodeType(0x83);
    EXPECT_EQ(d.subcmd, 0x03);
    // Written directly, the high byte stays in subcmd, and reading has to ignore it: 0x0104 gives
    // 4.
    d.subcmd = 0x0104;
    EXPECT_EQ(d.barcodeType(), 4);
}

TEST(ItemDat, InchAccessorsRoundToWholeUnitsWithHalvesToEven) {
    // Halves go to the even neighbour, so 1.5 and 2.5 both give 2; the last value lies just above
    // a half and goes up.
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(1.5), 2);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(2.5000001), 3);
    tItemDat d;
    // 0.00004 inch is 0.4 units and rounds to 0; a third of an inch is 3333.3 units.
    d.setPosxInch(0.00004);
    d.setPosyInch(1.0 / 3);
    d.setSizexInch(1.25);
    EXPECT_EQ(d.posx, 0);
    EXPECT_EQ(d.posy, 3333);
    EXPECT_EQ(d.sizex, 12500);
    EXPECT_DOUBLE_EQ(d.sizexInch(), 1.25);
}

TEST(ItemDat, BoxFollowsTheAnchorCornerOfEachOrientation) {
    struct Case {
        int orient;
        ItemBox box;
    } cases[] = {
        {0, {10000, 20000, 13000, 25000}},
        {1, {10000, 15000, 13000, 20000}},  // 90°: y from 1.5 to 2 inches
        {2, {7000, 15000, 10000, 20000}},
        {3, {7000, 20000, 10000, 25000}},
    };
    // The anchor and extents stay the same in all cases, so the bounds differ through the
    // orientation alone. The orientation is printed on failure to tell the cases apart.
    for (const auto& c : cases) {
        tItemDat d;
        d.posx = 10000;
        d.posy = 20000;
        d.sizex = 3000;
        d.sizey = 5000;
        d.orient = static_cast<std::uint8_t>(c.orient);
        const ItemBox b = d.box();
        EXPECT_EQ(b.left, c.box.left) << c.orient;
        EXPECT_EQ(b.top, c.box.top) << c.orient;
        EXPECT_EQ(b.right, c.box.right) << c.orient;
        EXPECT_EQ(b.bottom, c.box.bottom) << c.orient;
    }
}

TEST(PageDat, ResetKeepsLabelSizeAndFont) {
    tPageDat p;
    p.width = 27559;
    p.height = 14173;
    p.fontName = "Arial";
    p.hgap = p.vgap = p.lmargin = p.tmargin = 100;
    p.across = 3;
    p.down = 8;
    // Any non-zero value serves here, as reset() has to bring the flags to 0.
    p.flags = 0xC8;
    p.reset();
    EXPECT_EQ(p.width, 27559);
    EXPECT_EQ(p.height, 14173);
    EXPECT_EQ(p.fontName, "Arial");
    EXPECT_EQ(p.hgap + p.vgap + p.lmargin + p.tmargin + p.flags, 0);
    // The counts return to 1, not 0, so the page still holds one label.
    EXPECT_EQ(p.across, 1);
    EXPECT_EQ(p.down, 1);
}

TEST(PageDat, BlockCoversLabelsAndTheGapsBetweenThem) {
    tPageDat p;
    p.width = 1000;
    p.height = 500;
    p.hgap = 100;
    p.vgap = 50;
    p.across = 3;
    p.down = 2;
    // Gaps lie between labels, one fewer than the labels: 3 * 1000 + 2 * 100 = 3200, and 2 * 500 +
    // 1 * 50 = 1050.
    EXPECT_EQ(p.blockWidth(), 3200);
    EXPECT_EQ(p.blockHeight(), 1050);

    // The largest sizes and gaps a file can give, 32 labels across and down.
    p.width = p.hgap = INT32_MAX;
    p.height = p.vgap = INT32_MIN;
    p.across = p.down = 32;
    // 32 labels and 31 gaps of the same size make 63 times that size, which needs 64-bit
    // arithmetic.
    EXPECT_EQ(p.blockWidth(), 63 * std::int64_t(INT32_MAX));
    EXPECT_EQ(p.blockHeight(), 63 * std::int64_t(INT32_MIN));
    EXPECT_DOUBLE_EQ(p.blockWidthInch(), 63 * (INT32_MAX / 10000.0));
}

}  // namespace
}  // namespace plenvo
