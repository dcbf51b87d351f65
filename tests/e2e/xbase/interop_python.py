#!/usr/bin/env python3
"""Tables written by `xbase create/append` read back identically with the Python dbf module,
and tables written by the dbf module read identically with `xbase list`.

Usage: interop_python.py XBASE_TOOL
"""
import datetime
import decimal
import os
import subprocess
import sys
import tempfile

import dbf

from tool_listing import unescape

TOOL = sys.argv[1]
ENV = dict(os.environ, LC_ALL="C.UTF-8")
MEMO = "Zeile eins mit Umlauten äöü ß €\r\nZeile zwei\t mit Tab " + "x" * 300

# (layout, field list, rows); each row maps field -> (command-line text, expected value)
CASES = [
    ("plain", "identnr C(8), name C(20), menge N(5,0), preis N(8,2), eingang D, ok L", [
        {"identnr": ("00000042", "00000042"), "name": ("Größe ä€", "Größe ä€"),
         "menge": ("17", 17), "preis": ("-12.5", -12.5), "eingang": ("2024-03-05", datetime.date(2024, 3, 5)),
         "ok": ("T", True)},
        {"identnr": ("7", "7"), "menge": ("0", 0), "ok": ("F", False)},
    ]),
    ("memo", "identnr C(8), menge N(5,0), notiz M, ok L", [
        {"identnr": ("1", "1"), "menge": ("99999", 99999), "notiz": (MEMO, MEMO), "ok": ("T", True)},
        {"identnr": ("2", "2"), "notiz": ("kurz", "kurz")},
        {"identnr": ("3", "3")},
    ]),
    ("vfp", "identnr C(8), name C(10) null, menge I, preis Y, stamp T null, notiz M, wert B, "
            "eingang D null", [
        {"identnr": ("1", "1"), "name": ("Müller", "Müller"), "menge": ("-5", -5),
         "preis": ("1234.5678", decimal.Decimal("1234.5678")),
         "stamp": ("2024-03-05 13:45:10", datetime.datetime(2024, 3, 5, 13, 45, 10)),
         "notiz": (MEMO, MEMO), "wert": ("2.25", 2.25), "eingang": ("2023-12-31", datetime.date(2023, 12, 31))},
        {"identnr": ("2", "2"), "name": (".NULL.", None), "menge": ("2147483647", 2147483647),
         "stamp": (".NULL.", None), "eingang": (".NULL.", None)},
    ]),
]

failures = []


def check(what, got, want):
    if got is dbf.Null:
        got = None
    if isinstance(want, float) or isinstance(got, float):
        ok = got is not None and want is not None and abs(float(got) - float(want)) < 1e-9
    elif isinstance(want, str) and isinstance(got, str):
        ok = got.rstrip(" ") == want.rstrip(" ")
    else:
        ok = got == want
    if not ok:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def xbase(*args):
    r = subprocess.run([TOOL, *args], env=ENV, capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit(f"xbase {' '.join(args)} failed: {r.stderr}")
    return r.stdout


def xbase_list(path):
    lines = xbase("list", path).rstrip("\n").split("\n")
    names = [n.lower() for n in lines[0].split("\t")[1:]]
    return [dict(zip(names, map(unescape, line.split("\t")[1:]))) for line in lines[1:]]


def written_by_xbase(work):
    for layout, fields, rows in CASES:
        path = os.path.join(work, f"x_{layout}.dbf")
        xbase("create", path, "--fields", fields, "--layout", layout)
        for row in rows:
            xbase("append", path, *[f"{k}={v[0]}" for k, v in row.items()])
        table = dbf.Table(path)
        table.open(dbf.READ_ONLY)
        check(f"{layout} count", len(table), len(rows))
        for n, (record, row) in enumerate(zip(table, rows)):
            for name, (_, want) in row.items():
                check(f"{layout} rec {n + 1} {name}", record[name], want)
        table.close()


def written_by_python(work):
    layouts = [
        ("db3", "identnr C(8); name C(20); menge N(5,0); preis N(8,2); eingang D; ok L"),
        ("fp", "identnr C(8); menge N(6,1); notiz M; ok L"),
        ("vfp", "identnr C(8); menge I; preis Y; stamp T; notiz M; wert B; eingang D"),
    ]
    values = {
        "identnr": ["00000001", "2"], "name": ["Größe ä€", ""], "menge": [12, -3],
        "preis": [decimal.Decimal("9.99"), decimal.Decimal("0")], "eingang": [datetime.date(2024, 2, 29), None],
        "ok": [True, False], "notiz": [MEMO, "kurz"],
        "stamp": [datetime.datetime(2024, 2, 29, 23, 59, 58), None], "wert": [0.5, -1e10],
    }
    for kind, layout in layouts:
        path = os.path.join(work, f"p_{kind}.dbf")
        table = dbf.Table(path, layout, dbf_type=kind, codepage="cp1252")
        table.open(dbf.READ_WRITE)
        names = table.field_names
        for i in range(2):
            table.append(tuple(values[n][i] for n in names))
        table.close()
        table.open(dbf.READ_ONLY)
        expected = [{n: record[n] for n in names} for record in table]
        table.close()
        listed = xbase_list(path)
        check(f"{kind} count", len(listed), len(expected))
        for n, (got, want) in enumerate(zip(listed, expected)):
            for name, value in want.items():
                shown = got.get(name)
                if value is None:
                    check(f"{kind} rec {n + 1} {name}", shown, "")
                elif isinstance(value, bool):
                    check(f"{kind} rec {n + 1} {name}", shown, "T" if value else "F")
                elif isinstance(value, (int, float, decimal.Decimal)):
                    check(f"{kind} rec {n + 1} {name}", float(shown), float(value))
                elif isinstance(value, datetime.datetime):
                    check(f"{kind} rec {n + 1} {name}", shown, value.strftime("%Y-%m-%d %H:%M:%S"))
                elif isinstance(value, datetime.date):
                    check(f"{kind} rec {n + 1} {name}", shown, value.isoformat())
                else:
                    check(f"{kind} rec {n + 1} {name}", shown, value)


with tempfile.TemporaryDirectory() as work:
    written_by_xbase(work)
    written_by_python(work)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
