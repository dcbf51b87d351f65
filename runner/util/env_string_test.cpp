/*
 * Checks the expansion against one variable that is set and one that is removed first, so that the
 * outcome does not depend on the caller's environment.
 */
#include "runner/util/env_string.h"

#include <gtest/gtest.h>

namespace portiva {
namespace {

TEST(EnvString, ExpandsSetReferencesAndKeepsTheRest) {
    setenv("PORTIVA_ENV_A", "/srv/a", 1);
    unsetenv("PORTIVA_ENV_UNSET");
    EXPECT_EQ(ExpEnvString("%PORTIVA_ENV_A%\\daten"), "/srv/a\\daten");
    EXPECT_EQ(ExpEnvString("x%PORTIVA_ENV_A%%PORTIVA_ENV_A%"), "x/srv/a/srv/a");
    EXPECT_EQ(ExpEnvString("%PORTIVA_ENV_UNSET%\\x"), "%PORTIVA_ENV_UNSET%\\x");
    // The "%" that closes the unset name opens the next reference.
    EXPECT_EQ(ExpEnvString("%PORTIVA_ENV_UNSET%PORTIVA_ENV_A%"), "%PORTIVA_ENV_UNSET/srv/a");
    EXPECT_EQ(ExpEnvString("100% sicher"), "100% sicher");
    EXPECT_EQ(ExpEnvString("%%"), "%%");
    EXPECT_EQ(ExpEnvString(std::string(300, 'x')).size(), 254u);
}

}  // namespace
}  // namespace portiva
