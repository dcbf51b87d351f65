/*
 * Checks row by row that an argument list yields the expected word, NOTS switch and transfer, then
 * tries the base folder and help options on their own.
 */
#include "runner/app/start_parameters.h"

#include <gtest/gtest.h>

namespace portiva {
namespace {

TEST(StartParameters, FirstTextDecides) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> word;
        bool nots;
        Transfer transfer;
    };
    const std::vector<Case> cases = {
        {{}, std::nullopt, false, Transfer::None},
        {{"IMPORT"}, "IMPORT", false, Transfer::Import},
        {{"export"}, "export", false, Transfer::Export},
        {{"IMPORTX"}, "IMPORTX", false, Transfer::Import},
        {{"NOTS", "IMPORT"}, "IMPORT", true, Transfer::Import},
        {{"nots2", "Export"}, "Export", true, Transfer::Export},
        {{"NOTS"}, "NOTS", true, Transfer::None},
        {{"KASSE", "IMPORT"}, "KASSE", false, Transfer::None},
        {{"XIMPORT"}, "XIMPORT", false, Transfer::None},
        {{"--base", "/opt/taldor", "EXPORT"}, "EXPORT", false, Transfer::Export},
        {{"--base", "/opt/taldor"}, std::nullopt, false, Transfer::None},
    };
    for (const Case& c : cases) {
        const StartParameters p = readStartParameters(c.args);
        // The argument list is printed on failure because the rows have no names.
        EXPECT_EQ(p.word, c.word) << ::testing::PrintToString(c.args);
        EXPECT_EQ(p.nots, c.nots) << ::testing::PrintToString(c.args);
        // A row without a word has no transfer to compare, so its last column is not looked at.
        if (p.word) {
            EXPECT_EQ(transferOf(*p.word), c.transfer);
        }
    }
    // The optional compares directly with the text, so an unset folder would fail here too.
    EXPECT_EQ(readStartParameters({"--base", "/b", "IMPORT"}).baseDirectory, "/b");
    EXPECT_TRUE(readStartParameters({"--help"}).help);
}

}  // namespace
}  // namespace portiva
