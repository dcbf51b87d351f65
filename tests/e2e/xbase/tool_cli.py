#!/usr/bin/env python3
"""The xbase command line: help, exit codes, one-line reasons, encodings, and that reading
commands leave the files untouched.

Usage: tool_cli.py XBASE_TOOL
"""
import hashlib
import os
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
UTF8 = dict(os.environ, LC_ALL="C.UTF-8")
failures = []


def run(*args, env=UTF8):
    r = subprocess.run([TOOL, *args], env=env, capture_output=True)
    return r.returncode, r.stdout, r.stderr


def expect(what, cond):
    if not cond:
        failures.append(what)


def fingerprint(*paths):
    out = []
    for p in paths:
        st = os.stat(p)
        out.append((hashlib.sha256(open(p, "rb").read()).hexdigest(), st.st_mtime_ns))
    return out


def one_line_error(what, rc, err, code):
    expect(f"{what}: exit {rc}, want {code}", rc == code)
    lines = err.decode("utf-8", "replace").strip().split("\n")
    expect(f"{what}: reason not one line: {lines}", len(lines) == 1 and lines[0].startswith("xbase: "))


with tempfile.TemporaryDirectory() as work:
    t = os.path.join(work, "Lager.dbf")
    rc, out, _ = run("--help")
    expect("--help", rc == 0 and b"list FILE" in out and b"create FILE" in out)
    rc, out, _ = run("list", "--help")
    expect("list --help", rc == 0 and b"--for" in out)
    for args in [(), ("frob",), ("list",), ("list", t, "--bogus"), ("create", t, "--fields")]:
        rc, _, err = run(*args)
        one_line_error(f"usage {args}", rc, err, 2)

    rc, _, err = run("create", t, "--fields", "a X(3)")
    one_line_error("bad field list", rc, err, 1)
    expect("bad field list created a file", not os.path.exists(t))

    rc, _, _ = run("create", t, "--fields", "name C(10), menge N(5,0), notiz M", "--layout", "memo")
    expect("create", rc == 0)
    dos = os.path.join(work, "dos.dbf")
    rc, _, _ = run("create", dos, "--fields", "a C(1)", "--codepage", "850", "--layout", "plain")
    expect("code page mark 850", rc == 0 and open(dos, "rb").read()[29] == 0x02)
    rc, out, _ = run("struct", dos)
    expect(f"struct shows the code page: {out!r}", b"Codepage: 850" in out and b"0x03" in out)
    rc, _, err = run("create", os.path.join(work, "x.dbf"), "--fields", "a C(1)", "--codepage", "123")
    one_line_error("unknown code page", rc, err, 1)
    rc, _, err = run("create", t, "--fields", "a C(1)")
    one_line_error("create over an existing table", rc, err, 1)
    rc, out, _ = run("append", t, "name=Bär", "menge=5", "notiz=Größe")
    expect(f"append prints the record number: {out!r}", rc == 0 and out.strip() == b"1")
    run("append", t, "name=Zwei", "menge=9")
    rc, _, err = run("append", t, "menge=abc")
    one_line_error("append of a bad number", rc, err, 1)
    rc, _, err = run("append", t, "nosuch=1")
    one_line_error("append to an unknown field", rc, err, 1)

    memo = os.path.join(work, "Lager.fpt")
    before = fingerprint(t, memo)
    rc, out, _ = run("list", t)
    expect(f"list in UTF-8: {out!r}", rc == 0 and "1\tBär\t5\tGröße".encode() in out)
    rc, out, _ = run("list", t, "--raw")
    expect(f"list --raw gives the bytes: {out!r}", b"1\tB\xe4r\t5\tGr\xf6\xdfe" in out)
    r = subprocess.run([TOOL, "list", "lager.DBF", "--for", "menge > 5", "--fields", "name"],
                       env=UTF8, capture_output=True, cwd=work)
    expect(f"list --for --fields, name found without regard to case: {r.stdout!r}",
           r.returncode == 0 and r.stdout == b"Satz\tNAME\n2\tZwei\n")
    rc, out, _ = run("eval", t, "name + STR(menge * 2, 4)")
    expect(f"eval: {out!r}", rc == 0 and out == ("1\t" + "Bär".ljust(10) + "  10\n2\t" + "Zwei".ljust(10) + "  18\n").encode())
    rc, out, _ = run("struct", t)
    expect(f"struct: {out!r}", rc == 0 and b"0xF5" in out and b"MENGE\tN\t5\t0" in out)
    rc, _, err = run("eval", t, "menge +")
    one_line_error("eval syntax error", rc, err, 1)
    expect("syntax error number", b"Fehler 10" in err)
    expect("reading commands changed the files", fingerprint(t, memo) == before)

    rc, out, _ = run("delete", t, "--for", "menge > 5")
    expect(f"delete: {out!r}", rc == 0 and out.startswith(b"1 "))
    rc, out, _ = run("list", t)
    expect("deleted record hidden", rc == 0 and b"Zwei" not in out)
    rc, out, _ = run("list", t, "--deleted")
    expect("deleted record shown with its mark", b"2*\tZwei" in out)
    rc, out, _ = run("pack", t)
    expect(f"pack: {out!r}", rc == 0 and out.startswith(b"1 "))
    rc, out, _ = run("list", t, "--deleted")
    expect("packed away", rc == 0 and b"Zwei" not in out and b"B\xc3\xa4r" in out)

    # Messages are UTF-8 as the engine builds them; names from the command line reach the
    # table in its code page and come back in the message as they were typed.
    k = os.path.join(work, "Kunden.dbf")
    run("create", k, "--fields", "name C(4)")
    for n in ("Aa", "Bb", "Cc"):
        run("append", k, "name=" + n)
    run("index", k, "--tag", "NAME", "--on", "name")
    with open(k, "r+b") as f:
        data = f.read()
        f.seek(data.index(b"Bb"))
        f.write(b"Ab")  # the index no longer matches record 2
    rc, out, _ = run("check", k)
    expect(f"check line in UTF-8: {out!r}",
           rc == 1 and out == "Tag NAME: 3 Schlüssel im Index, 3 erwartet; erste Abweichung bei Satz 2\n".encode())
    rc, _, err = run("append", t, "größe=1")
    expect(f"error line in UTF-8: {err!r}", rc == 1 and err == "xbase: Feld nicht gefunden: größe (Fehler 12)\n".encode())

    with open(t, "r+b") as f:
        f.seek(10)
        f.write(b"\x07\x00")  # record length no longer matches the fields
    before = fingerprint(t)
    rc, _, err = run("list", t)
    one_line_error("damaged table", rc, err, 1)
    expect("damaged table number", b"Fehler 2091" in err)
    expect("damaged table changed", fingerprint(t) == before)

# A header counting more records than the file holds: the reading commands list what is
# there, warn and end with 2; every write refuses (2091) and leaves the file as it was, until
# repair writes the true count after a copy .bak.
with tempfile.TemporaryDirectory() as work:
    t = os.path.join(work, "Kurz.dbf")
    run("create", t, "--fields", "name C(4), n N(6,2)", "--layout", "plain")
    for n in ("Aa", "Bb", "Cc"):
        run("append", t, "name=" + n)
    rc, _, err = run("append", t, "n=1e307")
    one_line_error("append of a number too large for N(6,2)", rc, err, 1)
    expect(f"numeric overflow number: {err!r}", b"Fehler 39" in err)
    data = open(t, "rb").read()
    expect("no 'inf' in the table", b"inf" not in data)
    for count in (1000, 0xFFFFFFFF):
        damaged = data[:4] + count.to_bytes(4, "little") + data[8:]
        open(t, "wb").write(damaged)
        for args in (("struct", t), ("list", t), ("eval", t, "name")):
            rc, out, err = run(*args)
            expect(f"{args[0]} of a truncated table: exit {rc}, {err!r}",
                   rc == 2 and b"Warnung: Tabelle besch" in err and len(err.strip().split(b"\n")) == 1)
            expect(f"{args[0]} still shows the records: {out!r}", b"Cc" in out or b"3" in out)
        rc, out, _ = run("list", t)
        expect(f"list of a truncated table: {out!r}", out.count(b"\n") == 4)
        for args in (("append", t, "name=Dd"), ("delete", t, "--for", ".T."), ("pack", t)):
            rc, _, err = run(*args)
            one_line_error(f"{args[0]} of a truncated table", rc, err, 1)
            expect(f"{args[0]} refused with 2091: {err!r}", b"Fehler 2091" in err)
        expect("writes to a truncated table changed it", open(t, "rb").read() == damaged)
        rc, out, _ = run("repair", t)
        expect(f"repair: {rc} {out!r}", rc == 0 and b"-> 3" in out)
        bak = os.path.join(work, "Kurz.bak")
        expect("repair keeps a copy", open(bak, "rb").read() == damaged)
        expect("repair writes the true count", open(t, "rb").read()[4:8] == (3).to_bytes(4, "little"))
        rc, out, err = run("list", t)
        expect(f"list after repair: {rc} {err!r}", rc == 0 and err == b"")
        rc, out, _ = run("repair", t)
        expect(f"repair of a sound table: {rc} {out!r}", rc == 0 and b"nichts" in out)
        os.remove(bak)
    rc, out, _ = run("append", t, "name=Dd")
    expect(f"append after repair: {out!r}", rc == 0 and out.strip() == b"4")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
