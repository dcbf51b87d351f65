/*
 * Runs the settings file lookup against a temporary installation with made-up environments. Each
 * case starts without a per-user folder, optionally writes the per-user file, and compares the
 * chosen path. The base file is written in lower case, so the expected paths also show that its
 * name is found regardless of case.
 */
#include "runner/app/settings_location.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "tests/support/test_installation.h"

namespace portiva {
namespace {

TEST(SettingsLocation, RemoteLoginTakesThePerUserFileUnlessNots) {
    samples::TestInstallation inst;
    inst.writeFile("base/tilvero.ini", "[GENERAL]\r\n");
    const std::string base = inst.path("base/");
    const std::string userData = inst.path("data");
    struct Case {
        std::map<std::string, std::string> env;
        bool ownFile;
        bool nots;
        std::string expected;
    };
    const std::string own = userData + "/TALDOR/TILVERO.INI";
    // The last two cases cover the fallback in a remote login: one has the per-user file but sets
    // nots, the other lacks the file.
    const std::vector<Case> cases = {
        {{}, true, false, base + "tilvero.ini"},
        {{{"SSH_CONNECTION", "10.0.0.2 5000 10.0.0.1 22"}}, true, false, own},
        {{{"XRDP_SESSION", "1"}}, true, false, own},
        {{{"SESSIONNAME", "RDP-Tcp#3"}}, true, false, own},
        {{{"SESSIONNAME", "Console"}}, true, false, base + "tilvero.ini"},
        {{{"SSH_CONNECTION", "x"}}, true, true, base + "tilvero.ini"},
        {{{"SSH_CONNECTION", "x"}}, false, false, base + "tilvero.ini"},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left, since a leftover per-user file would be picked up by
        // the last case.
        std::filesystem::remove_all(userData);
        if (c.ownFile) inst.writeFile("data/TALDOR/TILVERO.INI", "[GENERAL]\r\n");
        std::map<std::string, std::string> env = c.env;
        env["XDG_DATA_HOME"] = userData;
        const Environment read = [&](const char* n) { return env.count(n) ? env.at(n) : ""; };
        EXPECT_EQ(locateSettingsFile(base, c.nots, read), c.expected);
        // Holds in the case without an own file as well, because the lookup creates the folder
        // before searching it.
        if (remoteLogin(read) && !c.nots) {
            EXPECT_TRUE(std::filesystem::is_directory(userData + "/TALDOR"));  // made anyway
        }
    }
    // No variable is set and the base folder has no settings file, so the result is empty.
    const Environment none = [](const char*) { return std::string(); };
    EXPECT_EQ(locateSettingsFile(inst.path("leer/"), false, none), "");
}

}  // namespace
}  // namespace portiva
