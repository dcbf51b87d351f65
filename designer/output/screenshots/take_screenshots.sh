#!/usr/bin/env bash
# Screenshots of the preview window and the printer setup dialog under a virtual X server.
# Usage: take_screenshots.sh OUTDIR   (BUILD_DIR names the build folder, default build/)
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
out="$(mkdir -p "$1" && cd "$1" && pwd)"
cmake --build "$build" --target designer_output_screenshots -j 8 >/dev/null
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/bin/designer_output_screenshots" "$out"
