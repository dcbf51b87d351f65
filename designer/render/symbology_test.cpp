/*
 * Checks the symbology table by type number: row order, fixed and chosen digit counts, and the
 * messages BarcodeProblem gives for bad values.
 */
#include "symbology.h"

#include <gtest/gtest.h>

#include "barcode_check.h"

namespace plenvo {
namespace {

TEST(Symbology, RowsInTheListOrderWithTheirNumbers) {
    const char* names[] = {
        "2-of-5-Interleaved", "EAN-8", "EAN-13", "Code39", "Code128", "GS1-128", "QR-Code",
        "DataMatrix",         "PDF417"};
    int type = 1;
    for (const char* name : names) {
        const Symbology* s = FindSymbology(type);
        ASSERT_NE(s, nullptr) << type;
        EXPECT_EQ(s->name, name);
        // Comparing addresses shows that the lookup returns the table's own row, at index type -
        // 1.
        EXPECT_EQ(&Symbologies()[static_cast<std::size_t>(type - 1)], s);
        ++type;
    }
    EXPECT_EQ(FindSymbology(0), nullptr);
    EXPECT_EQ(FindSymbology(127), nullptr);
    EXPECT_EQ(SymbolLength(127, 8, 1, 2.5), 0);
}

TEST(Symbology, FixedCountsAndChecksByRow) {
    EXPECT_EQ(FindSymbology(2)->digits(5), 8);
    EXPECT_EQ(FindSymbology(3)->digits(5), 13);
    EXPECT_EQ(FindSymbology(1)->digits(6), 6);
    // The first twelve digits give the weighted sum 89, so the check digit would have to be 1, not
    // 2.
    EXPECT_EQ(BarcodeProblem(3, 0, false, "4006381333932"), "hat eine falsche Prüfziffer");
    EXPECT_EQ(BarcodeProblem(1, 6, false, "123456"), "");
    EXPECT_EQ(BarcodeProblem(4, 2, false, "ABC"), "ist länger als 2 Zeichen");
    EXPECT_EQ(BarcodeProblem(77, 2, false, "1"), "hat eine unbekannte Barcode-Art");
}

}  // namespace
}  // namespace plenvo
