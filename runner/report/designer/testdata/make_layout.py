#!/usr/bin/python3
"""A report layout written with Python's dbf package, following the documented layout table
structure (75 columns; positions in 1/10000 inch, absolute from the top of the layout, each band
followed by its 20-pixel bar at 96 dpi), independently of the project's writer.

  make_layout.py OUT.frx
  make_layout.py show FILE.frx [COLUMN...]   one line per record: the columns' values (all
                                             columns when none are named)

The list: page header with a title, detail with an article number, name and price, page footer
with a closing text; one record of a type no reader knows and one column no reader knows, both
to be kept. The memo file is written as .fpt by dbf and renamed to .frt.
"""
import os
import sys

import dbf

COLUMNS = (
    'PLATFORM C(8); UNIQUEID C(10); TIMESTAMP N(10,0); OBJTYPE N(2,0); OBJCODE N(3,0); '
    'NAME M; EXPR M; VPOS N(9,3); HPOS N(9,3); HEIGHT N(9,3); WIDTH N(9,3); STYLE M; '
    'PICTURE M; ORDER M; UNIQUE L; COMMENT M; ENVIRON L; BOXCHAR C(1); FILLCHAR C(1); TAG M; '
    'TAG2 M; PENRED N(5,0); PENGREEN N(5,0); PENBLUE N(5,0); FILLRED N(5,0); FILLGREEN N(5,0); '
    'FILLBLUE N(5,0); PENSIZE N(5,0); PENPAT N(5,0); FILLPAT N(5,0); FONTFACE M; '
    'FONTSTYLE N(3,0); FONTSIZE N(3,0); MODE N(3,0); RULER N(1,0); RULERLINES N(1,0); GRID L; '
    'GRIDV N(2,0); GRIDH N(2,0); FLOAT L; STRETCH L; STRETCHTOP L; TOP L; BOTTOM L; '
    'SUPTYPE N(1,0); SUPREST N(1,0); NOREPEAT L; RESETRPT N(2,0); PAGEBREAK L; COLBREAK L; '
    'RESETPAGE L; GENERAL N(3,0); SPACING N(3,0); DOUBLE L; SWAPHEADER L; SWAPFOOTER L; '
    'EJECTBEFOR L; EJECTAFTER L; PLAIN L; SUMMARY L; ADDALIAS L; OFFSET N(3,0); '
    'TOPMARGIN N(3,0); BOTMARGIN N(3,0); TOTALTYPE N(2,0); RESETTOTAL N(2,0); RESOID N(3,0); '
    'CURPOS L; SUPALWAYS L; SUPOVFLOW L; SUPRPCOL N(1,0); SUPGROUP N(2,0); SUPVALCHNG L; '
    'SUPEXPR M; USER M; XNOTIZ C(12)')

FRU_PER_PIXEL = 10000.0 / 96.0
BANDS = [(1, 10000.0), (4, 2500.0), (7, 5000.0)]  # page header, detail, page footer


def band_start(index):
    pixels = sum(int(h * 96.0 / 10000.0) + 20 for _, h in BANDS[:index])
    return round(pixels * FRU_PER_PIXEL, 3)


def common(objtype, objcode=0):
    return {'platform': 'WINDOWS', 'objtype': objtype, 'objcode': objcode,
            'penred': -1, 'pengreen': -1, 'penblue': -1,
            'fillred': -1, 'fillgreen': -1, 'fillblue': -1, 'supalways': True}


def text_object(objtype, band, below, left, width, expr, **more):
    r = common(objtype)
    r.update({'expr': expr, 'vpos': band_start(band) + below, 'hpos': left,
              'height': 1979.167, 'width': width, 'fontface': 'Arial', 'fontsize': 10,
              'mode': 1, 'penpat': 0, 'fillpat': 0, 'top': True})
    r.update(more)
    return r


def records():
    header = common(1, 53)
    header.update({'expr': 'ORIENTATION=0\r\nPAPERSIZE=9\r\nCOLOR=1\r\n', 'vpos': 1,
                   'hpos': 0, 'height': 0, 'width': -1, 'fontface': 'Courier New',
                   'fontsize': 10, 'ruler': 2, 'grid': True, 'gridv': 12, 'gridh': 12})
    yield header
    for objcode, height in BANDS:
        band = common(9, objcode)
        band.update({'height': height, 'expr': ''})
        yield band
    yield text_object(5, 0, 2000, 5000, 30000, '"Artikelliste"',
                      fontstyle=1, xnotiz='Kopfzeile')
    yield text_object(8, 1, 0, 5000, 12000, 'identnr', fillchar='C')
    yield text_object(8, 1, 0, 20000, 25000, 'name', fillchar='C')
    yield text_object(8, 1, 0, 50000, 12000, 'preis', fillchar='N', picture='"9999.99"',
                      offset=1)
    yield text_object(5, 2, 1000, 5000, 20000, '"Ende der Liste"')
    unknown = common(30)
    unknown.update({'vpos': band_start(1) + 500, 'hpos': 70000, 'height': 1500, 'width': 8000,
                    'expr': 'fremd', 'user': 'unbekannter Datensatz', 'xnotiz': 'bleibt'})
    yield unknown


def main(out):
    base, _ = os.path.splitext(out)
    table = dbf.Table(base + '.dbf', COLUMNS, dbf_type='vfp', codepage='cp1252')
    table.open(dbf.READ_WRITE)
    for r in records():
        table.append(r)
    table.close()
    os.replace(base + '.dbf', out)
    os.replace(base + '.fpt', base + '.frt')
    return 0


def show(path, columns):
    import shutil
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        base, _ = os.path.splitext(path)
        shutil.copy(path, os.path.join(folder, 'l.dbf'))
        for ext in ('.frt', '.FRT', '.lbt', '.LBT'):
            if os.path.exists(base + ext):
                shutil.copy(base + ext, os.path.join(folder, 'l.fpt'))
        t = dbf.Table(os.path.join(folder, 'l.dbf'))
        t.open(dbf.READ_ONLY)
        columns = columns or t.field_names
        for r in t:
            values = []
            for c in columns:
                v = r[c]
                values.append(v.rstrip() if isinstance(v, str) else v)
            print('|'.join(repr(v) for v in values))
        t.close()
    return 0


if __name__ == '__main__':
    if sys.argv[1] == 'show':
        sys.exit(show(sys.argv[2], sys.argv[3:]))
    sys.exit(main(sys.argv[1]))
