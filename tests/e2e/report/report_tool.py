#!/usr/bin/python3
"""portiva-report over a layout and a table that Python's dbf package wrote.

The layout follows the documented structure of report layout tables (the 75 columns, one
record for the page set-up, one per band and object, positions in 1/10000 inch on the
designer's pixel grid); the PDF is read back with pdftotext. Then the tool's bad calls.

  report_tool.py PORTIVA_REPORT XBASE_TOOL
"""
import os
import shutil
import subprocess
import sys
import tempfile

import dbf

COLUMNS = (
    'platform C(8); uniqueid C(10); timestamp N(10,0); objtype N(2,0); objcode N(3,0); '
    'name M; expr M; vpos N(9,3); hpos N(9,3); height N(9,3); width N(9,3); style M; '
    'picture M; order M binary; unique L; comment M; environ L; boxchar C(1); fillchar C(1); '
    'tag M; tag2 M binary; penred N(5,0); pengreen N(5,0); penblue N(5,0); fillred N(5,0); '
    'fillgreen N(5,0); fillblue N(5,0); pensize N(5,0); penpat N(5,0); fillpat N(5,0); '
    'fontface M; fontstyle N(3,0); fontsize N(3,0); mode N(3,0); ruler N(1,0); '
    'rulerlines N(1,0); grid L; gridv N(2,0); gridh N(2,0); float L; stretch L; '
    'stretchtop L; top L; bottom L; suptype N(1,0); suprest N(1,0); norepeat L; '
    'resetrpt N(2,0); pagebreak L; colbreak L; resetpage L; general N(3,0); spacing N(3,0); '
    'double L; swapheader L; swapfooter L; ejectbefor L; ejectafter L; plain L; summary L; '
    'addalias L; offset N(3,0); topmargin N(3,0); botmargin N(3,0); totaltype N(2,0); '
    'resettotal N(2,0); resoid N(3,0); curpos L; supalways L; supovflow L; suprpcol N(1,0); '
    'supgroup N(2,0); supvalchng L; supexpr M; user M')

FAULTS = []


def check(ok, what):
    if not ok:
        FAULTS.append(what)
        print('FEHLER:', what)


def band_starts(heights):
    """Designer start of each band in FRU: whole pixels at 96 dpi, 20 px separator bars."""
    starts, pixel = [], 0
    for h in heights:
        starts.append(pixel * 10000.0 / 96)
        pixel += int(h * 96 / 10000) + 20
    return starts


def write_layout(folder, name):
    table = dbf.Table(os.path.join(folder, name + '.dbf'), COLUMNS, dbf_type='vfp',
                      codepage='cp1252')
    table.open(dbf.READ_WRITE)
    heights = [6000, 2500, 5000, 6000]  # page header, detail, group footer, page footer
    start = band_starts(heights)
    # as the designer saves text objects: transparent, black pen, default fill
    base = dict(platform='WINDOWS', mode=1, penred=0, pengreen=0, penblue=0, fillred=-1,
                fillgreen=-1, fillblue=-1, fontface='Arial', fontsize=10, supalways=True)
    table.append(dict(platform='WINDOWS', objtype=1, objcode=53, vpos=1, hpos=0, height=0,
                      width=-1, expr='ORIENTATION=0\r\nPAPERSIZE=9\r\nCOLOR=1\r\n',
                      fontface='Courier New', fontsize=10))
    table.append(dict(platform='WINDOWS', objtype=9, objcode=1, height=heights[0]))
    table.append(dict(platform='WINDOWS', objtype=9, objcode=3, height=0, expr='filiale'))
    heights.insert(1, 0)
    start = band_starts(heights)
    table.append(dict(platform='WINDOWS', objtype=9, objcode=4, height=heights[2]))
    table.append(dict(platform='WINDOWS', objtype=9, objcode=5, height=heights[3]))
    table.append(dict(platform='WINDOWS', objtype=9, objcode=7, height=heights[4]))
    table.append(dict(base, objtype=5, expr='"Lagerliste"', vpos=start[0] + 1000, hpos=1000,
                      height=2000, width=30000, fontsize=14, fontstyle=1))
    table.append(dict(base, objtype=8, expr='artikel', vpos=start[2], hpos=1000, height=1800,
                      width=20000, fillchar='C'))
    table.append(dict(base, objtype=8, expr='preis', picture='"9999.99"', vpos=start[2],
                      hpos=25000, height=1800, width=10000, fillchar='N', offset=1))
    table.append(dict(base, objtype=5, expr='"Summe"', vpos=start[3] + 500, hpos=1000,
                      height=1800, width=10000))
    table.append(dict(base, objtype=8, expr='preis', picture='"9999.99"', vpos=start[3] + 500,
                      hpos=25000, height=1800, width=10000, fillchar='N', offset=1, totaltype=2,
                      resettotal=6))
    table.append(dict(base, objtype=8, vpos=start[4] + 2000, hpos=60000, height=1800,
                      width=20000, fillchar='C',
                      expr="'Seite ' + ALLTRIM(STR(_PAGENO)) + ' von ' + "
                           "ALLTRIM(STR(_PAGETOTAL))"))
    table.close()
    layout = os.path.join(folder, name + '.frx')
    os.rename(os.path.join(folder, name + '.dbf'), layout)
    os.rename(os.path.join(folder, name + '.fpt'), os.path.join(folder, name + '.frt'))
    return layout


def write_labels(folder, name):
    """3 x 8 labels of 70 x 37.125 mm on A4, printed across then down, on the whole page."""
    table = dbf.Table(os.path.join(folder, name + '.dbf'), COLUMNS, dbf_type='vfp',
                      codepage='cp1252')
    table.open(dbf.READ_WRITE)
    width, height = 70 / 25.4 * 10000, 297 / 8 / 25.4 * 10000
    heights = [0, 0, height, 0, 0]  # page header, column header, detail, column footer, footer
    start = band_starts(heights)
    table.append(dict(platform='WINDOWS', objtype=1, objcode=53, vpos=3, hpos=0, height=0,
                      width=round(width, 3), top=True, bottom=True,
                      expr='ORIENTATION=0\r\nPAPERSIZE=9\r\n', fontface='Arial', fontsize=10))
    for code, h in zip((1, 2, 4, 6, 7), heights):
        table.append(dict(platform='WINDOWS', objtype=9, objcode=code, height=round(h, 3),
                          plain=True))
    table.append(dict(platform='WINDOWS', objtype=8, expr='artikel', vpos=start[2] + 1000,
                      hpos=1000, height=1800, width=20000, fillchar='C', fontface='Arial',
                      fontsize=10, mode=1, penred=0, pengreen=0, penblue=0, fillred=-1,
                      fillgreen=-1, fillblue=-1, supalways=True))
    table.close()
    layout = os.path.join(folder, name + '.lbx')
    os.rename(os.path.join(folder, name + '.dbf'), layout)
    os.rename(os.path.join(folder, name + '.fpt'), os.path.join(folder, name + '.lbt'))
    return layout


def pdfwords(pdf):
    """(word, page, x, y) in points from the top left of each page."""
    html = subprocess.run(['pdftotext', '-bbox', pdf, '-'], capture_output=True,
                          text=True).stdout
    words, page = [], 0
    for line in html.splitlines():
        if '<page ' in line:
            page += 1
        if '<word ' in line:
            attrs = dict(part.split('="') for part in line.split('>')[0].split()[1:])
            text = line.split('>')[1].split('<')[0]
            words.append((text, page, float(attrs['xMin'].rstrip('"')),
                          float(attrs['yMin'].rstrip('"'))))
    return words


def check_labels(tool, folder, table):
    layout = write_labels(folder, 'etiketten')
    pdf = os.path.join(folder, 'etiketten.pdf')
    code, out, err = run(tool, layout, '--table', table, '--out', pdf)
    check(code == 0, 'Etiketten: %d %s' % (code, err))
    where = {w[0]: w[1:] for w in pdfwords(pdf)}
    column, row = 70 / 25.4 * 72, 297 / 8 / 25.4 * 72
    for i in range(1, 41):
        position = (i - 1) % 24
        page, x, y = where.get('Artikel-%02d' % i, (0, 0, 0))
        want = ((i - 1) // 24 + 1, 7.2 + (position % 3) * column, 7.2 + (position // 3) * row)
        check(page == want[0] and abs(x - want[1]) < 2 and abs(y - want[2]) < 4,
              'Etikett %d bei %r statt %r' % (i, (page, x, y), want))


def write_one_field(folder, name, expression):
    """A report of one detail band with one field."""
    table = dbf.Table(os.path.join(folder, name + '.dbf'), COLUMNS, dbf_type='vfp',
                      codepage='cp1252')
    table.open(dbf.READ_WRITE)
    table.append(dict(platform='WINDOWS', objtype=1, objcode=53, vpos=1, width=-1,
                      expr='ORIENTATION=0\r\nPAPERSIZE=9\r\n'))
    table.append(dict(platform='WINDOWS', objtype=9, objcode=4, height=2500))
    table.append(dict(platform='WINDOWS', objtype=8, expr=expression, vpos=0, hpos=1000,
                      height=1800, width=40000, fillchar='C', mode=1, fontface='Arial',
                      fontsize=10, fillred=-1, fillgreen=-1, fillblue=-1, supalways=True))
    table.close()
    layout = os.path.join(folder, name + '.frx')
    os.rename(os.path.join(folder, name + '.dbf'), layout)
    os.rename(os.path.join(folder, name + '.fpt'), os.path.join(folder, name + '.frt'))
    return layout


def check_installation_functions(tool, folder, table):
    """With --base the procedure library's functions answer; without, the field is empty."""
    base = os.path.join(folder, 'taldor')
    os.mkdir(base)
    with open(os.path.join(base, 'TILVERO.INI'), 'wb') as ini:
        ini.write(b'[GENERAL]\r\nSTATION=Kasse Nord\r\nCASHPOINT=4\r\n')
    layout = write_one_field(folder, 'station',
                             'Get_IniVal("GENERAL", "STATION", "X") + "/" + Num2Str(preis, 8, 2)')
    pdf = os.path.join(folder, 'station.pdf')
    code, out, err = run(tool, layout, '--table', table, '--base', base, '--out', pdf)
    text = pdftext(pdf)
    check(code == 0 and 'Kasse Nord/00001.25' in text and 'Warnung' not in err,
          '--base: %d %r %r' % (code, err, text[:200]))
    code, out, err = run(tool, layout, '--table', table, '--out', pdf)
    check(code == 0 and 'Kasse Nord' not in pdftext(pdf) and
          'Warnung: Fehler 1 in Feld' in err, 'ohne --base: %d %r' % (code, err))
    code, out, err = run(tool, layout, '--table', table, '--base', base + '-fehlt', '--out', pdf)
    check(code == 2 and 'Basisverzeichnis nicht gefunden' in err, 'fehlende Basis: %r' % err)


def write_table(folder, xbase_tool):
    path = os.path.join(folder, 'lager.dbf')
    table = dbf.Table(path, 'filiale C(3); artikel C(20); preis N(8,2)', dbf_type='db3',
                      codepage='cp1252')
    table.open(dbf.READ_WRITE)
    for i in range(1, 41):
        table.append(('%03d' % ((i - 1) // 20 + 1), 'Artikel-%02d' % i, i * 1.25))
    table.close()
    subprocess.run([xbase_tool, 'index', path, '--tag', 'rueck', '--on', 'STR(1000 - preis)'],
                   check=True, capture_output=True)
    return path


def run(tool, *args):
    p = subprocess.run([tool] + list(args), capture_output=True, text=True,
                       env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
    return p.returncode, p.stdout, p.stderr


def pdftext(pdf):
    return subprocess.run(['pdftotext', '-layout', pdf, '-'], capture_output=True,
                          text=True).stdout


def main(tool, xbase_tool):
    folder = tempfile.mkdtemp(prefix='portiva-report-')
    try:
        layout = write_layout(folder, 'lager')
        table = write_table(folder, xbase_tool)
        pdf = os.path.join(folder, 'lager.pdf')
        code, out, err = run(tool, layout, '--table', table, '--for', 'preis > 10',
                             '--out', pdf)
        check(code == 0, 'Lauf endet mit %d: %s' % (code, err))
        text = pdftext(pdf)
        pages = text.count('\f')
        check('Lagerliste' in text, 'Seitenkopf fehlt')
        check('Artikel-08' not in text and 'Artikel-09' in text, 'FOR-Klausel nicht befolgt')
        check('Artikel-40' in text and ' 50.00' in text, 'letzter Satz fehlt')
        # sums of the two branches over the records above 10: 9..20 and 21..40
        check('217.50' in text, 'Summe Filiale 001 fehlt')
        check('762.50' in text, 'Summe Filiale 002 fehlt')
        for p in range(1, pages + 1):
            check('Seite %d von %d' % (p, pages) in text, 'Seite %d von %d fehlt' % (p, pages))
        check(out.strip().endswith('32 Sätze'), 'Ausgabe: ' + out)
        check(text.index('Artikel-09') < text.index('217.50') < text.index('Artikel-21'),
              'Gruppensumme nicht hinter ihrer Gruppe')
        # In the order of a tag: dearest first.
        code, out, err = run(tool, layout, '--table', table, '--order', 'rueck', '--out', pdf)
        text = pdftext(pdf)
        check(code == 0 and text.index('Artikel-40') < text.index('Artikel-01'),
              'Reihenfolge des Tags nicht befolgt: ' + err)
        check_labels(tool, folder, table)
        check_installation_functions(tool, folder, table)
        # Bad calls and bad input: a one-line German reason, exit 2 or 1.
        shutil.copy(table, os.path.join(folder, 'keinlayout.frx'))
        cases = [
            ((), 2, 'Kein Layout angegeben'),
            ((layout,), 2, 'Keine Tabelle angegeben'),
            ((layout, '--table', table), 2, 'Genau eine Ausgabe'),
            ((layout, '--table', table, '--out', pdf, '--preview'), 2, 'Genau eine Ausgabe'),
            ((layout, '--table', table, '--bunt'), 2, 'Unbekannte Option --bunt'),
            ((os.path.join(folder, 'keinlayout.frx'), '--table', table, '--out', pdf), 1,
             'Fehler 15'),
            ((os.path.join(folder, 'fehlt.frx'), '--table', table, '--out', pdf), 1,
             'Fehler 1:'),
            ((layout, '--table', table, '--for', 'preis >', '--out', pdf), 1, 'Fehler 10'),
            ((layout, '--table', table, '--printer', 'KeinDrucker-4711'), 1,
             'Drucker nicht gefunden'),
            ((layout, '--table', table, '--preview'), 1, 'Vorschau braucht einen Bildschirm'),
        ]
        for args, wanted, says in cases:
            code, out, err = run(tool, *args)
            check(code == wanted and says in err, '%r: %d %r' % (args, code, err))
        code, out, err = run(tool, '--help')
        check(code == 0 and 'Aufruf: portiva-report' in out, '--help')
    finally:
        shutil.rmtree(folder)
    print('%d passed, %d failed' % (1 if not FAULTS else 0, 1 if FAULTS else 0))
    return 1 if FAULTS else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
