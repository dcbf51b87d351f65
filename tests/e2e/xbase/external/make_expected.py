#!/usr/bin/env python3
"""Writes expected.json: what Python's dbf module and Perl's XBase module read from each table
of the folder of tables written by other programs. external_tables.py compares `xbase list`
with it. Run again when the folder changes:

    make_expected.py FOLDER > expected.json

Values are given as `xbase list --raw` prints them: texts as their bytes without trailing
blanks (JSON code points 0-255), numbers as the readers give them (compared as numbers), dates
YYYY-MM-DD, date-times "YYYY-MM-DD hh:mm:ss", logicals T/F, "" for blank, ".NULL." for NULL.
Both readers get a copy of the table in a temporary folder with the memo file beside it under
the lower-case name they look for; nothing of the tables is written anywhere else.

Where both readers read a value, they must agree or the table is listed in PREFER with the
reader that is right and why. Tables neither reader can be trusted with are in REFUSED with
the reason `xbase` gives.
"""
import datetime
import contextlib
import decimal
import hashlib
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile

import dbf

HERE = os.path.dirname(os.path.abspath(__file__))

# Damaged tables (or layouts the installation never meets) that `xbase` refuses with a one-line
# reason: the part of the reason the test looks for, and why.
REFUSED = {
    "dbase-rs/stations_with_deleted.dbf": ("Satzlänge passt nicht zu den Feldern", "both readers refuse: record length 1016, fields 1017"),
    "dbd-xbase/rooms.dbf": ("Feldliste endet mit 0x0A statt 0x0D", "field list ended by 0x0A; Python refuses it"),
    "dbfdatareader/FolderRoot.dbf": ("Feld 10", "field type '7' of no known writer"),
    "dbffile/dbase_8b_missing_memo.dbf": ("Memodatei fehlt", "memo file missing; Perl refuses it too"),
    "dbfread/no_memofile.dbf": ("Memodatei fehlt", "memo file missing; both readers refuse it"),
    "infused-dbf/dbase_02.dbf": ("Kopflänge", "FoxBASE 0x02 layout; both readers refuse it"),
    "infused-dbf/dbase_8c.dbf": ("unbekannte Version", "dBASE 7 (0x8C); both readers refuse it"),
    "javadbf/dbase_7.dbf": ("unbekannte Version", "dBASE 7 (0x8C)"),
    "javadbf/inventory.dbf": ("unbekannte Version", "dBASE 7 (0x8C); both readers refuse it"),
    "javadbf/books.dbf": ("Memodatei fehlt", "memo file not published; both readers refuse it"),
    "javadbf/test_delete.dbf": ("unbekannte Version", "dBASE 7 (0x04); both readers refuse it"),
    "infused-dbf/mazovia.dbf": ("_NullFlags fehlt", "nullable fields without _NullFlags; Python fails on it"),
    "infused-dbf/polygon.dbf": ("keine Felder", "a table without fields"),
    "javadbf/continents_no_header_record_terminator.dbf": ("Feldliste ohne Abschluss", "no terminator after the fields; Python fails on it"),
    "ndbfreader/ZeroSizeColumn.dbf": ("Feld 20", "a numeric field of length 0"),
    "php-xbase/pr90.dbf": ("Satzlänge passt nicht zu den Feldern", "record length 505, fields 249; Python refuses it"),
}

# Tables where the two readers disagree, the reader followed and why.
PREFER = {
    "javadbf/a3.dbf": ("perl", "Python takes descriptor byte 18 (0x17 here) as VFP flags in a dBASE III table and hides every field"),
    "ndbfreader/SupportedTypes.dbf": ("perl", "Python takes the descriptors' displacements, which count from 0 here, over the deletion flag"),
    "dbffile/vfp9_memo_bs1.dbf": ("python", "Perl reads the memo file's block size 1 as blocks of 512 bytes"),
}
# Fields whose values no reader gives right: kept as null and not compared.
UNVERIFIED = {
    "dbd-xbase/types.dbf": {"PAYMENT": "Perl's formula for negative currency values is off when the low 32 bits are 0; Python does not read Y in a dBASE III table"},
    "php-xbase/issue115.dbf": {f: "Python gives the null bits of this table to other fields than the header order does; Perl knows no NULL" for f in ("BI_NUMAR", "MASINA")},
}
UNKNOWN_TYPES = "VQ"  # Varchar and Varbinary: Perl does not decode them, Python not their tables

# Rules for single values where both readers read the table:
# - Perl knows nothing of _NullFlags: where Python reads NULL, Python is followed.
# - Currency (Y) is a count of 1/10000 on disk. Perl scales it by the descriptor's decimal
#   count (0 in some files), Python misreads some files: Perl's value, scaled back to
#   1/10000, is followed.
LONG_VALUE = 120  # longer values are kept as their length and SHA-256

LATIN1 = "latin_1"
dbf.code_pages[0xFE] = (LATIN1, "bytes as they are")


def tables(folder):
    out = []
    for root, _, files in os.walk(folder):
        for f in files:
            if f.lower().endswith((".dbf", ".dbc")):
                out.append(os.path.relpath(os.path.join(root, f), folder))
    return sorted(out)


def memo_of(path):
    folder, name = os.path.split(path)
    base = os.path.splitext(name)[0].lower()
    for f in os.listdir(folder):
        b, ext = os.path.splitext(f)
        if b.lower() == base and ext.lower() in (".fpt", ".dbt", ".dct"):
            return os.path.join(folder, f)
    return None


def copy_for_readers(path, work):
    """t.dbf with its memo as t.fpt or t.dbt, as both readers look for it."""
    shutil.copyfile(path, os.path.join(work, "t.dbf"))
    memo = memo_of(path)
    if memo:
        version = open(path, "rb").read(1)[0]
        ext = ".dbt" if version in (0x83, 0x8B, 0xCB) else ".fpt"
        shutil.copyfile(memo, os.path.join(work, "t" + ext))
    return os.path.join(work, "t.dbf")


def header_fields(path):
    """{name: (type, decimals)} from the descriptors."""
    b = open(path, "rb").read()
    header = int.from_bytes(b[8:10], "little")
    out, pos = {}, 32
    while pos + 32 <= header and b[pos] != 0x0D:
        name = b[pos:pos + 11].split(b"\0")[0].decode(LATIN1).upper()
        out[name] = (chr(b[pos + 11]).upper(), b[pos + 17])
        pos += 32
    return out


def text_of(v):
    return v.rstrip(" ")


def py_value(kind, v):
    if v is dbf.Null:
        return ".NULL."
    if v is None:
        return ""
    if isinstance(v, bool):
        return "T" if v else "F"
    if isinstance(v, datetime.datetime):
        return v.strftime("%Y-%m-%d %H:%M:%S")
    if isinstance(v, datetime.date):
        return v.strftime("%Y-%m-%d")
    if isinstance(v, (int, float, decimal.Decimal)):
        return str(v)
    if isinstance(v, bytes):
        v = v.decode(LATIN1)
    if kind in "MGW":
        return v
    return text_of(v)


def read_python(path):
    with contextlib.redirect_stdout(io.StringIO()):  # the module prints while it reads
        return read_python_quietly(path)


def read_python_quietly(path):
    t = dbf.Table(path, codepage=LATIN1)
    t.open(dbf.READ_ONLY)
    try:
        names = [n.upper() for n in t.field_names]
        records = []
        for rec in t:
            row = ["*" if dbf.is_deleted(rec) else " "]
            for i, n in enumerate(t.field_names):
                kind = chr(t.field_info(n)[0])
                try:
                    row.append(py_value(kind, rec[i]))
                except Exception as e:  # a value the module cannot decode
                    row.append({"error": str(e)})
            records.append(row)
        return {"fields": names, "records": records}
    finally:
        t.close()


def perl_value(kind, decimals, v):
    if v is None:
        return ""
    if kind == "Y":
        return str(decimal.Decimal(str(v)) * (decimal.Decimal(10) ** decimals) / 10000)
    if kind == "D":
        s = str(v)
        return f"{s[0:4]}-{s[4:6]}-{s[6:8]}" if len(s) == 8 else s
    if kind == "L":
        return {"1": "T", "0": "F"}.get(str(v), "")
    if kind == "T":
        try:
            when = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=float(v))
        except OverflowError:  # Julian day 0: an empty date-time
            return ""
        return when.strftime("%Y-%m-%d %H:%M:%S")
    if kind == "I":
        n = int(v)
        return str(n - (1 << 32) if n >= 1 << 31 else n)
    if kind in "MGW":
        return v
    return text_of(str(v)) if isinstance(v, str) else str(v)


def read_perl(paths):
    r = subprocess.run(["perl", os.path.join(HERE, "read_perl.pl"), *paths], capture_output=True)
    return json.loads(r.stdout.decode(LATIN1))


def perl_table(raw, descriptors):
    if "error" in raw:
        return raw
    names = [n for n in raw["fields"] if n != "_NULLFLAGS"]
    records = []
    for rec in raw["records"]:
        row = ["*" if rec[0] else " "]
        for name, kind, v in zip(raw["fields"], raw["types"], rec[1:]):
            if name != "_NULLFLAGS":
                kind, decimals = descriptors.get(name, (kind, 0))
                row.append(perl_value(kind, decimals, v))
        records.append(row)
    return {"fields": names, "records": records}


def same(a, b):
    if a == b:
        return True
    try:
        return abs(float(a) - float(b)) <= 1e-9 * max(1.0, abs(float(a)))
    except (TypeError, ValueError):
        return False


def pick(kind, x, y):
    """The value followed where both readers read one, and whether they disagree."""
    if isinstance(x, dict):
        return y, False  # Python could not decode it
    if x == ".NULL.":
        return x, False
    if kind == "Y":
        return y, False
    return x, not same(x, y)


def shorten(v):
    if isinstance(v, str) and len(v) > LONG_VALUE:
        data = v.encode(LATIN1)
        return {"length": len(data), "sha256": hashlib.sha256(data).hexdigest()}
    return v


def merge(rel, py, pl, descriptors):
    """The expected entry: the agreed values; where one reader failed the other's."""
    if rel in PREFER:
        who, why = PREFER[rel]
        chosen = dict(pl if who == "perl" else py)
        chosen["source"] = f"{who}: {why}"
        return chosen
    ok_py, ok_pl = "error" not in py, "error" not in pl
    if not ok_py and not ok_pl:
        return {"unread": f"Python: {py['error']}; Perl: {pl['error']}"}
    if not ok_pl:
        return dict(py, source="python (Perl: " + pl["error"] + ")")
    if not ok_py:
        return dict(pl, source="perl (Python: " + py["error"] + ")")
    out = {"fields": py["fields"], "records": [], "source": "python and perl"}
    notes = []
    kinds = [" "] + [descriptors.get(n, ("C", 0))[0] for n in py["fields"]]
    for r, (a, b) in enumerate(zip(py["records"], pl["records"])):
        row = []
        for i, (x, y) in enumerate(zip(a, b)):
            v, differ = pick(kinds[i], x, y)
            if differ:
                notes.append(f"record {r + 1} field {i}: python {x!r}, perl {y!r}")
            row.append(v)
        out["records"].append(row)
    if len(py["records"]) != len(pl["records"]):
        notes.append(f"records: python {len(py['records'])}, perl {len(pl['records'])}")
    if notes:
        out["disagree"] = notes
    return out


def main():
    folder = sys.argv[1]
    result = {}
    with tempfile.TemporaryDirectory() as work:
        for rel in tables(folder):
            path = os.path.join(folder, rel)
            if rel in REFUSED:
                reason, why = REFUSED[rel]
                result[rel] = {"refused": reason, "why": why}
                continue
            d = os.path.join(work, str(len(result)))
            os.mkdir(d)
            copy = copy_for_readers(path, d)
            descriptors = header_fields(path)
            try:
                py = read_python(copy)
            except Exception as e:
                py = {"error": f"{type(e).__name__}: {e}"}
            pl = perl_table(read_perl([copy])[copy], descriptors)
            entry = merge(rel, py, pl, descriptors)
            if "records" in entry:
                skip = UNVERIFIED.get(rel, {})
                unknown = [False] + [n in skip or descriptors.get(n, ("C", 0))[0] in UNKNOWN_TYPES
                                     for n in entry["fields"]]
                entry["records"] = [[None if u else shorten(v) for u, v in zip(unknown, row)]
                                    for row in entry["records"]]
                if skip:
                    entry["unverified"] = skip
            result[rel] = entry
    write(result, sys.stdout)


def write(result, out):
    """JSON with one table entry per block and one record per line, for readable diffs."""
    dump = lambda v: json.dumps(v, ensure_ascii=True, sort_keys=True)
    out.write("{\n")
    for n, rel in enumerate(sorted(result)):
        entry = result[rel]
        out.write(f"{dump(rel)}: {{\n")
        keys = sorted(k for k in entry if k != "records")
        parts = [f"  {dump(k)}: {dump(entry[k])}" for k in keys]
        if "records" in entry:
            rows = ",\n".join("    " + dump(r) for r in entry["records"])
            parts.append(f'  "records": [\n{rows}\n  ]' if rows else '  "records": []')
        out.write(",\n".join(parts) + "\n}" + ("," if n + 1 < len(result) else "") + "\n")
    out.write("}\n")


if __name__ == "__main__":
    main()
