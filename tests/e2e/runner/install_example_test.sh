#!/usr/bin/env bash
# Installs the build tree into a private prefix, builds examples/module against the installed
# library through find_package(Portiva), and runs the installed portiva with it on a small
# installation folder. Usage: install_example_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
work="$(mktemp -d /tmp/portiva-install-XXXXXX)"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
test -f "$work/prefix/include/portiva/runner/core/transfer_module.h"
cmake -S "$source/examples/module" -B "$work/module" -G Ninja \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/module" >/dev/null

base="$work/kasse"
mkdir -p "$base/PROGS" "$base/SYS" "$base/Daten" "$base/lock"
printf '[GENERAL]\r\nSTATION=Nord\r\n[DIRECTORIES]\r\nDATA=Daten\r\n[KQ]\r\nTable=kunden\r\n' \
  >"$base/TILVERO.INI"
# A table of the data folder, written by an independent writer.
/usr/bin/python3 - "$base/Daten/kunden.dbf" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1], "name C(20)", codepage="cp1252")
t.open(dbf.READ_WRITE)
for n in ("Anna", "Bernd"):
    t.append((n,))
t.close()
PY
cp "$work/module/kq_imprt.so" "$work/module/kq_exprt.so" "$base/PROGS/"

env -u DISPLAY -u WAYLAND_DISPLAY -u SSH_CONNECTION -u XRDP_SESSION -u SESSIONNAME \
  LC_ALL=de_DE.UTF-8 PORTIVA_LOCKDIR="$base/lock" QT_QPA_PLATFORM=offscreen \
  "$work/prefix/bin/portiva" --base "$base" IMPORT 2>"$work/stderr"

log="$base/LOG/PORTIVA.LOG"
grep -q $'IMPORT Start (' "$log"
grep -qa $':  KQ_IMPRT (.T.): kunden mit 2 S\xe4tzen, Station NORD\r$' "$log"
grep -q $': IMPORT End \r$' "$log"
grep -q 'PORTIVA Zeile: KQ_IMPRT (.T.): kunden mit 2 Sätzen, Station NORD' "$work/stderr"
echo "installed example module ran"
