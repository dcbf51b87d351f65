#!/usr/bin/python3
"""Layout tables through Python's dbf package, an independent reader and writer.

  layout_tables.py compare A B   same columns and the same records, field by field
  layout_tables.py dump A        one line per record: OBJTYPE OBJCODE VPOS EXPR

A layout's memo file is .frt/.lbt; dbf expects .fpt, so the files are read from copies.
"""
import os
import shutil
import sys
import tempfile

import dbf


def open_copy(path, folder, name):
    base, _ = os.path.splitext(path)
    memo = None
    for ext in ('.frt', '.FRT', '.lbt', '.LBT'):
        if os.path.exists(base + ext):
            memo = base + ext
    shutil.copy(path, os.path.join(folder, name + '.dbf'))
    if memo:
        shutil.copy(memo, os.path.join(folder, name + '.fpt'))
    t = dbf.Table(os.path.join(folder, name + '.dbf'))
    t.open(dbf.READ_ONLY)
    return t


def values(record):
    out = []
    for v in record:
        if isinstance(v, str):
            v = v.rstrip(' ')
        out.append(v)
    return out


def compare(a, b):
    with tempfile.TemporaryDirectory() as folder:
        ta, tb = open_copy(a, folder, 'a'), open_copy(b, folder, 'b')
        faults = []
        if ta.structure() != tb.structure():
            faults.append('columns differ: %s / %s' % (ta.structure(), tb.structure()))
        if len(ta) != len(tb):
            faults.append('record counts %d / %d' % (len(ta), len(tb)))
        for n, (ra, rb) in enumerate(zip(ta, tb), 1):
            for name, va, vb in zip(ta.field_names, values(ra), values(rb)):
                if va != vb:
                    faults.append('record %d %s: %r / %r' % (n, name, va, vb))
        for f in faults[:20]:
            print(f)
        return 1 if faults else 0


def dump(a):
    with tempfile.TemporaryDirectory() as folder:
        t = open_copy(a, folder, 'a')
        for r in t:
            print(r.objtype, r.objcode, r.vpos, repr(r.expr))
    return 0


if __name__ == '__main__':
    if sys.argv[1] == 'compare':
        sys.exit(compare(sys.argv[2], sys.argv[3]))
    sys.exit(dump(sys.argv[2]))
