#!/usr/bin/env python3
"""`xbase list` reads every table of the folder of tables written by other programs as Python's
dbf module and Perl's XBase module read them (external/expected.json, written from both by
external/make_expected.py), or refuses a damaged one with a one-line reason.

Usage: external_tables.py XBASE_TOOL FOLDER
"""
import hashlib
import json
import os
import subprocess
import sys

from tool_listing import unescape

TOOL, FOLDER = sys.argv[1], sys.argv[2]
if not os.path.isdir(FOLDER):
    print(f"skipped: {FOLDER} is not there")
    sys.exit(77)
EXPECTED = json.load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "external", "expected.json")))
LATIN1 = "latin_1"
failures = []


def same(got, want):
    if want is None:  # no reader gives this value right (see make_expected.py)
        return True
    if isinstance(want, dict):
        data = got.encode(LATIN1)
        return len(data) == want["length"] and hashlib.sha256(data).hexdigest() == want["sha256"]
    if got == want:
        return True
    try:
        g, w = float(got), float(want)
    except ValueError:
        return False
    return abs(g - w) <= 1e-9 * max(1.0, abs(w))


def check(rel, want):
    path = os.path.join(FOLDER, rel)
    r = subprocess.run([TOOL, "list", path, "--raw", "--deleted"], capture_output=True)
    err = r.stderr.decode("utf-8", "replace")
    if "refused" in want:
        lines = err.strip().split("\n")
        if r.returncode != 1 or len(lines) != 1 or not lines[0].startswith("xbase: ") or want["refused"] not in lines[0]:
            failures.append(f"{rel}: want refused with {want['refused']!r}, got exit {r.returncode}: {err!r}")
        return
    if r.returncode != 0:
        failures.append(f"{rel}: exit {r.returncode}: {err.strip()}")
        return
    lines = r.stdout.decode(LATIN1).split("\n")
    if lines[-1] == "":
        lines.pop()
    head = lines[0].split("\t")
    if [n.upper() for n in head[1:]] != want["fields"]:
        failures.append(f"{rel}: fields {head[1:]}, want {want['fields']}")
        return
    rows = lines[1:]
    if len(rows) != len(want["records"]):
        failures.append(f"{rel}: {len(rows)} records, want {len(want['records'])}")
    for n, (line, expected) in enumerate(zip(rows, want["records"]), start=1):
        cells = line.split("\t")
        recno, values = cells[0], [unescape(c) for c in cells[1:]]
        if recno != f"{n}{'*' if expected[0] == '*' else ''}":
            failures.append(f"{rel} record {n}: listed as {recno!r}")
        for name, got, value in zip(want["fields"], values, expected[1:]):
            if not same(got, value):
                shown = value if not isinstance(value, dict) else f"<{value['length']} bytes>"
                failures.append(f"{rel} record {n} {name}: {got[:80]!r}, want {str(shown)[:80]!r}")


for rel, want in sorted(EXPECTED.items()):
    check(rel, want)
missing = sorted(set(EXPECTED) - {os.path.relpath(os.path.join(r, f), FOLDER)
                                  for r, _, fs in os.walk(FOLDER) for f in fs})
for rel in missing:
    failures.append(f"{rel}: not in the folder")

if failures:
    print("\n".join(failures[:200]))
    print(f"{len(failures)} differences")
    sys.exit(1)
print(f"ok: {len(EXPECTED)} tables")
