#!/usr/bin/env bash
# Takes the screenshots of the designer's main window under Xvfb (not run by ctest).
# German number formats (Qt's own locale data; no system locale needed).
# Usage: take_main_screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
build="${1:-/tmp/build-program}"
out="${2:-$build/screenshots/main_window}"
cmake --build "$build" -j8 --target designer_main_screenshots
LANG=de_DE.UTF-8 LC_ALL= QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
  "$build/bin/designer_main_screenshots" "$out"
