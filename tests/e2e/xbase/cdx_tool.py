#!/usr/bin/env python3
"""The index commands of the xbase tool against Perl's index_dump: a tag built through the
tool and changed by appends lists in the same order as index_dump reads it; seek finds what
list shows; a damaged index makes check name the tag and every command end with an error,
never hang.

Usage: cdx_tool.py XBASE_TOOL
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
ENV = dict(os.environ, LC_ALL="C.UTF-8")
failures = []


def run(*args, timeout=20):
    r = subprocess.run([TOOL, *args], env=ENV, capture_output=True, timeout=timeout)
    return r.returncode, r.stdout.decode(), r.stderr.decode()


def expect(what, cond):
    if not cond:
        failures.append(what)


with tempfile.TemporaryDirectory() as d:
    table = os.path.join(d, "stock.dbf")
    cdx = os.path.join(d, "stock.cdx")
    run("create", table, "--fields", "identnr C(8), menge N(5,0)")
    for i in range(60):
        run("append", table, "identnr=%8d" % ((i * 48271) % 99999989), "menge=%d" % (i % 7))
    rc, out, err = run("index", table, "--tag", "IDENTNR", "--on", "identnr")
    expect(f"index: {rc} {err}", rc == 0)
    rc, out, err = run("index", table, "--tag", "MENGE", "--on", "menge", "--for", "menge > 2")
    expect(f"index for: {rc} {err}", rc == 0)
    for i in range(60, 120):  # maintained by appends from here on
        run("append", table, "identnr=%8d" % ((i * 48271) % 99999989), "menge=%d" % (i % 7))

    rc, out, _ = run("tags", table)
    expect(f"tags: {out}", out.splitlines() == ["IDENTNR\tidentnr\t\tC8", "MENGE\tmenge\tmenge > 2\tN8"])
    rc, out, _ = run("list", table, "--order", "IDENTNR", "--fields", "identnr")
    ours = [line.split("\t") for line in out.splitlines()[1:]]
    expect(f"list --order: {len(ours)} rows", len(ours) == 120)
    dump = subprocess.run(["index_dump", "--type=char", cdx, "IDENTNR"], capture_output=True,
                          text=True).stdout.splitlines()
    expect("index_dump order differs from list --order",
           [f"{k} {r}" for r, k in ours] == dump)
    rc, out, _ = run("list", table, "--order", "MENGE", "--fields", "menge")
    menge = [int(line.split("\t")[1]) for line in out.splitlines()[1:]]
    expect(f"FOR tag order: {menge}", menge == sorted(menge) and min(menge) > 2)

    recno, key = ours[37]
    rc, out, _ = run("seek", table, "IDENTNR", key)
    expect(f"seek {key}: {rc} {out}", rc == 0 and out.strip() == recno)
    rc, out, _ = run("seek", table, "IDENTNR", "zz")
    expect(f"seek missing: {rc} {out}", rc == 1 and out.startswith("nicht gefunden"))
    rc, out, _ = run("check", table)
    expect(f"check: {rc} {out}", rc == 0 and "2 Tags in Ordnung" in out)

    # The first tag's header follows the file header and the directory's page.
    good = os.path.join(d, "good.cdx")
    shutil.copy(cdx, good)
    root = struct.unpack_from("<I", open(good, "rb").read(), 1536)[0]
    for what, offset, data in [("root past the end", 1536, struct.pack("<I", 0x7FFFFE00)),
                               ("key count", root + 2, struct.pack("<H", 900))]:
        shutil.copy(good, cdx)
        with open(cdx, "r+b") as f:
            f.seek(offset)
            f.write(data)
        rc, out, err = run("check", table)
        expect(f"check on {what}: {rc} {out} {err}", rc == 1 and "IDENTNR" in out + err)
        rc, out, err = run("list", table, "--order", "IDENTNR")
        expect(f"list on {what}: {rc} {err}", rc == 1 and "Fehler 114" in err)
        rc, out, err = run("reindex", table)
        expect(f"reindex on {what}: {rc} {err}", rc == 0)
        rc, out, err = run("check", table)
        expect(f"check after reindex on {what}: {rc} {out}", rc == 0)

    # The tag directory's leaf names itself as its right sibling: the table still opens (struct,
    # list in record order), the index is refused with 114 naming it, reindex mends it.
    shutil.copy(good, cdx)
    directory = struct.unpack_from("<I", open(cdx, "rb").read(), 0)[0]
    with open(cdx, "r+b") as f:
        f.seek(directory + 8)
        f.write(struct.pack("<I", directory))
    rc, out, err = run("struct", table)
    expect(f"struct with a looped directory: {rc} {err}", rc == 0 and "IDENTNR" in out)
    rc, out, err = run("list", table, "--fields", "identnr")
    expect(f"list in record order with a looped directory: {rc} {err}", rc == 0 and len(out.splitlines()) == 121)
    rc, out, err = run("list", table, "--order", "IDENTNR")
    expect(f"order with a looped directory: {rc} {err}", rc == 1 and "Fehler 114" in err and cdx in err)
    rc, out, err = run("append", table, "identnr=x")
    expect(f"append with a looped directory: {rc} {err}", rc == 1 and "Fehler 114" in err)
    rc, out, err = run("reindex", table)
    expect(f"reindex of a looped directory: {rc} {err}", rc == 0)
    rc, out, err = run("check", table)
    expect(f"check after reindex of a looped directory: {rc} {out} {err}", rc == 0 and "2 Tags in Ordnung" in out)

# A tag on a nullable field is nullable: its keys carry the marker byte, NULL sorts first.
# A NULL in a tag that is not nullable is refused before anything is written: the table
# keeps its records and its index stays whole.
with tempfile.TemporaryDirectory() as d:
    table = os.path.join(d, "nulls.dbf")
    run("create", table, "--fields", "c C(4) NULL, n N(2,0)")
    run("index", table, "--tag", "C", "--on", "c")
    run("index", table, "--tag", "NOTNULL", "--on", "IIF(n = 9, .NULL., 'x')")
    for v in ("c=ab", "c=.NULL.", "c=aa"):
        rc, out, err = run("append", table, v)
        expect(f"append {v}: {rc} {err}", rc == 0)
    rc, out, err = run("tags", table)
    expect(f"nullable tag one byte longer: {out}", "C\tc\t\tC5\n" in out and "NOTNULL\t" in out and "\tC1\n" in out)
    rc, out, err = run("list", table, "--order", "C", "--fields", "c")
    expect(f"NULL first in a nullable tag: {rc} {out} {err}",
           rc == 0 and out.splitlines()[1:] == ["2\t.NULL.", "3\taa", "1\tab"])
    rc, out, err = run("seek", table, "C", "ab")
    expect(f"seek in a nullable tag: {rc} {out}", rc == 0 and out == "1\n")
    before = open(table, "rb").read()
    rc, out, err = run("append", table, "c=zz", "n=9")
    expect(f"NULL key refused: {rc} {err}",
           rc == 1 and err == "xbase: Tag NOTNULL: NULL-Werte können nicht indiziert werden (Fehler 9)\n")
    expect("NULL key: table changed", open(table, "rb").read() == before)
    rc, out, err = run("check", table)
    expect(f"check after a refused NULL: {rc} {out} {err}", rc == 0)

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
