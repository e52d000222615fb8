#!/usr/bin/python3
"""Writes the DXF import fixtures with ezdxf into a folder, with expected.json holding what ezdxf itself
computes where it can (world coordinates of block contents, points of curves).

    dxf_fixtures.py OUTDIR
"""
import json
import math
import os
import sys

import ezdxf
from ezdxf.math import Matrix44

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
expected = {}


def save(doc, name):
    doc.saveas(os.path.join(out, name + ".dxf"))


# A closed polyline whose last vertex repeats the first within 0.00001: no closing segment, and a line that
# starts there continues it. One whose last vertex is farther away is closed with its bulge and finished.
doc = ezdxf.new("R2000")
doc.layers.add("Cut", color=1)
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (10, 0), (10, 10), (0, 10), (0, 0.000005)], close=True, dxfattribs={"layer": "Cut"})
msp.add_line((0, 0.000005), (-5, 0), dxfattribs={"layer": "Cut"})
msp.add_lwpolyline([(20, 0, 0, 0, 0), (30, 0, 0, 0, 0), (30, 10, 0, 0, 0.5)], format="xyseb", close=True,
                   dxfattribs={"layer": "Cut"})
msp.add_line((20, 0), (20, -5), dxfattribs={"layer": "Cut"})
save(doc, "lw_closing")

# Extrusion (0, 0, -1): x mirrored and arcs turning the other way; an arc of sweep 0 is a whole circle.
doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_lwpolyline([(1, 0, 0, 0, 1), (5, 0, 0, 0, 0)], format="xyseb", dxfattribs={"extrusion": (0, 0, -1)})
msp.add_arc((50, 0), 4, 30, 30)
msp.add_arc((0, 30), 5, 0, 90, dxfattribs={"extrusion": (0, 0, -1)})
save(doc, "extrusion")

# Chains: two lines of one layer meeting within 0.001 join; on two layers they do not; a circle between two
# joined lines does not break their chain. (2004 for the layer's true colour.)
doc = ezdxf.new("R2004")
doc.layers.add("A", color=7)
doc.layers.add("B", color=5)
doc.layers.add("C", color=1).rgb = (10, 20, 30)
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "A"})
msp.add_circle((5, 5), 2, dxfattribs={"layer": "A"})
msp.add_line((10, 0.0005), (10, 10), dxfattribs={"layer": "A"})
msp.add_line((100, 0), (110, 0), dxfattribs={"layer": "A"})
msp.add_line((110, 0), (110, 10), dxfattribs={"layer": "B"})
msp.add_line((200, 0), (210, 0), dxfattribs={"layer": "C"})
msp.add_line((210, 0.002), (210, 10), dxfattribs={"layer": "C"})
save(doc, "chains")

# Curves: a rational quadratic quarter circle (weights 1, sqrt(1/2), 1), a spline through fit points, a full
# and a partial ellipse, a 3D polyline.
doc = ezdxf.new("R2000")
msp = doc.modelspace()
w = math.sqrt(0.5)
msp.add_rational_spline([(10, 0), (10, 10), (0, 10)], [1, w, 1], degree=2, knots=[0, 0, 0, 1, 1, 1])
fit = [(0, 50), (20, 80), (40, 40), (60, 70), (80, 50)]
msp.add_spline(fit)
msp.add_ellipse((100, 0), major_axis=(30, 10), ratio=0.4)
msp.add_ellipse((200, 0), major_axis=(0, 20), ratio=0.5, start_param=0.5, end_param=2.5)
msp.add_polyline3d([(0, -50, 0), (10, -50, 5), (10, -40, 10)])
save(doc, "curves")
expected["curves"] = {"fit": fit}

# Blocks: nested inserts with base point, scales, rotation and extrusion; entities of layer "0" take the
# insert's layer. ezdxf's own explosion gives the expected world coordinates of every line.
doc = ezdxf.new("R2000")
doc.layers.add("Parts", color=3)
doc.layers.add("Fixed", color=4)
inner = doc.blocks.new("INNER", base_point=(1, 1))
inner.add_line((1, 1), (4, 1))
inner.add_line((4, 1), (4, 3), dxfattribs={"layer": "Fixed"})
outer = doc.blocks.new("OUTER", base_point=(0, 0))
outer.add_blockref("INNER", (10, 0), dxfattribs={"xscale": 2, "yscale": 0.5, "rotation": 30})
outer.add_line((0, 0), (0, 5))
msp = doc.modelspace()
msp.add_blockref("OUTER", (100, 100), dxfattribs={"layer": "Parts", "rotation": 45})
msp.add_blockref("OUTER", (0, 100), dxfattribs={"layer": "Parts", "xscale": -1, "rotation": 90})
msp.add_blockref("INNER", (-50, -50), dxfattribs={"layer": "Parts", "extrusion": (0, 0, -1)})
lines = []


def explode(entity, layer):
    for e in entity.virtual_entities():
        if e.dxftype() == "INSERT":
            explode(e, e.dxf.layer if e.dxf.layer != "0" else layer)
        elif e.dxftype() == "LINE":
            s, t = e.dxf.start, e.dxf.end
            lines.append({"layer": e.dxf.layer if e.dxf.layer != "0" else layer,
                          "start": [s.x, s.y], "end": [t.x, t.y]})


for ref in msp.query("INSERT"):
    explode(ref, ref.dxf.layer)
save(doc, "blocks")
expected["blocks"] = {"lines": lines}

# Model space only: a paper-space line is not taken. A text is reported; a hatch gives its boundary and a point is
# ignored. A dimension comes through its block.
doc = ezdxf.new("R2000")
doc.layers.add("Dims", color=2)
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0))
doc.layouts.get("Layout1").add_line((500, 500), (600, 600))
msp.add_text("Hello", dxfattribs={"height": 2.5}).set_placement((0, 20))
hatch = msp.add_hatch()
hatch.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)])
msp.add_point((3, 3))
dim = msp.add_linear_dim(base=(0, -10), p1=(0, 0), p2=(10, 0), dxfattribs={"layer": "Dims"})
dim.render()
save(doc, "spaces")

# Texts as outlines: a rotated TEXT, a centred TEXT, a two-line MTEXT attached at its top left, and a text
# of a character no face holds.
doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_text("AB", dxfattribs={"height": 5, "rotation": 90}).set_placement((10, 10))
msp.add_text("I", dxfattribs={"height": 4}).set_placement((50, 0), align=ezdxf.enums.TextEntityAlignment.BOTTOM_CENTER)
msp.add_mtext("X\\PY", dxfattribs={"char_height": 2, "insert": (100, 0), "attachment_point": 1})
msp.add_text("\ue000", dxfattribs={"height": 1}).set_placement((200, 0))
save(doc, "texts")

# An R12 file in code page 1251 with a Cyrillic layer name.
doc = ezdxf.new("R12")
doc.encoding = "cp1251"
doc.layers.add("Слой", color=6)
doc.modelspace().add_line((0, 0), (1, 1), dxfattribs={"layer": "Слой"})
save(doc, "codepage")

with open(os.path.join(out, "expected.json"), "w") as f:
    json.dump(expected, f)
