/*
 * Runs BarcodeProblem over a table of values and expects either no objection or a reason
 * containing a given fragment. Fragments keep the cases independent of the full German wording
 * while still telling the kinds of refusal apart.
 */
#include "barcode_check.h"

#include <gtest/gtest.h>

#include "designer/model/template_columns.h"

namespace plenvo {
namespace {

// Pairs of cases differ in one input to isolate a rule: "12345" with count 6 fails without the
// check flag and passes with it. "123450" fails because the check digit of 12345 is 7 (sum 33).
// The EAN-8 cases pass count 0 and still expect 8 digits.
TEST(BarcodeCheck, NamesWhatWouldNotEncodeAsItStands) {
    struct Case {
        int type, n;
        bool check;
        const char* value;
        const char* problem;  // a part of the reason, "" when the value encodes
    } cases[] = {
        {bcEan13, 13, false, "4006381333931", ""},
        {bcEan13, 13, false, "  4006381333931  ", ""},
        {bcEan13, 13, true, "400638133393", ""},
        {bcEan13, 13, true, "4006381333931", ""},
        {bcEan13, 13, false, "40063813339A1", "andere Zeichen"},
        {bcEan13, 13, false, "ABC", "andere Zeichen"},
        {bcEan13, 13, false, "400638133393", "12 Ziffern statt 13"},
        {bcEan13, 13, true, "40063813339", "11 Ziffern statt 12 oder 13"},
        {bcEan13, 13, false, "4006381333932", "Prüfziffer"},
        {bcEan13, 13, true, "4006381333932", "Prüfziffer"},
        {bcEan13, 13, false, "", "leer"},
        {bcEan8, 0, false, "96385074", ""},
        {bcEan8, 0, false, "96385075", "Prüfziffer"},
        {bcEan8, 0, true, "9638507", ""},
        {bcInterleaved25, 6, false, "123456", ""},
        {bcInterleaved25, 6, false, "12345", "5 Ziffern statt 6"},
        {bcInterleaved25, 6, true, "12345", ""},
        {bcInterleaved25, 6, true, "123450", "Prüfziffer"},
        {bcCode39, 10, false, "abc-12 /$", ""},
        {bcCode39, 3, false, "A_B", "\"_\""},
        {bcCode39, 3, false, "ABCD", "länger als 3"},
        {bcCode39, 3, false, "\xe4", "Zeichen, die Code 39"},
    };
    for (const Case& c : cases) {
        const std::string problem = BarcodeProblem(c.type, c.n, c.check, c.value);
        // Acceptance needs its own comparison: searching for an empty fragment succeeds in every
        // string, so a refusal would go unnoticed.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.value;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.value << ": " << problem;
        }
    }
}

}  // namespace
}  // namespace plenvo
