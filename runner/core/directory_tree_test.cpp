/*
 * Checks how the base directory is chosen, how defaults adopt the spelling on disk, how override
 * values become paths and how a data override reaches the private folder. Whole strings are
 * compared, so the trailing slash is tested along with the path.
 */
#include "runner/core/directory_tree.h"

#include <gtest/gtest.h>

#include "tests/support/test_installation.h"

namespace portiva {
namespace {

using samples::TestInstallation;

TEST(DirectoryTree, BaseDirectoryFromArgumentEnvironmentOrProgram) {
    unsetenv("TALDOR_BASEDIR");
    EXPECT_EQ(resolveBaseDirectory(std::string("/srv/taldor")), "/srv/taldor/");
    EXPECT_EQ(resolveBaseDirectory(std::string("/srv/taldor/")), "/srv/taldor/");
    setenv("TALDOR_BASEDIR", "/opt/kasse", 1);
    EXPECT_EQ(resolveBaseDirectory(std::nullopt), "/opt/kasse/");
    // The variable is still set here, which shows that the argument wins over it.
    EXPECT_EQ(resolveBaseDirectory(std::string("/srv/x")), "/srv/x/");
    unsetenv("TALDOR_BASEDIR");
    // The folder of this test program.
    EXPECT_EQ(resolveBaseDirectory(std::nullopt), std::string(BUILD_BIN_DIR) + "/");
}

TEST(DirectoryTree, DefaultsBelowTheBaseDirectory) {
    TestInstallation inst;
    // Both folders differ from the default names PROGS and DATEN only in case. SYS and POSFORMS
    // are not created here and keep the default spelling.
    inst.makeDir("Progs");
    inst.makeDir("daten");
    RunnerGlobals g;
    setDefaultDirectories(g, inst.base());
    EXPECT_EQ(g.progdir, inst.path("Progs/"));
    EXPECT_EQ(g.datdir, inst.path("daten/"));
    EXPECT_EQ(g.sysdir, inst.path("SYS/"));
    EXPECT_EQ(g.posdir, inst.path("POSFORMS/"));
    EXPECT_EQ(g.prvdir, g.datdir);
}

TEST(DirectoryTree, OverrideValues) {
    TestInstallation inst;
    inst.makeDir("Daten/Filiale");
    setenv("PORTIVA_TEST_ROOT", "Daten", 1);
    // The first two rows match an existing folder at both levels; "NEU" has none and stays as
    // written. In the ".." row `parent_path` is called twice because the first call only drops the
    // trailing slash of the base. An unset variable keeps its percent signs.
    struct Case {
        const char* value;
        std::string dir;
    } cases[] = {
        {"%PORTIVA_TEST_ROOT%\\FILIALE", inst.path("Daten/Filiale/")},
        {"daten\\filiale\\", inst.path("Daten/Filiale/")},
        {"NEU\\Ordner", inst.path("NEU/Ordner/")},
        {"..\\Nachbar",
         std::filesystem::path(inst.base()).parent_path().parent_path().string() + "/Nachbar/"},
        {"/srv/Daten", "/srv/Daten/"},
        {"%PORTIVA_TEST_UNSET%", inst.path("%PORTIVA_TEST_UNSET%/")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directoryValue(inst.base(), c.value), c.dir) << c.value;
}

TEST(DirectoryTree, PrivateFollowsTheDataOverride) {
    TestInstallation inst;
    // PRIVATE and IMPORT are left out on purpose: the first must follow DATA, the second must keep
    // its default.
    inst.writeFile("TILVERO.INI", "[DIRECTORIES]\r\nDATA=/srv/daten\r\nPICTURES=Bilder\r\n");
    RunnerGlobals g;
    setDefaultDirectories(g, inst.base());
    applyDirectoryOverrides(g, IniAccess(inst.path("TILVERO.INI")));
    EXPECT_EQ(g.datdir, "/srv/daten/");
    EXPECT_EQ(g.prvdir, "/srv/daten/");
    EXPECT_EQ(g.picdir, inst.path("Bilder/"));
    EXPECT_EQ(g.impdir, inst.path("IMPORT/"));
}

}  // namespace
}  // namespace portiva
