// The runner's tests' name for the shared throw-away installation folder
// (tests/support/test_installation.h).
#pragma once

#include "tests/support/test_installation.h"

namespace portiva::testing {
using samples::TestInstallation;
}  // namespace portiva::testing
