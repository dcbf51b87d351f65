#!/usr/bin/env python3
"""A memo pointer into the memo file's header or past its end: `xbase list` shows that value
empty, says why on stderr and lists every other value; `xbase check` names each such pointer.
A structural index the table announces but lacks: reading goes on without it, `check` fails.

Usage: memo_pointer_cli.py XBASE_TOOL
"""
import os
import struct
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
ENV = dict(os.environ, LC_ALL="C.UTF-8")
failures = []


def run(*args):
    r = subprocess.run([TOOL, *args], env=ENV, capture_output=True, text=True)
    return r.returncode, r.stdout, r.stderr


def expect(what, cond):
    if not cond:
        failures.append(what)


with tempfile.TemporaryDirectory() as work:
    t = os.path.join(work, "notizen.dbf")
    run("create", t, "--fields", "nr N(2,0), notiz M", "--layout", "vfp")
    for n in range(1, 5):
        run("append", t, f"nr={n}", f"notiz=Notiz {n}")
    with open(t, "r+b") as f:
        head = f.read(12)
        header, reclen = struct.unpack("<HH", head[8:12])
        # The memo pointer follows the deletion flag and N(2,0). 64-byte blocks: 1-7 are the header.
        for recno, block in ((1, 1), (3, 99999)):
            f.seek(header + (recno - 1) * reclen + 3)
            f.write(struct.pack("<I", block))

    rc, out, err = run("list", t)
    expect(f"list goes on: {rc} {out!r}",
           rc == 0 and out == "Satz\tNR\tNOTIZ\n1\t1\t\n2\t2\tNotiz 2\n3\t3\t\n4\t4\tNotiz 4\n")
    expect(f"list warns once per bad value: {err!r}",
           err == "xbase: Satz 1, Feld NOTIZ: Block 1 liegt im Dateikopf (als leer gelesen)\n"
                  "xbase: Satz 3, Feld NOTIZ: Block 99999 liegt hinter dem Dateiende (als leer gelesen)\n")
    rc, out, err = run("eval", t, "LEN(notiz)")
    expect(f"eval goes on: {rc} {out!r}", rc == 0 and out == "1\t0\n2\t7\n3\t0\n4\t7\n")
    expect(f"eval warns: {err!r}", err.count("\n") == 2 and "Block 1 liegt im Dateikopf" in err)
    rc, out, _ = run("check", t)
    expect(f"check reports the pointers: {rc} {out!r}",
           rc == 1 and out == "Satz 1, Feld NOTIZ: Block 1 liegt im Dateikopf\n"
                              "Satz 3, Feld NOTIZ: Block 99999 liegt hinter dem Dateiende\n")

    sound = os.path.join(work, "heil.dbf")
    run("create", sound, "--fields", "notiz M", "--layout", "vfp")
    run("append", sound, "notiz=gut")
    rc, out, _ = run("check", sound)
    expect(f"check of a sound table without index: {rc} {out!r}",
           rc == 0 and out == "Memoverweise in Ordnung\n0 Tags in Ordnung\n")

    run("index", sound, "--tag", "NOTIZ", "--on", "LEFT(notiz, 10)")
    os.remove(os.path.join(work, "heil.cdx"))
    rc, out, err = run("list", sound)
    expect(f"list without the announced index: {rc} {out!r} {err!r}",
           rc == 0 and out == "Satz\tNOTIZ\n1\tgut\n" and "Strukturelle Indexdatei nicht gefunden" in err)
    rc, out, _ = run("check", sound)
    expect(f"check names the missing index: {rc} {out!r}",
           rc == 1 and "Strukturelle Indexdatei nicht gefunden" in out)
    rc, _, err = run("append", sound, "notiz=neu")
    expect(f"no write without the index: {rc} {err!r}", rc == 1 and "Fehler 1707" in err)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
