#!/usr/bin/env python3
"""Writes the program's pictures as SVG files, one file per picture, in one line style.

Every picture is drawn here from a few shapes of our own (pages, material blocks, cutters, magnifiers, arrows) so
that they share one look: dark slate lines 1.5 units wide with round ends on a 20-unit grid for the tool-box
commands, vectors in blue, toolpaths and cutters in orange, material in light wood. The build renders the files
(it never runs this script); run it again after changing a drawing and commit the files it writes:

    /usr/bin/python3 resources/pictures/make_pictures.py

With --check it writes nothing and fails when a committed file differs from its drawing here (or is missing, or
is left over).
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

INK = "#3b4250"  # lines
BLUE = "#2a6ad3"  # vectors
BLUE_FILL = "#d3e2fb"
ORANGE = "#e0650f"  # toolpaths and cutters
ORANGE_FILL = "#fbe0c8"
WOOD = "#efd6a4"  # material
WOOD_EDGE = "#a57b3d"
WOOD_DEEP = "#c79a58"
GREEN = "#279447"
RED = "#d0363a"
YELLOW = "#f2bd2c"
PAPER = "#ffffff"
STEEL = "#a9b1bd"
STEEL_DARK = "#6c7583"
SKY = "#8ec5f0"
W = 1.5  # the line width of a 20-unit picture


def fmt(v):
    text = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def pts(points):
    return " ".join(fmt(x) + "," + fmt(y) for x, y in points)


def style(stroke=INK, width=W, fill="none", dash=None, opacity=None):
    s = 'fill="%s" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"' % (
        fill, stroke, fmt(width))
    if stroke == "none":
        s = 'fill="%s" stroke="none"' % fill
    if dash:
        s += ' stroke-dasharray="%s"' % dash
    if opacity is not None:
        s += ' opacity="%s"' % fmt(opacity)
    return s


def path(d, **kw):
    return '<path d="%s" %s/>' % (d, style(**kw))


def line(x1, y1, x2, y2, **kw):
    return '<line x1="%s" y1="%s" x2="%s" y2="%s" %s/>' % (fmt(x1), fmt(y1), fmt(x2), fmt(y2), style(**kw))


def polyline(points, **kw):
    return '<polyline points="%s" %s/>' % (pts(points), style(**kw))


def polygon(points, **kw):
    return '<polygon points="%s" %s/>' % (pts(points), style(**kw))


def rect(x, y, w, h, r=0, **kw):
    extra = ' rx="%s"' % fmt(r) if r else ""
    return '<rect x="%s" y="%s" width="%s" height="%s"%s %s/>' % (fmt(x), fmt(y), fmt(w), fmt(h), extra, style(**kw))


def circle(cx, cy, r, **kw):
    return '<circle cx="%s" cy="%s" r="%s" %s/>' % (fmt(cx), fmt(cy), fmt(r), style(**kw))


def ellipse(cx, cy, rx, ry, **kw):
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (fmt(cx), fmt(cy), fmt(rx), fmt(ry), style(**kw))


def dot(x, y, r=1.1, colour=INK):
    return circle(x, y, r, stroke="none", fill=colour)


def node(x, y, colour=BLUE, size=2.4):
    h = size / 2
    return rect(x - h, y - h, size, size, stroke=colour, width=1, fill=PAPER)


def arrow(x1, y1, x2, y2, colour=INK, width=W, head=2.6, dash=None):
    a = math.atan2(y2 - y1, x2 - x1)
    left = (x2 - head * math.cos(a - 0.5), y2 - head * math.sin(a - 0.5))
    right = (x2 - head * math.cos(a + 0.5), y2 - head * math.sin(a + 0.5))
    return line(x1, y1, x2, y2, stroke=colour, width=width, dash=dash) + polyline(
        [left, (x2, y2), right], stroke=colour, width=width)


def head_at(x, y, angle, colour=INK, width=W, size=2.6):
    left = (x - size * math.cos(angle - 0.5), y - size * math.sin(angle - 0.5))
    right = (x - size * math.cos(angle + 0.5), y - size * math.sin(angle + 0.5))
    return polyline([left, (x, y), right], stroke=colour, width=width)


def arc_arrow(cx, cy, r, start, end, colour=INK, width=W, size=2.6):
    """An arc from angle `start` to `end` (degrees, clockwise on screen) with a head at its end."""
    a0, a1 = math.radians(start), math.radians(end)
    x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
    large = 1 if abs(end - start) > 180 else 0
    sweep = 1 if end > start else 0
    d = "M%s %s A%s %s 0 %d %d %s %s" % (fmt(x0), fmt(y0), fmt(r), fmt(r), large, sweep, fmt(x1), fmt(y1))
    tangent = a1 + (math.pi / 2 if sweep else -math.pi / 2)
    return path(d, stroke=colour, width=width) + head_at(x1, y1, tangent, colour, width, size)


def page(x, y, w, h, fold=4, fill=PAPER):
    return path("M%s %sH%sL%s %sV%sH%sZ M%s %sV%sH%s" % (
        fmt(x), fmt(y), fmt(x + w - fold), fmt(x + w), fmt(y + fold), fmt(y + h), fmt(x),
        fmt(x + w - fold), fmt(y), fmt(y + fold), fmt(x + w)), fill=fill)


def material(x, y, w, h, depth=2.5):
    """A block of material seen slightly from above: its top face and its front edge."""
    return (rect(x, y + h - depth, w, depth, fill=WOOD_DEEP, stroke=WOOD_EDGE, width=1) +
            rect(x, y, w, h - depth, fill=WOOD, stroke=WOOD_EDGE, width=1))


def cutter_v(x, tip, shank=5.5, half=3.0, colour=ORANGE):
    """A V-bit: its shank and the cone ending in a point at (x, tip)."""
    top = tip - half * 1.4
    return (rect(x - 1.4, top - shank, 2.8, shank, fill=STEEL, stroke=STEEL_DARK, width=1) +
            polygon([(x - half, top), (x + half, top), (x, tip)], fill=colour, stroke=INK, width=1))


def cutter_flat(x, bottom, width=4.0, length=5.0, shank=4.0, colour=ORANGE):
    """An end mill: shank, fluted body with its flat end at `bottom`."""
    h = width / 2
    body = rect(x - h, bottom - length, width, length, fill=colour, stroke=INK, width=1)
    flutes = line(x - h, bottom - length + 1.5, x + h, bottom - length + 3.2, stroke=INK, width=0.8) + line(
        x - h, bottom - length + 3.4, x + h, bottom - 0.4, stroke=INK, width=0.8)
    return rect(x - 1.2, bottom - length - shank, 2.4, shank, fill=STEEL, stroke=STEEL_DARK, width=1) + body + flutes


def magnifier(cx, cy, r, inner=""):
    a = math.radians(45)
    hx, hy = cx + r * math.cos(a), cy + r * math.sin(a)
    return (circle(cx, cy, r, fill=PAPER) + inner + line(hx + 0.4, hy + 0.4, hx + 4.2, hy + 4.2, width=2.6))


def folder(x, y, w, h):
    return (path("M%s %sV%sH%sL%s %sH%sV%s" % (fmt(x), fmt(y + h), fmt(y), fmt(x + 5), fmt(x + 6.5), fmt(y + 1.5),
                                                fmt(x + w - 1), fmt(y + 4)), fill=YELLOW) +
            polygon([(x, y + h), (x + 2.5, y + 5), (x + w + 1.5, y + 5), (x + w - 1, y + h)], fill="#f8d56b"))


def floppy(x, y, s):
    return (path("M%s %sH%sL%s %sV%sH%sZ" % (fmt(x), fmt(y), fmt(x + s - 3), fmt(x + s), fmt(y + 3), fmt(y + s),
                                            fmt(x)), fill="#5f8fd8", stroke=INK) +
            rect(x + 3, y, s - 7, 4.5, fill=PAPER, stroke=INK, width=1) +
            rect(x + 2.5, y + s - 6, s - 5, 6, fill=PAPER, stroke=INK, width=1))


def picture_frame(x, y, w, h):
    return (rect(x, y, w, h, fill=SKY) + polygon([(x + 0.8, y + h - 0.8), (x + w * 0.38, y + h * 0.42),
                                                   (x + w * 0.62, y + h * 0.7), (x + w * 0.75, y + h * 0.55),
                                                   (x + w - 0.8, y + h - 0.8)], fill=GREEN, stroke="none") +
            circle(x + w * 0.74, y + h * 0.3, 1.3, fill=YELLOW, stroke="none") + rect(x, y, w, h))


def letter_a(x, y, h, colour=BLUE, width=W):
    """A capital A of straight strokes, foot at (x, y + h)."""
    wdt = h * 0.72
    return polyline([(x, y + h), (x + wdt / 2, y), (x + wdt, y + h)], stroke=colour, width=width) + line(
        x + wdt * 0.22, y + h * 0.62, x + wdt * 0.78, y + h * 0.62, stroke=colour, width=width)


def star_points(cx, cy, outer, inner, n=5, rot=-90):
    out = []
    for i in range(2 * n):
        r = outer if i % 2 == 0 else inner
        a = math.radians(rot + i * 180.0 / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def regular(cx, cy, r, n, rot=-90):
    return [(cx + r * math.cos(math.radians(rot + i * 360.0 / n)), cy + r * math.sin(math.radians(rot + i * 360.0 / n)))
            for i in range(n)]


def spiral(cx, cy, turns, step, colour=ORANGE, width=1.2):
    p = []
    for i in range(int(turns * 36) + 1):
        a = math.radians(i * 10)
        r = step * a / (2 * math.pi)
        p.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polyline(p, stroke=colour, width=width)


def shape_blob():
    """A closed vector outline (a rounded leaf) used by the toolpath pictures."""
    return "M4 13C4 7 9 4 15 5C16 10 13 16 6 16C5 16 4 15 4 13Z"


def clock(cx, cy, r):
    return (circle(cx, cy, r, fill=PAPER) + line(cx, cy, cx, cy - r * 0.62) + line(cx, cy, cx + r * 0.45, cy + 0.3) +
            rect(cx - 1.2, cy - r - 2.2, 2.4, 1.6, fill=INK, stroke="none") + dot(cx, cy, 0.9))


def gcode_lines(x, y, w, colour=ORANGE):
    return polyline([(x, y), (x + w * 0.3, y), (x + w * 0.3, y + 2.2), (x + w * 0.65, y + 2.2), (x + w * 0.65, y + 4.4),
                     (x + w, y + 4.4)], stroke=colour, width=1.2)


def align_bars(kind):
    """Objects aligned to a line: kind is left, right, top, bottom, hcentre (on a vertical axis) or vcentre."""
    out = ""
    if kind in ("left", "right", "hcentre"):
        x = {"left": 3, "right": 17, "hcentre": 10}[kind]
        bars = [(4.5, 10), (10.5, 6)]
        out += line(x, 2, x, 18, stroke=INK, width=1.5, dash="2 1.6" if kind == "hcentre" else None)
        for y, w in bars:
            bx = {"left": x + 1.5, "right": x - 1.5 - w, "hcentre": x - w / 2}[kind]
            out += rect(bx, y, w, 4, fill=BLUE_FILL, stroke=BLUE)
    else:
        y = {"top": 3, "bottom": 17, "vcentre": 10}[kind]
        bars = [(4.5, 10), (10.5, 6)]
        out += line(2, y, 18, y, stroke=INK, width=1.5, dash="2 1.6" if kind == "vcentre" else None)
        for x, h in bars:
            by = {"top": y + 1.5, "bottom": y - 1.5 - h, "vcentre": y - h / 2}[kind]
            out += rect(x, by, 4, h, fill=BLUE_FILL, stroke=BLUE)
    return out


def open_curves(gap_ends=True):
    left = path("M2 14C3 8 6 7 8.5 9", stroke=BLUE)
    right = path("M11.5 9C14 7 17 8 18 14", stroke=BLUE)
    return left + right


def open_shape():
    """An open outline whose two ends come close at the top."""
    return path("M8 4.5C3 5 2 11 5 15C8 18 13 18 16 14C18 11 17 6 12.5 4.5", stroke=BLUE)


# ---------------------------------------------------------------------------------------------------------------
# The tool-box commands, by command id: (file name, title, drawing on the 20-unit grid).

COMMANDS = {}


def command(cid, slug, title):
    def keep(draw):
        COMMANDS[cid] = (slug, title, draw)
        return draw

    return keep


@command(57600, "new", "Novo: a blank page of a new job")
def _():
    return page(4, 2, 11, 16) + circle(15, 14.5, 3.6, fill=GREEN, stroke=PAPER, width=1) + line(
        15, 12.6, 15, 16.4, stroke=PAPER, width=1.4) + line(13.1, 14.5, 16.9, 14.5, stroke=PAPER, width=1.4)


@command(57601, "open", "Abrir: an open folder")
def _():
    return folder(2, 4.5, 15, 12)


@command(57603, "save", "Guardar: a disk")
def _():
    return floppy(3, 3, 14) + line(7, 14.5, 13, 14.5, stroke=INK, width=1)


@command(32849, "import-vectors", "Importar vectores: a drawing comes into the job")
def _():
    return (page(7, 2, 11, 16) + path("M9 14C10 8 13 12 16 6", stroke=BLUE) + node(9, 14) + node(16, 6) +
            arrow(1.5, 10, 8, 10, colour=GREEN, width=1.8))


@command(33125, "import-image", "Importar imagem: a picture comes into the job")
def _():
    return picture_frame(7, 5, 11, 10) + arrow(1.5, 10, 8, 10, colour=GREEN, width=1.8)


@command(32937, "job-setup", "Dimensões e origem do trabalho: the material block, its sizes and its origin")
def _():
    return (material(4, 4, 14, 12) + arrow(4, 18.6, 18, 18.6, colour=INK, width=1, head=1.8) +
            arrow(18, 18.6, 4, 18.6, colour=INK, width=1, head=1.8) + arrow(1.8, 4, 1.8, 16, colour=INK, width=1,
                                                                          head=1.8) +
            arrow(1.8, 16, 1.8, 4, colour=INK, width=1, head=1.8) + circle(6, 11.5, 1.4, fill=RED, stroke="none"))


@command(57635, "cut", "Cortar: scissors")
def _():
    return (circle(6, 15, 2.6) + circle(14, 15, 2.6) + line(7.6, 13, 14.5, 3) + line(12.4, 13, 5.5, 3) +
            dot(10, 9.6, 0.9))


@command(57634, "copy", "Copiar: a page and its copy")
def _():
    return page(3, 2, 9, 12, fold=3) + page(8, 6, 9, 12, fold=3) + line(10, 11, 15, 11, stroke=BLUE, width=1) + line(
        10, 14, 14, 14, stroke=BLUE, width=1)


@command(57637, "paste", "Colar: a clipboard with a page")
def _():
    return (rect(3, 3.5, 11, 14.5, r=1.2, fill="#d9b27a") + rect(6, 2, 5, 3, r=0.8, fill=STEEL) +
            page(8, 8, 9, 10, fold=3) + line(10, 12.5, 15, 12.5, stroke=BLUE, width=1) +
            line(10, 15, 14, 15, stroke=BLUE, width=1))


@command(57643, "undo", "Anular: a turn back")
def _():
    return path("M5 8H12C15 8 17 10 17 12.5C17 15 15 17 12 17H8", stroke=BLUE, width=1.8) + polyline(
        [(8.5, 4.5), (5, 8), (8.5, 11.5)], stroke=BLUE, width=1.8)


@command(57644, "redo", "Refazer: a turn forward again")
def _():
    return path("M15 8H8C5 8 3 10 3 12.5C3 15 5 17 8 17H12", stroke=BLUE, width=1.8) + polyline(
        [(11.5, 4.5), (15, 8), (11.5, 11.5)], stroke=BLUE, width=1.8)


@command(32795, "pan", "Deslocar vista: the view slides in every direction")
def _():
    return (arrow(10, 10, 10, 2.2) + arrow(10, 10, 10, 17.8) + arrow(10, 10, 2.2, 10) + arrow(10, 10, 17.8, 10) +
            circle(10, 10, 2, fill=PAPER))


@command(32798, "zoom-area", "Zoom sobre área: a magnifier over a dragged frame")
def _():
    return rect(1.5, 1.5, 10, 8, stroke=BLUE, width=1, dash="1.6 1.2") + magnifier(
        8.5, 8.5, 4.6, line(6.3, 8.5, 10.7, 8.5, width=1.2) + line(8.5, 6.3, 8.5, 10.7, width=1.2))


@command(32800, "zoom-all", "Zoom de tudo: the whole job fills the view")
def _():
    corners = ""
    for x, y, dx, dy in ((2, 2, 1, 1), (18, 2, -1, 1), (2, 18, 1, -1), (18, 18, -1, -1)):
        corners += polyline([(x, y + 4 * dy), (x, y), (x + 4 * dx, y)], stroke=INK)
    return corners + rect(6, 6.5, 8, 7, fill=WOOD, stroke=WOOD_EDGE, width=1) + circle(10, 10, 2, stroke=BLUE,
                                                                                          width=1.2)


@command(32958, "zoom-selection", "Zoom sobre a selecção: a magnifier over the selected vector")
def _():
    inner = circle(8.5, 8.5, 2.3, stroke=BLUE, width=1.2) + node(6.2, 6.2, size=1.8) + node(10.8, 10.8, size=1.8)
    return magnifier(8.5, 8.5, 5.2, inner)


@command(32915, "to-toolpaths-tab", "Mudar para o separador dos percursos: over to the toolpaths")
def _():
    return (path("M3 15C3 9 8 6 12 8", stroke=BLUE, width=1.2, dash="1.6 1.2") + cutter_v(15, 12, shank=4, half=2.6) +
            path("M11 16.5C13 13 15 13 15 12", stroke=ORANGE) + arrow(2, 4.5, 9, 4.5, colour=GREEN, width=1.8))


@command(32787, "circle", "Desenhar círculo: a circle from its centre and radius")
def _():
    return circle(10, 10, 7.5, stroke=BLUE) + dot(10, 10, 1.1, BLUE) + line(10, 10, 15.3, 4.7, stroke=INK,
                                                                              width=1, dash="1.4 1.1")


@command(32829, "ellipse", "Desenhar elipse")
def _():
    return ellipse(10, 10, 8, 5, stroke=BLUE) + dot(10, 10, 1.1, BLUE)


@command(32827, "rectangle", "Desenhar rectângulo")
def _():
    return rect(2.5, 4.5, 15, 11, stroke=BLUE) + node(2.5, 4.5) + node(17.5, 15.5)


@command(32826, "curve", "Desenhar curva: a smooth curve with its control handles")
def _():
    return (path("M2.5 16C5 4 14 16 17.5 4", stroke=BLUE) + line(2.5, 16, 5.5, 7.5, stroke=INK, width=0.8) +
            line(17.5, 4, 14.5, 12.5, stroke=INK, width=0.8) + dot(5.5, 7.5, 1) + dot(14.5, 12.5, 1) +
            node(2.5, 16) + node(17.5, 4))


@command(32848, "polyline", "Desenhar polilinha: straight lines node to node")
def _():
    p = [(2.5, 15.5), (6.5, 5), (11, 13), (17.5, 4.5)]
    return polyline(p, stroke=BLUE) + "".join(node(x, y) for x, y in p)


@command(32828, "polygon", "Desenhar polígono")
def _():
    return polygon(regular(10, 10.3, 7.8, 6, rot=-90), stroke=BLUE) + dot(10, 10.3, 1.1, BLUE)


@command(33155, "star", "Desenhar estrela")
def _():
    return polygon(star_points(10, 10.8, 8.3, 3.6), stroke=BLUE, fill=BLUE_FILL)


@command(32831, "text", "Escrever texto: a letter and the text cursor")
def _():
    return letter_a(2.5, 3.5, 13) + line(15.5, 3, 15.5, 17, stroke=INK, width=1.2) + line(
        14, 3, 17, 3, stroke=INK, width=1) + line(14, 17, 17, 17, stroke=INK, width=1)


@command(33055, "text-in-area", "Escrever texto dentro de uma área: a letter fitted in a frame")
def _():
    return rect(2, 2.5, 16, 15, stroke=INK, width=1, dash="1.6 1.2") + letter_a(5.4, 5, 10.5) + node(
        2, 2.5, INK, 2) + node(18, 17.5, INK, 2)


@command(33058, "text-spacing", "Editar espaçamento do texto: letters pulled apart along their line")
def _():
    return (letter_a(1.5, 3, 9, width=1.3) + polyline([(12, 3), (12, 12), (17, 12)], stroke=BLUE, width=1.3) +
            arrow(8, 16, 2, 16, width=1.1, head=2) + arrow(12, 16, 18, 16, width=1.1, head=2) +
            line(10, 14, 10, 18, width=1))


@command(33077, "text-to-curves", "Converter texto em curvas: the letter becomes nodes and curves")
def _():
    p = [(3, 17), (8, 3), (13, 17)]
    return (letter_a(3, 3, 14, colour=BLUE) + "".join(node(x, y) for x, y in p) + node(5.3, 11.7) + node(10.7, 11.7) +
            arrow(14, 5, 18.5, 5, colour=GREEN, width=1.3, head=2))


@command(33134, "text-on-curve", "Adaptar texto a uma curva: letters standing along an arc")
def _():
    out = path("M2 16C5 6 15 6 18 16", stroke=INK, width=1, dash="1.4 1.1")
    for x, y, a in ((4.2, 10.6, -50), (10, 7.3, 0), (15.8, 10.6, 50)):
        out += '<g transform="translate(%s %s) rotate(%s)">%s</g>' % (fmt(x), fmt(y), fmt(a),
                                                                      letter_a(-2.2, -3.2, 4.6, width=1.3))
    return out


@command(33130, "plate-production", "Produção em série: many plates made from one design")
def _():
    out = ""
    for i, (x, y) in enumerate(((2, 2.5), (5, 6), (8, 9.5))):
        out += rect(x, y, 10, 7.5, r=1, fill=WOOD, stroke=WOOD_EDGE, width=1)
        out += line(x + 2, y + 3, x + 8, y + 3, stroke=BLUE, width=1.2) + line(x + 2, y + 5, x + 6, y + 5,
                                                                               stroke=BLUE, width=1.2)
    return out


@command(33126, "trace-image", "Vectorizar imagem: a picture's shape becomes a vector outline")
def _():
    return (picture_frame(1.5, 2, 10, 9) + path("M9 17C9 12 13 10 18.5 11.5C18.5 15 16 18.5 12 18.5C10 18.5 9 18 9 17Z",
                                                stroke=BLUE) + node(9, 17) + node(18.5, 11.5))


@command(32923, "select", "Modo de selecção: the pointer")
def _():
    return path("M5 2.5V16L8.4 12.7L11 18L13.4 16.9L10.9 11.7H15.5Z", fill=PAPER, stroke=INK)


@command(32924, "node-edit", "Edição de nós: moving the nodes of a curve")
def _():
    return (path("M2 15C4 5 10 5 12 10", stroke=BLUE) + node(2, 15) + node(12, 10) + node(7, 5.3, colour=RED) +
            path("M11 9V19L13.4 16.8L15 20L16.6 19.2L15.1 16H18Z", fill=PAPER, stroke=INK, width=1))


@command(33142, "transform", "Mover, escalar, rodar selecção: a selection with its handles")
def _():
    out = rect(4, 5, 10, 10, stroke=INK, width=1, dash="1.4 1") + circle(9, 10, 3, stroke=BLUE)
    for x, y in ((4, 5), (14, 5), (4, 15), (14, 15), (9, 5), (9, 15), (4, 10), (14, 10)):
        out += rect(x - 1, y - 1, 2, 2, fill=INK, stroke="none")
    return out + arc_arrow(14, 5, 4, -80, 10, colour=GREEN, width=1.3, size=2)


@command(33078, "group", "Agrupar vectores: two shapes held as one")
def _():
    return (rect(2, 2, 16, 16, r=1.5, stroke=INK, width=1, dash="1.6 1.2") + circle(7, 8, 3.4, stroke=BLUE) +
            rect(9.5, 9.5, 6, 6, stroke=BLUE) + dot(2, 2) + dot(18, 2) + dot(2, 18) + dot(18, 18))


@command(33079, "ungroup", "Desagrupar vectores: the shapes come apart")
def _():
    return (circle(5.5, 6, 3.4, stroke=BLUE) + rect(11, 11, 6, 6, stroke=BLUE) + arrow(8.5, 9, 5, 12.5,
                                                                                       width=1.1, head=1.8) +
            arrow(9.5, 8, 13, 4.5, width=1.1, head=1.8) + line(2, 18, 7, 18, width=1, dash="1.4 1") +
            line(13, 2, 18, 2, width=1, dash="1.4 1"))


@command(33127, "measure", "Ferramenta de medição: a ruler and a measured distance")
def _():
    out = '<g transform="rotate(-35 10 10)">' + rect(1, 7.5, 18, 5.5, r=0.6, fill=YELLOW)
    for i, x in enumerate(range(3, 18, 2)):
        out += line(x, 7.5, x, 9.6 if i % 2 else 10.6, width=0.9)
    return out + "</g>" + arrow(4, 17.5, 16, 17.5, colour=BLUE, width=1, head=1.8) + arrow(16, 17.5, 4, 17.5,
                                                                                           colour=BLUE, width=1,
                                                                                           head=1.8)


@command(33252, "trim", "Trim vectors: the piece past a crossing is cut away")
def _():
    return (line(3, 16, 17, 4, stroke=BLUE) + line(2, 6, 9, 10, stroke=BLUE) + line(9, 10, 18, 15, stroke=RED,
                                                                                    width=1.2, dash="1.4 1.2") +
            '<g transform="translate(13.5 13.5) rotate(30)">' + circle(-1.6, 3, 1.2, width=1) +
            circle(1.6, 3, 1.2, width=1) + line(-0.9, 2, 1.2, -3, width=1) + line(0.9, 2, -1.2, -3, width=1) + "</g>")


@command(32925, "move", "Mover vectores seleccionados")
def _():
    return (rect(2, 9, 7, 7, stroke=INK, width=1, dash="1.4 1") + rect(9, 3, 7, 7, stroke=BLUE, fill=BLUE_FILL) +
            arrow(5.5, 12.5, 11, 7, colour=GREEN, width=1.5, head=2.2))


@command(32926, "scale", "Escalar vectores seleccionados: a shape grows from its corner")
def _():
    return (rect(2, 10, 6, 6, stroke=BLUE, fill=BLUE_FILL) + rect(2, 3, 13, 13, stroke=INK, width=1, dash="1.4 1") +
            arrow(8, 10, 15.5, 2.5, colour=GREEN, width=1.4, head=2.2))


@command(32927, "rotate", "Rodar vectores seleccionados: a shape turns about its centre")
def _():
    return (polygon([(6, 14), (10, 6), (14, 14)], stroke=BLUE, fill=BLUE_FILL) + dot(10, 11.3, 1) +
            arc_arrow(10, 11, 7.5, 200, 330, colour=GREEN, width=1.4, size=2.2))


@command(32928, "mirror", "Espelhar vectores seleccionados: a shape and its mirror image across an axis")
def _():
    return (polygon([(2, 16), (8, 16), (8, 5)], stroke=BLUE, fill=BLUE_FILL) + polygon(
        [(18, 16), (12, 16), (12, 5)], stroke=BLUE, dash="1.4 1") + line(10, 2, 10, 18, width=1, dash="2 1.4"))


@command(33133, "array-copy", "Multiplicar objectos: copies in rows and columns")
def _():
    out = ""
    for row in range(3):
        for col in range(3):
            out += rect(2.2 + col * 5.7, 2.2 + row * 5.7, 4, 4, stroke=BLUE, width=1.2,
                        fill=BLUE_FILL if row == 0 and col == 0 else "none")
    return out


@command(33144, "copy-along-vector", "Copiar objecto ao longo de vector: copies spaced along a curve")
def _():
    out = path("M2 15C6 4 12 20 18 6", stroke=INK, width=1, dash="1.4 1.1")
    for x, y in ((2.4, 14.2), (7.1, 9.4), (12.1, 11.6), (17.2, 7.2)):
        out += polygon(star_points(x, y, 2.5, 1.1), stroke=BLUE, width=1, fill=BLUE_FILL)
    return out


@command(33172, "nest", "Ordenar vectores seleccionados: shapes packed close on the sheet")
def _():
    return (rect(1.5, 2, 17, 16, fill=WOOD, stroke=WOOD_EDGE, width=1) + polygon([(3, 4), (10, 4), (3, 11)],
                                                                                stroke=BLUE, fill=BLUE_FILL,
                                                                                width=1.2) +
            polygon([(11.5, 4), (11.5, 12), (4.5, 12)], stroke=BLUE, fill=BLUE_FILL, width=1.2) + circle(
                14.5, 8, 2.6, stroke=BLUE, fill=BLUE_FILL, width=1.2) +
            rect(3, 13.5, 14, 3, stroke=BLUE, fill=BLUE_FILL, width=1.2))


@command(32867, "offset", "Desfasar vectores: an outline at a distance round the shape")
def _():
    return rect(6, 6, 8, 8, r=0.5, stroke=BLUE, fill=BLUE_FILL) + rect(2.5, 2.5, 15, 15, r=3.5, stroke=BLUE,
                                                                       dash="1.8 1.2") + arrow(
        14, 10, 17.3, 10, width=1, head=1.6)


@command(32861, "weld", "Soldar vectores: two shapes become one outline")
def _():
    return (circle(7, 10, 5.4, stroke=INK, width=0.8, dash="1.2 1") + circle(13, 10, 5.4, stroke=INK, width=0.8,
                                                                             dash="1.2 1") +
            path("M10 5.51A5.4 5.4 0 1 0 10 14.49A5.4 5.4 0 1 0 10 5.51Z", stroke=BLUE, fill=BLUE_FILL))


@command(32862, "subtract", "Subtrair vectores: a shape with the other cut out of it")
def _():
    return (path("M10 5.51A5.4 5.4 0 1 0 10 14.49A5.4 5.4 0 0 1 10 5.51Z", stroke=BLUE, fill=BLUE_FILL) +
            circle(13, 10, 5.4, stroke=INK, width=1, dash="1.4 1.1"))


@command(32863, "intersect", "Manter intersecção: only the overlap remains")
def _():
    return (circle(7, 10, 5.4, stroke=INK, width=1, dash="1.4 1.1") + circle(13, 10, 5.4, stroke=INK, width=1,
                                                                               dash="1.4 1.1") +
            path("M10 5.51A5.4 5.4 0 0 0 10 14.49A5.4 5.4 0 0 0 10 5.51Z", stroke=BLUE, fill=BLUE_FILL))


@command(33161, "fillet", "Arredondar: a corner rounded off")
def _():
    return (polyline([(3, 3), (3, 17), (17, 17)], stroke=INK, width=1, dash="1.4 1.1") +
            path("M3 3V9A8 8 0 0 0 11 17H17", stroke=BLUE) + line(11, 9, 5.3, 14.7, width=0.9) + dot(11, 9, 1))


@command(33221, "curve-fit", "Unir curvas aos vectores: smooth curves laid over jagged lines")
def _():
    return (polyline([(2, 15), (5, 8), (8, 12), (11, 5), (14, 11), (18, 6)], stroke=INK, width=1, dash="1.3 1") +
            path("M2 15C4 6 7 13 10 7C13 3 15 12 18 6", stroke=BLUE))


@command(32994, "join", "Juntar vectores abertos: two open ends meet")
def _():
    return open_curves() + circle(10, 9.3, 1.8, stroke=GREEN, width=1.2) + node(8.5, 9) + node(11.5, 9)


@command(33091, "join-line", "Unir vectores com uma linha recta")
def _():
    return open_curves() + line(8.5, 9, 11.5, 9, stroke=GREEN, width=1.8) + node(8.5, 9) + node(11.5, 9)


@command(33092, "join-smooth", "Unir vectores com uma curva suave")
def _():
    return open_curves() + path("M8.5 9C9.5 9.8 10.5 9.8 11.5 9", stroke=GREEN, width=1.8) + path(
        "M8.5 9C9.3 10.3 10.7 10.3 11.5 9", stroke=GREEN, width=1.8)


@command(33093, "join-point", "Unir vectores movendo as extremidades para um ponto comum")
def _():
    return (path("M2 14C3 8 6 7 10 9.5", stroke=BLUE) + path("M10 9.5C14 7 17 8 18 14", stroke=BLUE) +
            arrow(7.5, 5, 9.3, 8, colour=GREEN, width=1.1, head=1.6) + arrow(12.5, 5, 10.7, 8, colour=GREEN,
                                                                             width=1.1, head=1.6) +
            node(10, 9.5, colour=GREEN))


@command(33096, "close-line", "Fechar vector com uma recta")
def _():
    return open_shape() + line(8, 4.5, 12.5, 4.5, stroke=GREEN, width=1.8) + node(8, 4.5) + node(12.5, 4.5)


@command(33095, "close-smooth", "Fechar vector com uma curva suave")
def _():
    return open_shape() + path("M8 4.5C9.5 3.3 11 3.3 12.5 4.5", stroke=GREEN, width=1.8) + node(8, 4.5) + node(
        12.5, 4.5)


@command(33097, "close-point", "Fechar vector juntando as extremidades num ponto comum")
def _():
    return (path("M10.2 3.5C3 5 2 11 5 15C8 18 13 18 16 14C18 11 17 5 10.2 3.5", stroke=BLUE) +
            node(10.2, 3.5, colour=GREEN))


@command(32948, "centre-in-material", "Centrar no material")
def _():
    return (material(1.5, 2.5, 17, 15) + rect(7, 6.5, 6, 5.5, stroke=BLUE, fill=BLUE_FILL, width=1.2) +
            line(10, 3.5, 10, 15.5, width=0.9, dash="1.4 1") + line(2.5, 9.25, 17.5, 9.25, width=0.9,
                                                                   dash="1.4 1"))


@command(33101, "centre-in-material-x", "Centrar no material em X")
def _():
    return (material(1.5, 2.5, 17, 15) + line(10, 3.5, 10, 15.5, width=0.9, dash="1.4 1") +
            rect(7.5, 6.5, 5, 5.5, stroke=BLUE, fill=BLUE_FILL, width=1.2) + arrow(2.8, 9.25, 7, 9.25, width=1.1,
                                                                                   head=1.6) +
            arrow(17.2, 9.25, 13, 9.25, width=1.1, head=1.6))


@command(33102, "centre-in-material-y", "Centrar no material em Y")
def _():
    return (material(1.5, 2.5, 17, 15) + line(2.5, 9.25, 17.5, 9.25, width=0.9, dash="1.4 1") +
            rect(7, 7, 6, 4.5, stroke=BLUE, fill=BLUE_FILL, width=1.2) + arrow(10, 3.2, 10, 6.5, width=1.1,
                                                                               head=1.6) +
            arrow(10, 15.4, 10, 12, width=1.1, head=1.6))


@command(32949, "centre-objects", "Centrar objectos: shapes share one centre")
def _():
    return (rect(3, 3, 14, 14, stroke=BLUE, width=1.2) + circle(10, 10, 4, stroke=BLUE, width=1.2) +
            line(10, 1.5, 10, 18.5, width=0.9, dash="1.4 1") + line(1.5, 10, 18.5, 10, width=0.9, dash="1.4 1"))


@command(32950, "align-left", "Alinhar à esquerda")
def _():
    return align_bars("left")


@command(32945, "align-right", "Alinhar à direita")
def _():
    return align_bars("right")


@command(32946, "align-top", "Alinhar no topo")
def _():
    return align_bars("top")


@command(32947, "align-bottom", "Alinhar na base")
def _():
    return align_bars("bottom")


@command(32953, "centre-horizontally", "Centrar horizontalmente")
def _():
    return align_bars("hcentre")


@command(32954, "centre-vertically", "Centrar verticalmente")
def _():
    return align_bars("vcentre")


@command(32904, "material-setup", "Configurar material: the block, its thickness and where Z is zero")
def _():
    return (polygon([(2, 9), (11, 5), (18, 8), (9, 12)], fill=WOOD, stroke=WOOD_EDGE, width=1) +
            polygon([(2, 9), (9, 12), (9, 16), (2, 13)], fill=WOOD_DEEP, stroke=WOOD_EDGE, width=1) +
            polygon([(9, 12), (18, 8), (18, 12), (9, 16)], fill="#dcb878", stroke=WOOD_EDGE, width=1) +
            arrow(15, 1.5, 15, 8.3, colour=RED, width=1.3, head=1.8) + line(13, 1.5, 17, 1.5, stroke=RED, width=1))


@command(32894, "vcarve", "Criar percurso Kerfix: a V-bit carving a groove")
def _():
    return (material(1.5, 11.5, 17, 7) + polygon([(6.5, 11.5), (13.5, 11.5), (10, 16)], fill="#8a6233",
                                                 stroke=WOOD_EDGE, width=0.8) + cutter_v(10, 15.6, shank=4.5,
                                                                                         half=3.1))


@command(32896, "profile", "Criar percurso de recorte: a path round the outside of a shape")
def _():
    return (path(shape_blob(), stroke=BLUE, fill=BLUE_FILL) +
            path("M2.2 13C2.2 5.5 8.5 2.2 16.6 3.6C17.8 11 14 18 6 18C3.6 18 2.2 16 2.2 13Z", stroke=ORANGE,
                 width=1.3) + circle(16.6, 3.6, 1.6, fill=ORANGE, stroke=INK, width=0.8))


@command(33029, "pocket", "Criar percurso de preenchimento: a spiral clearing the inside of a shape")
def _():
    return rect(2.5, 2.5, 15, 15, r=2, stroke=BLUE, fill=BLUE_FILL) + spiral(10, 10, 3.1, 2.2)


@command(33067, "drill", "Criar um percurso de furação: a drill over its holes")
def _():
    return (material(1.5, 12, 17, 6.5) + ellipse(4.5, 14, 1.6, 0.9, fill="#6f4d26", stroke="none") +
            ellipse(15.5, 14, 1.6, 0.9, fill="#6f4d26", stroke="none") +
            rect(8.8, 1, 2.4, 4, fill=STEEL, stroke=STEEL_DARK, width=1) +
            polygon([(8.4, 5), (11.6, 5), (11.6, 11), (10, 13.4), (8.4, 11)], fill=ORANGE, stroke=INK, width=1) +
            line(8.4, 6.8, 11.6, 8.2, width=0.7) + line(8.4, 9, 11.6, 10.4, width=0.7) +
            arrow(14.5, 3, 14.5, 9, colour=INK, width=1, head=1.6))


@command(33059, "texture", "Criar um percurso de textura: random strokes over the material")
def _():
    out = material(1.5, 2.5, 17, 15)
    for y, dx in ((5.5, 0), (9, 1.5), (12.5, 0.5)):
        out += path("M%s %sq2 -2 4 0t4 0t4 0" % (fmt(3 + dx), fmt(y)), stroke=ORANGE, width=1.3)
    return out


@command(33239, "inlay", "Criar percurso de entalhe: a piece that fits into its pocket")
def _():
    return (material(1.5, 11, 17, 7.5) + rect(6, 11, 8, 3.5, fill="#8a6233", stroke=WOOD_EDGE, width=0.8) +
            rect(6.3, 3, 7.4, 4.5, fill="#7aa2e0", stroke=INK, width=1) + arrow(10, 7.8, 10, 10.6, colour=GREEN,
                                                                                  width=1.3, head=1.6))


@command(33241, "prism", "Criar percurso prismático: a shape carved with sloping sides to a ridge")
def _():
    return (rect(2, 5, 16, 10, stroke=BLUE, fill=BLUE_FILL) + line(2, 5, 6.5, 10, stroke=ORANGE, width=1.2) +
            line(2, 15, 6.5, 10, stroke=ORANGE, width=1.2) + line(18, 5, 13.5, 10, stroke=ORANGE, width=1.2) +
            line(18, 15, 13.5, 10, stroke=ORANGE, width=1.2) + line(6.5, 10, 13.5, 10, stroke=ORANGE, width=1.6))


@command(33243, "fluting", "Create fluting toolpath: tapered flutes side by side")
def _():
    out = material(1.5, 2, 17, 16)
    for x in (5, 10, 15):
        out += path("M%s 4Q%s 10 %s 16Q%s 10 %s 4Z" % (fmt(x), fmt(x + 2.4), fmt(x), fmt(x - 2.4), fmt(x)),
                    stroke=ORANGE, width=1.1, fill="#c6965a")
    return out


@command(33129, "recalculate-all", "Recalcular todos os percursos: the toolpaths worked out again")
def _():
    return (gcode_lines(5.5, 7.5, 9) + arc_arrow(10, 10, 7.5, 200, 340, colour=GREEN, width=1.4, size=2.2) +
            arc_arrow(10, 10, 7.5, 20, 160, colour=GREEN, width=1.4, size=2.2))


@command(33137, "quick-engrave", "Criar percurso de gravação rápida: a fine tip following the line")
def _():
    return (path("M2 17C5 11 8 17 11 12", stroke=ORANGE, width=1.3) + cutter_v(11.5, 11.6, shank=4, half=2.2) +
            line(14.5, 4, 18.5, 4, width=1) + line(15.5, 6.5, 18.5, 6.5, width=1) + line(14.5, 9, 18.5, 9, width=1))


@command(32900, "edit-toolpath", "Editar percurso: a toolpath and a pencil")
def _():
    return (gcode_lines(2, 4, 10) + gcode_lines(2, 11, 7) +
            '<g transform="rotate(45 13 12)">' + rect(11.2, 4, 3.6, 11, fill=YELLOW) +
            polygon([(11.2, 15), (14.8, 15), (13, 18.2)], fill=PAPER) + "</g>")


@command(33064, "copy-toolpath", "Copiar percurso: a toolpath and its copy")
def _():
    return (rect(2, 2, 11, 10, r=1, fill=PAPER) + gcode_lines(3.5, 4, 8) + rect(7, 8, 11, 10, r=1, fill=PAPER) +
            gcode_lines(8.5, 10, 8))


@command(32898, "delete-toolpath", "Apagar percurso: the toolpath struck out")
def _():
    return (gcode_lines(2, 3.5, 12) + gcode_lines(2, 9.5, 9) + line(11, 11, 18, 18, stroke=RED, width=2.2) +
            line(18, 11, 11, 18, stroke=RED, width=2.2))


@command(32957, "machining-time", "Tempo estimado de maquinação: a stopwatch")
def _():
    return clock(10, 11, 7)


@command(32902, "save-toolpath", "Guardar percurso: the machine file written out")
def _():
    return (page(3, 2, 12, 16) + gcode_lines(5, 6, 8) + line(5, 13, 12, 13, width=1) + arrow(17, 9, 17, 18,
                                                                                             colour=GREEN, width=1.6,
                                                                                             head=2))


@command(32913, "simulate", "Simular percursos: the carving played in the material")
def _():
    return (material(1.5, 8.5, 17, 10) + path("M4 11.5C7 16 10 9 16 13.5", stroke="#8a6233", width=2) +
            circle(14, 5, 3.8, fill=GREEN, stroke="none") + polygon([(12.9, 3), (12.9, 7), (16.2, 5)], fill=PAPER,
                                                                   stroke="none"))


@command(32978, "plan-view", "Vista plana: the job seen from straight above")
def _():
    return (rect(4, 6, 12, 12, fill=WOOD, stroke=WOOD_EDGE, width=1) + circle(10, 12, 2.6, stroke=BLUE, width=1.2) +
            arrow(10, 0.8, 10, 5, width=1.2, head=1.8))


@command(32977, "iso-view", "Vista isométrica: the job seen from a corner")
def _():
    return (polygon([(10, 3), (17, 6.5), (10, 10), (3, 6.5)], fill=WOOD, stroke=WOOD_EDGE, width=1) +
            polygon([(3, 6.5), (10, 10), (10, 17.5), (3, 14)], fill=WOOD_DEEP, stroke=WOOD_EDGE, width=1) +
            polygon([(10, 10), (17, 6.5), (17, 14), (10, 17.5)], fill="#dcb878", stroke=WOOD_EDGE, width=1) +
            ellipse(10, 6.5, 2.6, 1.3, stroke=BLUE, width=1))


@command(32974, "to-drawing-tab", "Mudar para o separador de desenho: back to the drawing")
def _():
    return (path("M4 16C4 10 9 7 14 9", stroke=BLUE) + node(4, 16) + node(14, 9) +
            '<g transform="rotate(40 15 12)">' + rect(13.5, 6, 3, 9, fill=YELLOW, width=1.2) +
            polygon([(13.5, 15), (16.5, 15), (15, 18)], fill=PAPER, width=1.2) + "</g>" +
            arrow(18, 3.5, 11, 3.5, colour=GREEN, width=1.8))


# ---------------------------------------------------------------------------------------------------------------
# The forms' header pictures (32 units), by bitmap number: the drawing of the command that opens the form, or a
# drawing of their own.

HEADERS = {
    166: ("circle-form", 32787), 183: ("offset-form", 32867), 211: ("job-setup-form", 32937),
    234: ("move-form", 32925), 235: ("size-form", 32926), 236: ("rotate-form", 32927), 237: ("mirror-form", 32928),
    247: ("rectangle-form", 32827), 246: ("ellipse-form", 32829), 250: ("join-form", 32994),
    344: ("text-in-area-form", 33055), 347: ("text-form", 32831), 377: ("trace-image-form", 33126),
    378: ("measure-form", 33127), 426: ("array-copy-form", 33133), 447: ("text-on-curve-form", 33134),
    458: ("polyline-form", 32848), 461: ("copy-along-vectors-form", 33144), 478: ("polygon-form", 32828),
    479: ("star-form", 33155), 482: ("fillet-form", 33161), 567: ("nesting-form", 33172),
    593: ("curve-fit-form", 33221), 608: ("trim-form", 33252),
    206: ("vcarve-form", 32894), 212: ("simulation-form", 32913), 220: ("save-toolpath-form", 32902),
    232: ("toolpath-summary-form", 32957), 329: ("texture-form", 33059), 330: ("profile-form", 32896),
    331: ("pocket-form", 33029), 333: ("drill-form", 33067), 455: ("quick-engrave-form", 33137),
    569: ("inlay-form", 33239), 582: ("prism-form", 33241), 583: ("fluting-form", 33243),
}

HEADER_DRAWINGS = {}


def header(bid, slug, title):
    def keep(draw):
        HEADER_DRAWINGS[bid] = (slug, title, draw)
        return draw

    return keep


@header(332, "tabs-form", "Separadores: a profile path held by tabs")
def _():
    return (path(shape_blob(), stroke=BLUE, fill=BLUE_FILL) +
            path("M2.2 13C2.2 5.5 8.5 2.2 16.6 3.6C17.8 11 14 18 6 18C3.6 18 2.2 16 2.2 13Z", stroke=ORANGE,
                 width=1.3) + rect(1, 9, 2.5, 3, fill=GREEN, stroke=INK, width=0.8) +
            rect(14.7, 12.6, 3, 2.5, fill=GREEN, stroke=INK, width=0.8))


@header(533, "rough-form", "Desbaste: terraces cut down over a relief")
def _():
    return (material(1.5, 12, 17, 6.5) + polyline([(2, 12), (4, 12), (4, 9.5), (7, 9.5), (7, 6.5), (13, 6.5),
                                                   (13, 9.5), (16, 9.5), (16, 12), (18, 12)],
                                                  stroke=ORANGE, width=1.3) +
            path("M2 13C6 12 7 7.5 10 7.5C13 7.5 14 12 18 13", stroke=BLUE, width=1.1))


@header(539, "finish-form", "Acabamento: a raster run over the relief's surface")
def _():
    out = path("M2 16C6 15 7 6 10 6C13 6 14 15 18 16Z", fill=BLUE_FILL, stroke=BLUE, width=1.1)
    for x in (4, 7, 10, 13, 16):
        out += line(x, 4, x, 17, stroke=ORANGE, width=0.9)
    return out


@header(577, "inlay-pocket-form", "Entalhe fêmea, cavidade: the pocket of an inlay cleared by a spiral")
def _():
    return (material(1.5, 3, 17, 15) + rect(5, 6, 10, 8, fill="#c6965a", stroke=WOOD_EDGE, width=0.8) +
            spiral(10, 10, 2.0, 1.6, width=1))


@header(578, "inlay-male-form", "Entalhe macho: the raised piece cut round its outline")
def _():
    return (material(1.5, 11, 17, 7.5) + rect(6, 5, 8, 6, fill=WOOD, stroke=WOOD_EDGE, width=1) +
            polyline([(4.5, 11), (4.5, 3.5), (15.5, 3.5), (15.5, 11)], stroke=ORANGE, width=1.3))


@header(579, "inlay-female-form", "Entalhe fêmea, abertura: the outline of the opening cut inside it")
def _():
    return (material(1.5, 3, 17, 15) + rect(5, 6, 10, 8, fill="#c6965a", stroke=WOOD_EDGE, width=0.8) +
            rect(6.3, 7.3, 7.4, 5.4, stroke=ORANGE, width=1.2))


def form_panel(accent):
    """A form's panel with fields, for the forms whose pictures stand for settings."""
    return (rect(3, 2, 14, 16, r=1.5, fill=PAPER) + line(5.5, 6, 14.5, 6, width=1) + rect(5.5, 8.5, 9, 2.5,
                                                                                          fill=accent, width=0.9) +
            line(5.5, 13.5, 11, 13.5, width=1) + circle(13.5, 13.5, 1.3, fill=accent, width=0.9))


for bid, slug, title, accent in ((513, "form-508", "Form 508: its settings", BLUE_FILL),
                                 (514, "form-510", "Form 510: its settings", BLUE_FILL),
                                 (515, "form-509", "Form 509: its settings", BLUE_FILL),
                                 (558, "form-557", "Form 557: its settings", ORANGE_FILL),
                                 (560, "form-558", "Form 558: its settings", ORANGE_FILL),
                                 (561, "form-560", "Form 560: its settings", ORANGE_FILL),
                                 (562, "form-524", "Form 524: its settings", ORANGE_FILL)):
    HEADER_DRAWINGS[bid] = (slug, title, (lambda a: lambda: form_panel(a))(accent))


# ---------------------------------------------------------------------------------------------------------------
# The tool kinds: the pictures of the tool database (64 x 48) and the list icons (16 x 16).

def tool_profile(kind):
    """The cutting end of a tool kind in side view, its tip near y = 40 on a 64 x 48 sheet."""
    shank = rect(27, 2, 10, 14, fill=STEEL, stroke=STEEL_DARK, width=1.2)
    body = {"ball": "M24 16H40V32A8 8 0 0 1 24 32Z",
            "flat": "M24 16H40V40H24Z",
            "radiused": "M24 16H40V35A5 5 0 0 1 35 40H29A5 5 0 0 1 24 35Z",
            "vbit": "M22 16H42L32 42Z",
            "engrave": "M24 16H40L34 40H30Z",
            "radiused-engrave": "M24 16H40L35 37A3 3 0 0 1 29 37Z",
            "drill": "M25 16H39V34L32 42L25 34Z",
            "brad": "M25 16H39V38L36 36L32 43L28 36L25 38Z",
            "form": "M24 16H40V24Q36 28 40 32V40H24V32Q28 28 24 24Z",
            "drag": "M27 16H37V30L32 42L27 30Z",
            "flat-engrave": "M24 16H40L36 38A2 2 0 0 1 34 40H30A2 2 0 0 1 28 38Z"}[kind]
    out = shank + path(body, fill=ORANGE, stroke=INK, width=1.2)
    if kind in ("flat", "radiused", "ball", "drill"):
        out += line(24, 21, 40, 25, stroke=INK, width=0.9) + line(24, 27, 40, 31, stroke=INK, width=0.9)
    if kind == "drag":
        out += polygon([(30, 38), (34, 38), (32, 42)], fill="#e8f4ff", stroke=INK, width=0.8)
    return out


def dimension(x1, y1, x2, y2):
    return arrow(x1, y1, x2, y2, colour=BLUE, width=0.9, head=2.2) + arrow(x2, y2, x1, y1, colour=BLUE, width=0.9,
                                                                          head=2.2)


TOOL_PICTURES = {  # bitmap: (slug, title, kind, extra)
    302: ("ball-nose", "Topo esférico", "ball", lambda: dimension(24, 45, 40, 45)),
    301: ("end-mill", "Topo raso", "flat", lambda: dimension(24, 45, 40, 45)),
    364: ("radiused-end-mill", "Topo raso boleado", "radiused",
          lambda: dimension(24, 45, 40, 45) + arrow(46, 30, 38, 37, colour=BLUE, width=0.9, head=2.2)),
    299: ("v-bit", "V-Bit: its included angle", "vbit",
          lambda: dimension(22, 12, 42, 12) + path("M26.5 30A8 8 0 0 0 37.5 30", stroke=BLUE, width=0.9)),
    300: ("engraving", "Cónica: its angle and flat tip", "engrave",
          lambda: dimension(24, 45, 40, 45) + dimension(30, 43.5, 34, 43.5)),
    363: ("tapered-ball-nose", "Tapered ball nose", "radiused-engrave", lambda: dimension(24, 45, 40, 45)),
    334: ("drill", "Broca", "drill", lambda: dimension(25, 45, 39, 45)),
    353: ("diamond-drag", "Arraste do diamante", "drag", lambda: dimension(27, 45, 37, 45)),
}

LIST_ICONS = {  # icon id: (slug, kind)
    280: ("ball-nose", "ball"), 281: ("end-mill", "flat"), 282: ("radiused-end-mill", "radiused"),
    283: ("v-bit", "vbit"), 284: ("engraving", "engrave"), 285: ("tapered-ball-nose", "radiused-engrave"),
    286: ("drill", "drill"), 287: ("brad-point-drill", "brad"), 288: ("form-tool", "form"),
    352: ("diamond-drag", "drag"),
}


# ---------------------------------------------------------------------------------------------------------------
# The pictures inside the forms, by picture number, at the size the form gives them: (slug, title, width,
# height, drawing). Lines are 1.5 units wide here too.

FORM_PICTURES = {}


def form_picture(pid, slug, title, width, height):
    def keep(draw):
        FORM_PICTURES[pid] = (slug, title, width, height, draw)
        return draw

    return keep


def corner(kind):
    """A rectangle's corner on a 48-unit square: square, rounded outward or rounded inward."""
    d = {"square": "M8 40V8H40",
         "round": "M8 40V22A14 14 0 0 1 22 8H40",
         "inward": "M8 40V22A14 14 0 0 0 22 8H40"}[kind]
    out = path(d, stroke=BLUE, width=2)
    if kind != "square":
        out += polyline([(8, 22), (8, 8), (22, 8)], stroke=INK, width=0.8, dash="1.6 1.4")
        centre = (22, 22) if kind == "round" else (8, 8)
        out += line(centre[0], centre[1], centre[0] - 9.9 if kind == "round" else 17.9,
                    centre[1] - 9.9 if kind == "round" else 17.9, stroke=INK, width=0.9) + dot(*centre, r=1.2)
    return out


for pid, kind, title in ((436, "square", "Canto recto"), (437, "round", "Canto redondo externo"),
                         (435, "inward", "Canto redondo interno")):
    FORM_PICTURES[pid] = ("corner-" + kind, title, 48, 48, (lambda k: lambda: corner(k))(kind))


@form_picture(171, "circle-centre", "Círculo: its centre", 48, 48)
def _():
    return circle(24, 24, 17, stroke=BLUE, width=2) + line(19, 24, 29, 24, width=1) + line(24, 19, 24, 29, width=1)


@form_picture(172, "circle-diameter", "Círculo pelo diâmetro", 48, 48)
def _():
    return (circle(24, 24, 17, stroke=BLUE, width=2) + arrow(7.5, 24, 40.5, 24, colour=INK, width=1.2, head=3) +
            arrow(40.5, 24, 7.5, 24, colour=INK, width=1.2, head=3) + dot(24, 24, 1.4))


@form_picture(173, "circle-radius", "Círculo pelo raio", 48, 48)
def _():
    return (circle(24, 24, 17, stroke=BLUE, width=2) + arrow(24, 24, 36, 12, colour=INK, width=1.2, head=3) +
            dot(24, 24, 1.6))


def fillet_corner(extra):
    return (polygon([(8, 8), (40, 8), (40, 40)], fill=BLUE_FILL, stroke="none") +
            polyline([(8, 8), (40, 8), (40, 40)], stroke=INK, width=0.8, dash="1.6 1.4") + extra)


@form_picture(590, "fillet-normal", "Boleado normal: the corner rounded", 48, 48)
def _():
    return fillet_corner(path("M8 8H26A14 14 0 0 1 40 22V40", stroke=BLUE, width=2))


@form_picture(591, "fillet-dog-bone", "Boleado osso de cão: a round cut into the corner along its diagonal", 48,
              48)
def _():
    return fillet_corner(path("M8 8H31A6 6 0 1 1 40 17V40", stroke=BLUE, width=2))


@form_picture(592, "fillet-t-bone", "Boleados osso T: a round cut into the corner along one side", 48, 48)
def _():
    return fillet_corner(path("M8 8H28A6 6 0 0 0 40 8V40", stroke=BLUE, width=2))


@form_picture(373, "span-line", "Medir: a line span", 48, 48)
def _():
    return line(8, 38, 40, 10, stroke=BLUE, width=2) + node(8, 38, size=4) + node(40, 10, size=4)


@form_picture(374, "span-bezier", "Medir: a Bézier span", 48, 48)
def _():
    return (path("M8 38C12 6 36 42 40 10", stroke=BLUE, width=2) + line(8, 38, 12, 6, width=0.9) +
            line(40, 10, 36, 42, width=0.9) + dot(12, 6, 1.5) + dot(36, 42, 1.5) + node(8, 38, size=4) +
            node(40, 10, size=4))


@form_picture(375, "span-arc", "Medir: an arc span, its centre and radius", 48, 48)
def _():
    return (path("M10 34A17 17 0 0 1 38 34", stroke=BLUE, width=2) + line(24, 40, 24, 23, width=0.9, dash="1.6 1.2") +
            dot(24, 40, 1.5) + node(10, 34, size=4) + node(38, 34, size=4))


@form_picture(376, "vector-data", "Medir: the whole vector, its area and perimeter", 48, 48)
def _():
    return path("M10 36C6 20 16 8 28 10C40 12 44 28 36 38C30 44 14 44 10 36Z", stroke=BLUE, width=2,
                fill=BLUE_FILL) + node(10, 36, size=4)


def profile_side(side, clockwise):
    """A shape and the cutter's path outside, inside or on it, run clockwise or anticlockwise (64 x 48)."""
    out = rect(18, 10, 28, 28, r=3, stroke=BLUE, fill=BLUE_FILL, width=2)
    inset = {"outside": -6, "inside": 6, "on": 0}[side]
    x0, y0, w = 18 + inset, 10 + inset, 28 - 2 * inset
    out += rect(x0, y0, w, w, r=max(1, 3 - inset), stroke=ORANGE, width=1.6, dash="3 1.6")
    # The direction: a head on the path's top side, pointing the way the cutter runs.
    hx, hy = 32, y0
    out += head_at(hx + (3 if clockwise else -3), hy, 0 if clockwise else math.pi, colour=ORANGE, width=1.6, size=4)
    out += head_at(32 - (3 if clockwise else -3), y0 + w, math.pi if clockwise else 0, colour=ORANGE, width=1.6,
                   size=4)
    return out


for pid, side, clockwise in ((296, "outside", True), (295, "outside", False), (298, "inside", False),
                             (297, "inside", True), (294, "on", True), (293, "on", False)):
    FORM_PICTURES[pid] = ("profile-%s-%s" % (side, "clockwise" if clockwise else "anticlockwise"),
                          "Recorte %s, %s" % ({"outside": "por fora", "inside": "por dentro", "on": "sobre o vector"}
                                              [side], "no sentido dos ponteiros" if clockwise else
                                              "contra os ponteiros"), 64, 48,
                          (lambda a, b: lambda: profile_side(a, b))(side, clockwise))


def corners_picture(square, sharpen):
    """An outside corner cut square or round, an inside corner sharpened or not (64 x 48)."""
    out = polygon([(6, 40), (6, 8), (30, 8), (30, 24), (58, 24), (58, 40)], stroke=BLUE, fill=BLUE_FILL, width=1.6)
    outer = "M2 40V4H34V20H58" if square else "M2 40V8A4 4 0 0 1 6 4H30A4 4 0 0 1 34 8V20H58"
    out += path(outer, stroke=ORANGE, width=1.6)
    if sharpen:
        out += line(30, 24, 35, 19, stroke=ORANGE, width=1.6)
    else:
        out += circle(34, 20, 1.5, fill=ORANGE, stroke="none")
    return out


for pid, square, sharpen, title in ((337, False, False, "Cantos: nem aguçados por fora nem por dentro"),
                                    (338, False, True, "Cantos internos aguçados"),
                                    (336, True, False, "Cantos externos aguçados"),
                                    (339, True, True, "Cantos externos e internos aguçados")):
    FORM_PICTURES[pid] = ("corners-%s-%s" % ("square" if square else "round", "sharp" if sharpen else "plain"),
                          title, 64, 48, (lambda a, b: lambda: corners_picture(a, b))(square, sharpen))


def lead_picture(arc, overcut, lead_out):
    """The profile's edge with the lead into it (a line or an arc), its overcut past the start and its lead-out."""
    out = rect(4, 30, 56, 14, fill=BLUE_FILL, stroke="none") + line(4, 30, 60, 30, stroke=BLUE, width=1.6)
    start = 24
    if arc:
        out += path("M%s 16A14 14 0 0 0 %s 30" % (fmt(start - 14), fmt(start)), stroke=ORANGE, width=1.6)
    else:
        out += line(start - 12, 14, start, 30, stroke=ORANGE, width=1.6)
    out += line(start, 30, 48, 30, stroke=ORANGE, width=2.4)
    end = 48
    if overcut:
        out += line(start, 27, start + 10, 27, stroke=GREEN, width=1.6)
    if lead_out:
        if arc:
            out += path("M%s 30A14 14 0 0 0 %s 16" % (fmt(end), fmt(end + 14)), stroke=ORANGE, width=1.6,
                        dash="2.4 1.4")
        else:
            out += line(end, 30, end + 12, 14, stroke=ORANGE, width=1.6, dash="2.4 1.4")
    return out + head_at(start - 0.5, 29.5, math.atan2(1, 0) if arc else math.atan2(16, 12), colour=ORANGE,
                         width=1.6, size=4)


for pid, arc, overcut, lead_out in ((402, False, False, False), (401, False, False, True),
                                    (400, False, True, False), (399, False, True, True),
                                    (397, True, False, False), (405, True, False, True),
                                    (404, True, True, False), (403, True, True, True)):
    title = "Entrada em %s%s%s" % ("arco" if arc else "linha", ", com sobreposição" if overcut else "",
                                   ", com saída" if lead_out else "")
    FORM_PICTURES[pid] = ("lead-%s%s%s" % ("arc" if arc else "line", "-overcut" if overcut else "",
                                          "-out" if lead_out else ""), title, 64, 48,
                          (lambda a, b, c: lambda: lead_picture(a, b, c))(arc, overcut, lead_out))
FORM_PICTURES[398] = ("lead-template", "Entradas e saídas: how the cutter comes onto the vector", 64, 48,
                      lambda: lead_picture(True, False, True))


def ramp_picture(kind, measure=None):
    """The cutter's way down to depth, seen from the side: a straight plunge, a zig zag, a smooth ramp or a
    spiral; `measure` marks the ramp's length ("distance") or its angle ("angle")."""
    out = rect(2, 12, 60, 32, fill=WOOD, stroke="none") + line(2, 12, 62, 12, stroke=WOOD_EDGE, width=1)
    depth = 36
    if kind == "none":
        out += polyline([(14, 4), (14, depth), (58, depth)], stroke=ORANGE, width=1.6)
    elif kind == "zigzag":
        out += polyline([(8, 12), (40, 20), (8, 28), (40, depth), (58, depth)], stroke=ORANGE, width=1.6)
    elif kind == "smooth":
        out += path("M8 12C30 14 30 20 40 22C50 24 12 26 12 30C12 34 30 36 58 36", stroke=ORANGE, width=1.6)
    elif kind == "spiral":
        p = []
        for i in range(0, 361 * 3, 15):
            a = math.radians(i)
            p.append((30 + 16 * math.cos(a), 12 + (depth - 12) * i / 1080.0 + 3 * math.sin(a)))
        out += polyline(p, stroke=ORANGE, width=1.3)
    out += line(4, depth, 8, depth, stroke=INK, width=0.8) if kind != "none" else ""
    if measure == "distance":
        out += arrow(8, 7, 40, 7, colour=BLUE, width=1, head=2.6) + arrow(40, 7, 8, 7, colour=BLUE, width=1, head=2.6)
    elif measure == "angle":
        out += line(8, 12, 30, 12, stroke=BLUE, width=1) + path("M22 12A14 14 0 0 1 21.6 15.4", stroke=BLUE,
                                                               width=1.2)
    return out


def ramp_on_lead(kind):
    """Ramping along the lead-in: the lead comes down as it runs onto the vector (plan view)."""
    out = rect(4, 30, 56, 14, fill=BLUE_FILL, stroke="none") + line(4, 30, 60, 30, stroke=BLUE, width=1.6)
    if kind == "smooth":
        out += path("M10 6C14 12 12 18 18 22C22 25 22 28 26 30", stroke=ORANGE, width=1.6)
    else:
        out += polyline([(10, 6), (20, 20), (13, 17), (26, 30)], stroke=ORANGE, width=1.6)
    return out + line(26, 30, 54, 30, stroke=ORANGE, width=2.4) + arrow(40, 8, 40, 22, colour=INK, width=1, head=2.6)


for pid, slug, title, draw in (
        (393, "ramp-none", "Sem rampa: the cutter plunges straight down", lambda: ramp_picture("none")),
        (383, "ramp-zigzag", "Rampa em zig zag", lambda: ramp_picture("zigzag")),
        (384, "ramp-smooth", "Rampa suave", lambda: ramp_picture("smooth")),
        (394, "ramp-spiral", "Rampa em espiral", lambda: ramp_picture("spiral")),
        (386, "ramp-zigzag-distance", "Zig zag pela distância", lambda: ramp_picture("zigzag", "distance")),
        (387, "ramp-zigzag-angle", "Zig zag pelo ângulo", lambda: ramp_picture("zigzag", "angle")),
        (388, "ramp-smooth-distance", "Rampa suave pela distância", lambda: ramp_picture("smooth", "distance")),
        (390, "ramp-smooth-angle", "Rampa suave pelo ângulo", lambda: ramp_picture("smooth", "angle")),
        (395, "ramp-on-lead-zigzag", "Rampa em zig zag na entrada", lambda: ramp_on_lead("zigzag")),
        (396, "ramp-on-lead-smooth", "Rampa suave na entrada", lambda: ramp_on_lead("smooth"))):
    FORM_PICTURES[pid] = (slug, title, 64, 48, draw)


# ---------------------------------------------------------------------------------------------------------------
# The layer forms' small pictures (16 x 16): an eye for a shown layer, the eye struck through for a hidden one, the
# lock sign, the two with a small lock, a new and a deleted layer, and the layer panel.

def eye(open_):
    out = path("M1.5 8Q8 1.5 14.5 8Q8 14.5 1.5 8Z", stroke=INK, width=1.1, fill=PAPER if open_ else "#d9dde3")
    out += circle(8, 8, 2.6, stroke="none", fill=BLUE if open_ else STEEL_DARK)
    if not open_:
        out += line(2.5, 13.5, 13.5, 2.5, stroke=RED, width=1.8)
    return out


def lock(x, y, s):
    """The lock sign, its top left at (x, y), `s` its scale (1 fills 16 units)."""
    body = rect(x + 2.5 * s, y + 7.5 * s, 11 * s, 7.5 * s, r=1 * s, stroke="#7a5200", width=max(0.7, s), fill=YELLOW)
    shackle = path("M%s %sV%sA%s %s 0 0 1 %s %sV%s" % (fmt(x + 4.5 * s), fmt(y + 7.5 * s), fmt(y + 5 * s),
                                                       fmt(3.5 * s), fmt(3.5 * s), fmt(x + 11.5 * s),
                                                       fmt(y + 5 * s), fmt(y + 7.5 * s)),
                   stroke=INK, width=max(0.9, 1.5 * s))
    return shackle + body + dot(x + 8 * s, y + 11 * s, r=1.1 * s)


def sheets():
    return (rect(1.5, 5.5, 10, 7, stroke=INK, width=1, fill=BLUE_FILL) +
            rect(3.5, 3.5, 10, 7, stroke=INK, width=1, fill=PAPER))


# The layer list's and layer bar's icons (a namespace of their own, as the Parts number them) and the layer forms'
# pictures beside their controls.
ICONS = {
    414: ("layer-shown", "Camada visível", lambda: eye(True)),
    415: ("layer-hidden", "Camada escondida", lambda: eye(False)),
    417: ("layer-lock", "Camada bloqueada: o sinal sobreposto", lambda: lock(0, 0, 1.0)),
    418: ("layer-shown-locked", "Camada visível e bloqueada", lambda: eye(True) + lock(7, 7, 0.56)),
    419: ("layer-hidden-locked", "Camada escondida e bloqueada", lambda: eye(False) + lock(7, 7, 0.56)),
}
LAYER_PICTURES = {
    415: ("layer-new", "Nova camada", lambda: sheets() + line(12, 9, 12, 15, stroke=GREEN, width=2.2) +
          line(9, 12, 15, 12, stroke=GREEN, width=2.2)),
    417: ("layer-delete", "Apagar camada", lambda: sheets() + line(9, 9, 15, 15, stroke=RED, width=2) +
          line(15, 9, 9, 15, stroke=RED, width=2)),
    418: ("layer-locked", "Camada bloqueada", lambda: lock(0, 0, 1.0)),
    419: ("layer-visible", "Camada visível", lambda: eye(True)),
    420: ("layers-all-visible", "Todas as camadas visíveis", lambda: (
        rect(1.5, 9.5, 9, 5, stroke=INK, width=0.9, fill=BLUE_FILL) + rect(5.5, 10.5, 9, 4, stroke=INK, width=0.9,
                                                                           fill=PAPER) +
        '<g transform="translate(1 0) scale(0.85)">%s</g>' % eye(True))),
    423: ("layer-panel", "Painel de camadas", lambda: (
        rect(1.5, 1.5, 13, 13, r=1, stroke=INK, width=1, fill=PAPER) + rect(1.5, 1.5, 13, 3, stroke=INK, width=1,
                                                                             fill=BLUE) +
        "".join(rect(3.5, 6.6 + k * 2.7, 2, 1.5, stroke="none", fill=BLUE) +
                line(7, 7.35 + k * 2.7, 13, 7.35 + k * 2.7, stroke=INK, width=0.9) for k in range(3)))),
}
for pid, (slug, title, draw) in LAYER_PICTURES.items():
    FORM_PICTURES[pid] = (slug, title, 16, 16, draw)


# The font list's icons (15 x 15): an outline font's letter drawn as a filled outline with its control points, and
# a stroked letter for the other fonts.
FORM_PICTURES[341] = ("font-outline", "Tipo de letra de contornos", 15, 15, lambda: (
    path("M2 2.5H13V5.5H11.6L11 4.3H8.9V12H10.3V13.5H4.7V12H6.1V4.3H4L3.4 5.5H2Z", stroke=BLUE, width=0.9,
         fill=BLUE_FILL) + node(2, 2.5, size=1.8) + node(13, 2.5, size=1.8) + node(7.5, 13.5, size=1.8)))
FORM_PICTURES[610] = ("font-other", "Outro tipo de letra", 15, 15, lambda: (
    polyline([(2.5, 13), (7.5, 2), (12.5, 13)], stroke=INK, width=1.4) + line(4.4, 9, 10.6, 9, stroke=INK, width=1.4)))


# The progress bar's skin (a strip of nine 10 x 16 pictures: the frame's left edge, the piece before the filled part,
# its start cap, the centre mark, the body, the end cap, the piece after it, the empty background and the frame's
# right edge) and the Cancel button's faces (15 x 15, up and pressed).

def skin_cell(index):
    x = index * 10
    empty = rect(x, 0, 10, 16, stroke="none", fill="#e6e8ec") + rect(x, 0, 10, 5, stroke="none", fill="#f2f3f6")
    body = rect(x, 1, 10, 14, stroke="none", fill=GREEN) + rect(x, 1, 10, 4, stroke="none", fill="#5cbf77")
    body += rect(x, 11, 10, 4, stroke="none", fill="#1d6e35")
    frame = "#808791"
    cells = {
        0: empty + rect(x, 0, 1, 16, stroke="none", fill=frame),
        1: empty + rect(x + 9, 2, 1, 12, stroke="none", fill="#c3c7ce"),
        2: empty + rect(x + 2, 1, 8, 14, stroke="none", fill=GREEN) + rect(x + 2, 1, 8, 4, stroke="none",
                                                                            fill="#5cbf77") +
        rect(x + 2, 11, 8, 4, stroke="none", fill="#1d6e35") + rect(x + 1, 2, 1, 12, stroke="none", fill=GREEN),
        3: body + rect(x + 3, 4, 1, 8, stroke="none", fill="#bfe8cb") + rect(x + 6, 4, 1, 8, stroke="none",
                                                                              fill="#bfe8cb"),
        4: empty + body,
        5: empty + rect(x, 1, 8, 14, stroke="none", fill=GREEN) + rect(x, 1, 8, 4, stroke="none", fill="#5cbf77") +
        rect(x, 11, 8, 4, stroke="none", fill="#1d6e35") + rect(x + 8, 2, 1, 12, stroke="none", fill=GREEN),
        6: empty + rect(x, 2, 1, 12, stroke="none", fill="#c3c7ce"),
        7: empty,
        8: empty + rect(x + 9, 0, 1, 16, stroke="none", fill=frame),
    }
    return cells[index]


def cancel_face(down):
    o = 0.8 if down else 0.0
    light, dark = ("#8a9099", PAPER) if down else (PAPER, "#8a9099")
    out = rect(0, 0, 15, 15, stroke="none", fill="#dcdfe4")
    out += polyline([(0.5, 14.5), (0.5, 0.5), (14.5, 0.5)], stroke=light, width=1)
    out += polyline([(14.5, 0.5), (14.5, 14.5), (0.5, 14.5)], stroke=dark, width=1)
    out += line(4.5 + o, 4.5 + o, 10.5 + o, 10.5 + o, stroke=RED, width=2)
    out += line(10.5 + o, 4.5 + o, 4.5 + o, 10.5 + o, stroke=RED, width=2)
    return out


FORM_PICTURES[199] = ("progress-skin", "A barra de progresso", 90, 16, lambda: "".join(skin_cell(i) for i in range(9)))
FORM_PICTURES[196] = ("cancel-up", "Cancelar", 15, 15, lambda: cancel_face(False))
FORM_PICTURES[197] = ("cancel-down", "Cancelar, premido", 15, 15, lambda: cancel_face(True))


# The rotary output dialog: the axis the moves wrap round (X or Y, 64 x 48), and the cylinder with its diameter, with
# Z zero on its surface and with Z zero on its axis (32 x 32).

def wrapped_axis(along_x):
    if along_x:
        out = rect(10, 14, 44, 20, stroke=WOOD_EDGE, width=1.2, fill=WOOD)
        out += ellipse(54, 24, 4, 10, stroke=WOOD_EDGE, width=1.2, fill=WOOD_DEEP)
        out += path("M16 14Q24 24 16 34M28 14Q36 24 28 34M40 14Q48 24 40 34", stroke=BLUE, width=1.2)
        out += line(2, 24, 62, 24, stroke=INK, width=1, dash="3 2") + arrow(4, 42, 24, 42, colour=RED, width=1.6)
        out += arc_arrow(54, 24, 8, 220, 320, colour=ORANGE, width=1.4)
    else:
        out = rect(22, 6, 20, 36, stroke=WOOD_EDGE, width=1.2, fill=WOOD)
        out += ellipse(32, 6, 10, 4, stroke=WOOD_EDGE, width=1.2, fill=WOOD_DEEP)
        out += path("M22 14Q32 22 42 14M22 26Q32 34 42 26M22 38Q32 44 42 38", stroke=BLUE, width=1.2)
        out += line(32, 1, 32, 47, stroke=INK, width=1, dash="3 2") + arrow(8, 40, 8, 20, colour=GREEN, width=1.6)
        out += arc_arrow(32, 30, 14, 200, 340, colour=ORANGE, width=1.4)
    return out


def cylinder_end(zero):
    out = circle(16, 17, 11, stroke=WOOD_EDGE, width=1.2, fill=WOOD)
    out += circle(16, 17, 1.2, stroke="none", fill=INK)
    if zero == "diameter":
        out += arrow(16, 17, 5.6, 13.2, colour=INK, width=1) + arrow(16, 17, 26.4, 20.8, colour=INK, width=1)
    else:
        y = 6 if zero == "surface" else 17
        out += line(2, y, 30, y, stroke=RED, width=1.4) + dot(16, y, r=1.8, colour=RED)
    return out


FORM_PICTURES[497] = ("wrap-x", "Envolver o eixo X", 64, 48, lambda: wrapped_axis(True))
FORM_PICTURES[498] = ("wrap-y", "Envolver o eixo Y", 64, 48, lambda: wrapped_axis(False))
FORM_PICTURES[495] = ("cylinder-surface", "Z zero na superfície do cilindro", 32, 32, lambda: cylinder_end("surface"))
FORM_PICTURES[496] = ("cylinder-centre", "Z zero no centro do cilindro", 32, 32, lambda: cylinder_end("centre"))
FORM_PICTURES[499] = ("cylinder-diameter", "Diâmetro do cilindro", 32, 32, lambda: cylinder_end("diameter"))


# ---------------------------------------------------------------------------------------------------------------
# The clearing choices of the pocket and V-carve forms (64 x 48, seen from above): the pocket's boundary in blue,
# the cutter's passes in orange. A climb cut runs anticlockwise inside a pocket (clockwise spindle), a conventional
# cut clockwise, as the profile form's inside pictures show.

POCKET = (3, 3, 58, 42)  # x, y, width, height of the pocket's boundary


def pocket_boundary():
    x, y, w, h = POCKET
    return rect(x, y, w, h, r=6, stroke=BLUE, fill=BLUE_FILL, width=2)


def pocket_ring(inset, width=1.4, dash=None):
    x, y, w, h = POCKET
    return rect(x + inset, y + inset, w - 2 * inset, h - 2 * inset, r=max(1, 6 - inset * 0.6), stroke=ORANGE,
                width=width, dash=dash)


def ring_heads(inset, clockwise):
    """The heads on a ring's top and bottom sides that point the way the cutter runs."""
    x, y, w, h = POCKET
    top, bottom, mid = y + inset, y + h - inset, x + w / 2
    return (head_at(mid + (3 if clockwise else -3), top, 0 if clockwise else math.pi, colour=ORANGE, width=1.6,
                    size=4) +
            head_at(mid - (3 if clockwise else -3), bottom, math.pi if clockwise else 0, colour=ORANGE, width=1.6,
                    size=4))


def zigzag(x0, x1, y0, y1, step, colour=ORANGE, width=1.2):
    """Raster passes from y0 to y1 joined at alternate ends."""
    p = []
    y, left = y0, True
    while y <= y1 + 0.01:
        p += [(x0, y), (x1, y)] if left else [(x1, y), (x0, y)]
        y += step
        left = not left
    return polyline(p, stroke=colour, width=width)


def pocket_offset(clockwise):
    return pocket_boundary() + "".join(pocket_ring(i) for i in (4, 9, 14)) + ring_heads(4, clockwise)


def pocket_raster(profile, clockwise=False):
    x, y, w, h = POCKET
    inset = 7.5 if profile else 4.5
    out = pocket_boundary() + zigzag(x + inset, x + w - inset, y + inset, y + h - inset, 3.5)
    if profile:
        out += pocket_ring(3.5, width=1.6) + ring_heads(3.5, clockwise)
    return out


FORM_PICTURES[291] = ("clear-offset-conventional", "Limpeza paralela, convencional: passes round the boundary, "
                      "clockwise", 64, 48, lambda: pocket_offset(True))
FORM_PICTURES[292] = ("clear-offset-climb", "Limpeza paralela, subida: passes round the boundary, anticlockwise",
                      64, 48, lambda: pocket_offset(False))
FORM_PICTURES[439] = ("clear-raster", "Limpeza por varrimento, sem passagem de recorte", 64, 48,
                      lambda: pocket_raster(False))
FORM_PICTURES[442] = ("clear-raster-profile-conventional", "Varrimento com passagem de recorte convencional "
                      "(clockwise)", 64, 48, lambda: pocket_raster(True, True))
FORM_PICTURES[443] = ("clear-raster-profile-climb", "Varrimento com passagem de recorte em subida (anticlockwise)",
                      64, 48, lambda: pocket_raster(True, False))


# ---------------------------------------------------------------------------------------------------------------
# V-bit carving in section (64 x 48): the groove a V-bit cuts, pointed or with a flat bottom at the flat depth.

def section_block(x, top, w, bottom):
    """Material cut through: its face and its top surface line."""
    return rect(x, top, w, bottom - top, fill=WOOD, stroke=WOOD_EDGE, width=1) + line(x, top, x + w, top,
                                                                                         stroke=WOOD_EDGE, width=1.4)


def v_bit_at(x, tip, height=10.0, shank=12.0):
    """A V-bit of 90 degrees in section, its point at (x, tip)."""
    top = tip - height
    return (rect(x - 3, top - shank, 6, shank, fill=STEEL, stroke=STEEL_DARK, width=1) +
            polygon([(x - height, top), (x + height, top), (x, tip)], fill=ORANGE, stroke=INK, width=1.1))


def vcarve_section(flat):
    out = section_block(3, 16, 58, 45)
    if flat:
        out += polygon([(12, 16), (52, 16), (40, 28), (24, 28)], fill=PAPER, stroke=ORANGE, width=1.4)
        out += line(24, 28, 40, 28, stroke=ORANGE, width=2.4)
        out += v_bit_at(24, 28)
        # the flat depth below the surface
        out += arrow(57, 16, 57, 28, colour=BLUE, width=1.1, head=2.4) + arrow(57, 28, 57, 16, colour=BLUE,
                                                                            width=1.1, head=2.4)
        out += line(41, 28, 60, 28, stroke=BLUE, width=0.9, dash="1.6 1.2")
    else:
        out += polygon([(16, 16), (48, 16), (32, 32)], fill=PAPER, stroke=ORANGE, width=1.4)
        out += v_bit_at(32, 32)
    return out


FORM_PICTURES[277] = ("vcarve-pointed", "Entalhe em V: the groove as deep as the V-bit reaches", 64, 48,
                      lambda: vcarve_section(False))
FORM_PICTURES[276] = ("vcarve-flat-bottom", "Entalhe em V com fundo plano: the groove cut flat at its depth", 64, 48,
                      lambda: vcarve_section(True))


# ---------------------------------------------------------------------------------------------------------------
# Quick engrave (64 x 48, seen from above): a letter's outline engraved, or its inside filled by offset passes, by
# raster passes or by raster passes crossed.

ENGRAVE = (32, 24, 28, 20)  # the ellipse standing for the letter: centre and radii


def ellipse_chords(step, vertical, inset):
    cx, cy, rx, ry = ENGRAVE
    rx, ry = rx - inset, ry - inset
    out = ""
    if vertical:
        x = cx - rx + step / 2
        while x < cx + rx:
            d = ry * math.sqrt(max(0.0, 1 - ((x - cx) / rx) ** 2))
            out += line(x, cy - d, x, cy + d, stroke=ORANGE, width=1.1)
            x += step
    else:
        y = cy - ry + step / 2
        while y < cy + ry:
            d = rx * math.sqrt(max(0.0, 1 - ((y - cy) / ry) ** 2))
            out += line(cx - d, y, cx + d, y, stroke=ORANGE, width=1.1)
            y += step
    return out


def engrave_picture(kind):
    cx, cy, rx, ry = ENGRAVE
    out = ellipse(cx, cy, rx, ry, stroke=BLUE, fill=BLUE_FILL, width=2)
    if kind == "outline":
        out = ellipse(cx, cy, rx, ry, stroke="none", fill=BLUE_FILL) + ellipse(cx, cy, rx, ry, stroke=ORANGE, width=2.2)
        out += head_at(cx + 3, cy - ry, 0, colour=ORANGE, width=1.8, size=4.5)
    elif kind == "offset":
        for inset in (3, 7.5, 12):
            out += ellipse(cx, cy, rx - inset, max(1, ry - inset), stroke=ORANGE, width=1.3)
    else:
        out += ellipse_chords(3.6, False, 2.5)
        if kind == "cross":
            out += ellipse_chords(4.2, True, 2.5)
    return out


for pid, kind, title in ((450, "outline", "Gravação rápida, contorno: the cutter runs along the outline"),
                         (452, "offset", "Gravação rápida, preenchimento paralelo: offset passes fill the inside"),
                         (449, "raster", "Gravação rápida, preenchimento por varrimento"),
                         (448, "cross", "Gravação rápida, varrimento cruzado: raster passes both ways")):
    FORM_PICTURES[pid] = ("engrave-" + kind, title, 64, 48, (lambda k: lambda: engrave_picture(k))(kind))


# ---------------------------------------------------------------------------------------------------------------
# The inlay launcher's buttons (48 x 32, in section): the male plug cut round by a V-bit, the stepped plug, the
# female pocket cleared and the female opening cut by the V-bit along its walls.

def small_v_bit(x, tip, height=8.0, shank=7.0):
    """A V-bit in section whose cone sides rise one across for two up, as the inlay walls do."""
    top = tip - height
    half = height / 2
    return (rect(x - 1.6, top - shank, 3.2, shank, fill=STEEL, stroke=STEEL_DARK, width=0.9) +
            polygon([(x - half, top), (x + half, top), (x, tip)], fill=ORANGE, stroke=INK, width=0.9))


def small_end_mill(x, bottom, width=6.0, length=8.0, shank=7.0):
    h = width / 2
    return (rect(x - 1.6, bottom - length - shank, 3.2, shank, fill=STEEL, stroke=STEEL_DARK, width=0.9) +
            rect(x - h, bottom - length, width, length, fill=ORANGE, stroke=INK, width=0.9) +
            line(x - h, bottom - length + 2, x + h, bottom - length + 4.5, stroke=INK, width=0.7) +
            line(x - h, bottom - length + 5, x + h, bottom - 0.5, stroke=INK, width=0.7))


def inlay_male(stepped):
    if stepped:
        body = [(3, 30), (3, 24), (8, 24), (8, 20), (13, 20), (17, 12), (31, 12), (35, 20), (40, 20), (40, 24),
                (45, 24), (45, 30)]
        walls = [((13, 20), (17, 12)), ((35, 20), (31, 12))]
    else:
        body = [(3, 30), (3, 24), (11, 24), (17, 12), (31, 12), (37, 24), (45, 24), (45, 30)]
        walls = [((11, 24), (17, 12)), ((37, 24), (31, 12))]
    out = polygon(body, fill=WOOD, stroke=WOOD_EDGE, width=1.1)
    for (x0, y0), (x1, y1) in walls:
        side = -0.8 if x0 < x1 else 0.8
        out += line(x0 + side, y0, x1 + side, y1 - 0.4, stroke=ORANGE, width=1.4)
    return out + small_v_bit(walls[0][0][0], walls[0][0][1])


def inlay_female(opening):
    if opening:
        out = polygon([(3, 8), (13, 8), (19, 20), (29, 20), (35, 8), (45, 8), (45, 30), (3, 30)], fill=WOOD,
                      stroke=WOOD_EDGE, width=1.1)
        out += line(12.2, 8.4, 18.4, 20.6, stroke=ORANGE, width=1.4) + line(35.8, 8.4, 29.6, 20.6, stroke=ORANGE,
                                                                           width=1.4)
        return out + small_v_bit(19, 20)
    out = polygon([(3, 8), (14, 8), (14, 20), (34, 20), (34, 8), (45, 8), (45, 30), (3, 30)], fill=WOOD,
                  stroke=WOOD_EDGE, width=1.1)
    out += line(16, 19, 32, 19, stroke=ORANGE, width=1.6) + head_at(32, 19, 0, colour=ORANGE, width=1.4, size=3)
    return out + small_end_mill(18.5, 19)


FORM_PICTURES[572] = ("inlay-male", "Entalhe macho directo: the plug cut round by the V-bit", 48, 32,
                      lambda: inlay_male(False))
FORM_PICTURES[576] = ("inlay-male-stepped", "Entalhe macho escadeado: the plug on a step", 48, 32,
                      lambda: inlay_male(True))
FORM_PICTURES[575] = ("inlay-female-pocket", "Entalhe fêmea, rebaixo: the pocket that takes the plug, cleared", 48,
                      32, lambda: inlay_female(False))
FORM_PICTURES[574] = ("inlay-female-opening", "Entalhe fêmea, abertura: the pocket's walls cut by the V-bit", 48,
                      32, lambda: inlay_female(True))


# ---------------------------------------------------------------------------------------------------------------
# Letters of our own for the product's pictures: single strokes on a 4 x 6 grid.

STROKES = {
    "A": ["0,6 2,0 4,6", "0.7,4 3.3,4"], "C": ["4,0.5 3,0 1,0 0,1 0,5 1,6 3,6 4,5.5"],
    "D": ["0,0 0,6 2.5,6 4,4.5 4,1.5 2.5,0 0,0"], "E": ["4,0 0,0 0,6 4,6", "0,3 3,3"],
    "F": ["4,0 0,0 0,6", "0,3 3,3"], "I": ["2,0 2,6", "1,0 3,0", "1,6 3,6"],
    "K": ["0,0 0,6", "4,0 0,3.5", "1.3,2.6 4,6"], "L": ["0,0 0,6 4,6"],
    "M": ["0,6 0,0 2,3 4,0 4,6"], "N": ["0,6 0,0 4,6 4,0"], "O": ["1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"],
    "P": ["0,6 0,0 3,0 4,1 4,2 3,3 0,3"], "R": ["0,6 0,0 3,0 4,1 4,2 3,3 0,3", "2,3 4,6"],
    "S": ["4,0.5 3,0 1,0 0,1 0,2 1,3 3,3 4,4 4,5 3,6 1,6 0,5.5"], "T": ["0,0 4,0", "2,0 2,6"],
    "U": ["0,0 0,5 1,6 3,6 4,5 4,0"], "X": ["0,0 4,6", "4,0 0,6"], "/": ["0,6 4,0"], ".": ["2,5.8 2,6"],
    "0": ["1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"], "4": ["3,6 3,0 0,4 4,4"],
    "5": ["4,0 0,0 0,2.6 3,2.6 4,3.6 4,5 3,6 0,6"], " ": [],
}


def lettering(text, x, y, size, colour, width):
    """`text` in the strokes above, its top left at (x, y), `size` the height of a capital."""
    scale = size / 6.0
    out = ""
    cx = x
    for ch in text:
        for stroke in STROKES[ch]:
            points = [tuple(float(v) for v in p.split(",")) for p in stroke.split()]
            out += polyline([(cx + px * scale, y + py * scale) for px, py in points], stroke=colour, width=width)
        cx += (6.2 if ch != " " else 4.0) * scale
    return out


def text_width(text, size):
    return sum((6.2 if ch != " " else 4.0) for ch in text) * size / 6.0 - 2.2 * size / 6.0


def product_mark(cx, tip, scale):
    """The product's mark: a V-bit cutting its groove, centred on x = cx, its point at y = tip."""
    s = scale
    return ('<g transform="translate(%s %s) scale(%s)">' % (fmt(cx), fmt(tip), fmt(s)) +
            polygon([(-9, -2), (9, -2), (0, 10)], fill="#7a542a", stroke="none") +
            rect(-3, -26, 6, 10, fill=STEEL, stroke=STEEL_DARK, width=1) +
            polygon([(-7, -16), (7, -16), (0, 2)], fill=YELLOW, stroke=INK, width=1) + "</g>")


def backdrop(width, height, title_lines, sub=None, dark=True):
    """The splash pictures: a deep blue plate, the mark and the product's name."""
    out = ('<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="#2a5b94"/><stop offset="1" stop-color="#0f2642"/></linearGradient></defs>')
    out += rect(0, 0, width, height, fill="url(#sky)", stroke="none")
    surface = height * 0.7
    out += rect(0, surface, width, height - surface, fill=WOOD, stroke="none", opacity=0.85)
    out += rect(0, surface, width, 3, fill=WOOD_DEEP, stroke="none")
    out += path("M0 %sC%s %s %s %s %s %s" % (fmt(surface + 14), fmt(width * 0.08), fmt(surface + 4),
                                              fmt(width * 0.12), fmt(surface + 24), fmt(width * 0.17),
                                              fmt(surface + 18)), stroke="#7a542a", width=7)
    out += product_mark(width * 0.17, surface + 18, height / 100.0)
    y = height * 0.2
    for text, size, colour, w in title_lines:
        out += lettering(text, width * 0.34, y, size, colour, w)
        y += size * 1.9
    return out


PACK = {  # picture: (slug, title, width, height, drawing)
    223: ("startup-top", "The product's name and mark at the top of the start-up panel", 223, 90,
          lambda: (rect(0.5, 0.5, 222, 89, r=10, fill=PAPER, stroke="#536fd3", width=1, opacity=0.9) +
                   product_mark(38, 52, 0.95) + lettering("KERFIX", 70, 26, 24, "#1d2f5c", 3.2) +
                   lettering("PRO", 72, 60, 11, "#536fd3", 2.0))),
    259: ("program-icon", "The program's icon: a V-bit in its groove", 48, 48,
          lambda: (rect(1.5, 1.5, 45, 45, r=9, fill="#2a5b94", stroke="#0f2642", width=1.5) +
                   polygon([(10, 30), (38, 30), (24, 44)], fill="#7a542a", stroke="none") +
                   rect(8, 30, 32, 2, fill=WOOD, stroke="none") +
                   rect(20.5, 4, 7, 10, fill=STEEL, stroke=STEEL_DARK, width=1) +
                   polygon([(15, 14), (33, 14), (24, 39)], fill=YELLOW, stroke=INK, width=1.2))),
    260: ("splash", "The splash picture", 480, 300,
          lambda: backdrop(480, 300, [("KERFIX PRO", 26, PAPER, 3.6), ("CAD/CAM", 13, "#c8d6ea", 2.0),
                                      ("5.504", 11, "#c8d6ea", 1.6)])),
    263: ("splash-fonts", "The splash picture while the fonts are prepared", 480, 300,
          lambda: backdrop(480, 300, [("KERFIX PRO", 26, PAPER, 3.6), ("CAD/CAM", 13, "#c8d6ea", 2.0),
                                      ("A PREPARAR AS LETRAS", 9, YELLOW, 1.5)])),
}

PROGRAM = {  # program pictures that are neither commands nor headers: (slug, title, width, height, drawing)
    224: ("views-backdrop", "The views area's picture behind the open views", 404, 150,
          lambda: (rect(2, 2, 400, 146, r=18, fill=PAPER, stroke="#536fd3", width=2, opacity=0.6) +
                   path("M30 110C70 30 110 130 150 50", stroke="#536fd3", width=6) +
                   product_mark(150, 48, 1.0) + lettering("KERFIX", 190, 55, 40, "#32407a", 5))),
}


# ---------------------------------------------------------------------------------------------------------------

def header_tile(drawing):
    """A header picture: the drawing on a light tile, so that it reads on the light and on the dark headers."""
    return (rect(1, 1, 30, 30, r=6, fill=PAPER, stroke="#8d9ab8", width=1) +
            '<g transform="translate(2.4 2.4) scale(1.36)">%s</g>' % drawing)


def svg(width, height, view, title, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="%s">\n'
            '<title>%s</title>\n%s\n</svg>\n' % (fmt(width), fmt(height), view, title, body))


CHECK = "--check" in sys.argv[1:]
STALE = []


def write(folder, name, text, written):
    target = os.path.join(HERE, folder, name)
    written.add(target)
    old = None
    if os.path.exists(target):
        with open(target, encoding="utf-8") as f:
            old = f.read()
    if old == text:
        return
    if CHECK:
        STALE.append(target)
        return
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    written = set()
    for cid, (slug, title, draw) in sorted(COMMANDS.items()):
        write("command", "%d-%s.svg" % (cid, slug), svg(20, 20, "0 0 20 20", title, draw()), written)
    headers = {bid: (slug,) + COMMANDS[cid][1:] for bid, (slug, cid) in HEADERS.items()}
    headers.update(HEADER_DRAWINGS)
    for bid, (slug, title, draw) in sorted(headers.items()):
        write("header", "%d-%s.svg" % (bid, slug), svg(32, 32, "0 0 32 32", title, header_tile(draw())), written)
    for bid, (slug, title, kind, extra) in sorted(TOOL_PICTURES.items()):
        write("program", "%d-tool-%s.svg" % (bid, slug), svg(64, 48, "0 0 64 48", title, tool_profile(kind) + extra()),
              written)
    for iid, (slug, kind) in sorted(LIST_ICONS.items()):
        write("program", "%d-list-%s.svg" % (iid, slug),
              svg(16, 16, "17 1 30 44", "The tool list's icon of the kind: " + slug, tool_profile(kind)), written)
    for pid, (slug, title, w, h, draw) in sorted(list(PROGRAM.items()) + list(FORM_PICTURES.items())):
        write("program", "%d-%s.svg" % (pid, slug), svg(w, h, "0 0 %d %d" % (w, h), title, draw()), written)
    for iid, (slug, title, draw) in sorted(ICONS.items()):
        write("icon", "%d-%s.svg" % (iid, slug), svg(16, 16, "0 0 16 16", title, draw()), written)
    for pid, (slug, title, w, h, draw) in sorted(PACK.items()):
        write("pack", "%d-%s.svg" % (pid, slug), svg(w, h, "0 0 %d %d" % (w, h), title, draw()), written)
    # Files of pictures no longer drawn here go.
    for folder in ("command", "header", "icon", "program", "pack"):
        for name in os.listdir(os.path.join(HERE, folder)):
            target = os.path.join(HERE, folder, name)
            if name.endswith(".svg") and target not in written:
                if CHECK:
                    STALE.append(target)
                else:
                    os.remove(target)
    if STALE:
        for target in STALE:
            print("not as drawn by make_pictures.py: " + os.path.relpath(target, HERE))
        return 1
    print("%d pictures" % len(written))
    return 0


if __name__ == "__main__":
    sys.exit(main())
