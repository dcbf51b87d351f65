#!/usr/bin/env python3
"""Draws the designer's own 20 x 20 tool-bar icons as XPM files (run once; the files are kept)."""
import math

W = H = 20
COLORS = {'.': 'None', 'k': '#202020', 'w': '#FFFFFF', 'g': '#9A9A9A', 'b': '#2F6FB5',
          'y': '#E8B830', 'r': '#C8382E', 'l': '#BFD9F2', 'n': '#3C8C3C', 'c': '#F6F0DC'}


class Icon:
    def __init__(self):
        self.p = [['.'] * W for _ in range(H)]

    def px(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.p[y][x] = c

    def rect(self, x0, y0, x1, y1, fill=None, edge=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                if border and edge:
                    self.px(x, y, edge)
                elif fill:
                    self.px(x, y, fill)

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            for dx in range(width):
                for dy in range(width):
                    self.px(x + dx, y + dy, c)

    def circle(self, cx, cy, r, c, fill=None):
        for y in range(H):
            for x in range(W):
                d = math.hypot(x - cx, y - cy)
                if fill and d < r - 0.5:
                    self.px(x, y, fill)
                if abs(d - r) < 0.6:
                    self.px(x, y, c)

    def sheet(self, x0=4, y0=2, x1=15, y1=17):
        self.rect(x0, y0, x1, y1, 'w', 'k')
        for i in range(4):  # folded corner
            for j in range(4 - i):
                self.px(x1 - j, y0 + i, '.')
        self.line(x1 - 4, y0, x1 - 4, y0 + 4, 'k')
        self.line(x1 - 4, y0 + 4, x1, y0 + 4, 'k')
        self.line(x1 - 4, y0, x1, y0 + 4, 'k')

    def write(self, name):
        used = sorted({c for row in self.p for c in row})
        lines = ['/* XPM */', 'static const char *%s[] = {' % name.lower(),
                 '"%d %d %d 1",' % (W, H, len(used))]
        lines += ['"%s c %s",' % (c, COLORS[c]) for c in used]
        lines += ['"%s",' % ''.join(row) for row in self.p]
        lines[-1] = lines[-1].rstrip(',')
        lines.append('};')
        with open(name + '.xpm', 'w') as f:
            f.write('\n'.join(lines) + '\n')


def new():
    i = Icon(); i.sheet(); i.line(14, 12, 14, 18, 'n', 2); i.line(11, 15, 17, 15, 'n', 2); return i

def open_():
    i = Icon(); i.rect(1, 5, 8, 7, 'y', 'k'); i.rect(1, 7, 16, 16, 'y', 'k')
    i.line(4, 10, 19, 10, 'k'); i.line(4, 10, 1, 16, 'k'); i.line(19, 10, 16, 16, 'k'); return i

def save():
    i = Icon(); i.rect(2, 2, 17, 17, 'b', 'k'); i.rect(5, 2, 14, 8, 'w', 'k')
    i.rect(11, 3, 13, 7, 'g'); i.rect(5, 11, 14, 17, 'l', 'k'); return i

def preview():
    i = Icon(); i.sheet(2, 1, 13, 16); i.circle(12, 12, 4, 'k', 'l'); i.line(15, 15, 18, 18, 'k', 2)
    return i

def print_():
    i = Icon(); i.rect(5, 2, 14, 8, 'w', 'k'); i.rect(1, 8, 18, 15, 'g', 'k')
    i.rect(5, 12, 14, 18, 'w', 'k'); i.px(16, 10, 'n'); i.line(7, 14, 12, 14, 'g'); i.line(7, 16, 12, 16, 'g')
    return i

def undo():
    i = Icon()
    for a in range(200, 361, 4):
        r = math.radians(a); i.line(round(10 + 6 * math.cos(r)), round(11 + 6 * math.sin(r)),
                                    round(10 + 6 * math.cos(r)), round(11 + 6 * math.sin(r)), 'b', 2)
    for k in range(5):
        i.line(2 + k, 8 - k, 2 + k, 8 + k, 'b')
    i.line(16, 11, 16, 16, 'b', 2); return i

def erase():
    i = Icon(); i.line(4, 4, 15, 15, 'r', 2); i.line(15, 4, 4, 15, 'r', 2); return i

def select():
    i = Icon()
    for y in range(13):
        for x in range(y // 1 + 1):
            if x <= y * 0.7:
                i.px(5 + x, 2 + y, 'w')
    for y in range(13):
        i.px(5, 2 + y, 'k'); i.px(5 + round(y * 0.7), 2 + y, 'k')
    i.line(5, 14, 9, 11, 'k'); i.line(10, 12, 12, 17, 'k', 2); return i

def text():
    i = Icon(); i.rect(3, 3, 16, 5, 'k'); i.rect(9, 3, 10, 17, 'k'); i.rect(7, 16, 12, 17, 'k'); return i

def expr():
    i = Icon(); i.rect(1, 3, 18, 16, 'c', 'b')
    i.line(5, 6, 3, 9, 'k'); i.line(3, 10, 5, 13, 'k')          # {
    i.line(14, 6, 16, 9, 'k'); i.line(16, 10, 14, 13, 'k')      # }
    i.line(7, 7, 12, 12, 'k', 2); i.line(12, 7, 7, 12, 'k', 2); return i

def barcode():
    i = Icon()
    x = 2
    for w, gap in [(1, 1), (2, 1), (1, 2), (1, 1), (3, 1), (1, 1), (2, 2), (1, 1)]:
        i.rect(x, 3, x + w - 1, 16, 'k'); x += w + gap
    return i

def graphic():
    i = Icon(); i.line(2, 17, 10, 3, 'b', 2); i.rect(9, 9, 17, 17, 'l', 'k'); i.circle(6, 13, 3, 'r')
    return i

def picture():
    i = Icon(); i.rect(1, 3, 18, 16, 'l', 'k'); i.circle(13, 7, 2, 'y', 'y')
    for x in range(2, 18):
        h = max(0, 6 - abs(x - 7)); 
        for y in range(15 - h, 16):
            i.px(x, y, 'n')
    return i

for name, fn in [('SpeedButNew', new), ('SpeedButOpen', open_), ('SpeedButSave', save),
                 ('SpeedButPreview', preview), ('SpeedButPrint', print_), ('SpeedButUndo', undo),
                 ('SpeedButErase', erase), ('SpeedButSelect', select), ('SpeedButText', text),
                 ('SpeedButExpr', expr), ('SpeedButBarCode', barcode), ('SpeedButGraphic', graphic),
                 ('SpeedButPicture', picture)]:
    fn().write(name)
