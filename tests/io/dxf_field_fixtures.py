#!/usr/bin/python3
"""Writes the DXF fixtures of drawings as they come from the field with ezdxf into a folder: kinds the import does
not take, hatches, a helix, multileaders (block and text content, straight and spline leaders), a table and old-style polylines. expected.json
holds what ezdxf itself reads back from each file: the model-space entities by kind and, where the import makes
contours, points of ezdxf's own flattening of the same geometry.

    dxf_field_fixtures.py OUTDIR
"""
import json
import math
import os
import sys
from collections import Counter

import ezdxf
from ezdxf.entities.boundary_paths import ArcEdge, EllipseEdge, LineEdge, PolylinePath, SplineEdge
from ezdxf.math import BSpline, ConstructionArc, ConstructionEllipse, Vec3, bulge_to_arc

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
expected = {}


def finish(doc, name, extra_entities=""):
    file = os.path.join(out, name + ".dxf")
    doc.saveas(file)
    if extra_entities:
        # records ezdxf does not write itself, placed at the end of the entities section
        with open(file) as f:
            text = f.read()
        at = text.index("ENTITIES")
        end = text.index("  0\nENDSEC", at)
        with open(file, "w") as f:
            f.write(text[:end] + extra_entities + text[end:])
    back = ezdxf.readfile(file)
    expected.setdefault(name, {})["counts"] = dict(Counter(e.dxftype() for e in back.modelspace()))
    return back


def points(vertices):
    return [[round(v.x, 9), round(v.y, 9)] for v in vertices]


# Kinds without a mapping beside kinds that are taken; a polygon mesh; a line in paper space (not counted).
doc = ezdxf.new("R2007")
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0))
msp.add_circle((5, 5), 2)
msp.add_point((1, 1))
msp.add_xline((0, 0), (1, 1))
msp.add_solid([(0, 0), (1, 0), (0, 1)])
msp.add_mline([(0, 20), (10, 20), (10, 30)])
mesh = msp.add_mesh()
with mesh.edit_data() as data:
    data.vertices = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    data.faces = [(0, 1, 2, 3)]
msp.add_region()
msp.add_3dsolid()
msp.add_surface()
msp.add_polymesh((2, 2)).set_mesh_vertex((0, 0), (0, 0, 0))
msp.add_lwpolyline([(20, 0), (30, 0), (30, 10)])
doc.layout("Layout1").add_line((0, 0), (1, 1))
finish(doc, "kinds", "  0\n3DLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n5\n 21\n5\n 31\n0\n")

# Hatches: a polyline path with a bulge; an edge path of lines and arcs turning both ways; an elliptical edge
# loop; a spline edge loop closed by a line.
doc = ezdxf.new("R2000")
doc.layers.add("Fill", color=3)
msp = doc.modelspace()
hatch = msp.add_hatch(color=3, dxfattribs={"layer": "Fill"})
hatch.set_pattern_fill("ANSI31", scale=0.5)
hatch.paths.add_polyline_path([(0, 0, 0), (20, 0, 0.5), (20, 10, 0), (0, 10, 0)], is_closed=True)
edges = hatch.paths.add_edge_path()
edges.add_line((40, 0), (60, 0))
edges.add_arc((60, 10), 10, -90, 90, ccw=True)       # (60,0) -> (60,20) anticlockwise
edges.add_line((60, 20), (50, 20))
edges.add_arc((45, 20), 5, 180, 360, ccw=False)       # (50,20) -> (40,20) clockwise, dipping below
edges.add_line((40, 20), (40, 0))
hatch = msp.add_hatch(color=3, dxfattribs={"layer": "Fill"})
hatch.set_solid_fill()
edges = hatch.paths.add_edge_path()
edges.add_ellipse((100, 10), major_axis=(15, 0), ratio=0.5, start_angle=0, end_angle=180, ccw=True)
edges.add_line((85, 10), (115, 10))
edges = hatch.paths.add_edge_path()
edges.add_spline(control_points=[(130, 0), (140, 20), (150, -10), (160, 0)], knot_values=[0, 0, 0, 0, 1, 1, 1, 1],
                 degree=3)
edges.add_line((160, 0), (130, 0))
back = finish(doc, "hatch")


def arc_points(center, radius, start, end):
    return points(ConstructionArc(center, radius, start, end).flattening(0.0002))


def pieces(path):
    """The boundary path as polylines, one an edge, of ezdxf's exact geometry (its Bezier paths approximate
    ellipses and arcs)."""
    out = []
    if isinstance(path, PolylinePath):
        v = list(path.vertices)
        for i, (x, y, bulge) in enumerate(v):
            nx, ny, _ = v[(i + 1) % len(v)]
            if bulge:
                c, a0, a1, r = bulge_to_arc((x, y), (nx, ny), bulge)
                out.append(arc_points(c, r, math.degrees(a0), math.degrees(a1)))
            else:
                out.append([[x, y], [nx, ny]])
        return out
    for e in path.edges:
        if isinstance(e, LineEdge):
            out.append(points([e.start, e.end]))
        elif isinstance(e, ArcEdge):
            out.append(arc_points(e.center, e.radius, e.start_angle, e.end_angle))
        elif isinstance(e, EllipseEdge):
            ellipse = ConstructionEllipse(center=Vec3(e.center), major_axis=Vec3(e.major_axis), ratio=e.ratio,
                                          start_param=e.start_param, end_param=e.end_param)
            out.append(points(ellipse.vertices(ellipse.params(4000))))
        elif isinstance(e, SplineEdge):
            curve = BSpline(e.control_points, order=e.degree + 1, knots=e.knot_values, weights=e.weights or None)
            out.append(points(curve.flattening(0.0002)))
    return out


loops = []
for h in back.modelspace().query("HATCH"):
    for p in h.paths:
        loops.append(pieces(p))
expected["hatch"]["loops"] = loops

# A helix of three turns, radius 10, axis at (0, 0), moved to (50, 20).
doc = ezdxf.new("R2000")
msp = doc.modelspace()
helix = msp.add_helix(radius=10, pitch=4, turns=3)
helix.translate(50, 20, 0)
back = finish(doc, "helix")
h = back.modelspace().query("HELIX")[0]
expected["helix"]["points"] = points(h.construction_tool().flattening(0.0005))

# A multileader whose content is a block (a 10 x 6 rectangle), scaled 2 and turned 30 degrees.
doc = ezdxf.new("R2018")
block = doc.blocks.new("TAG")
block.add_lwpolyline([(0, 0), (10, 0), (10, 6), (0, 6)], close=True)
msp = doc.modelspace()
builder = msp.add_multileader_block(style="Standard")
builder.set_content(name="TAG", scale=2.0, alignment=ezdxf.render.mleader.BlockAlignment.insertion_point)
builder.add_leader_line(ezdxf.render.mleader.ConnectionSide.left, [(-20, -20)])
builder.build(insert=ezdxf.math.Vec2(30, 40), rotation=30)
back = finish(doc, "mleader")
ml = back.modelspace().query("MULTILEADER")[0]
content = ml.context.block
m = ezdxf.math.Matrix44.chain(ezdxf.math.Matrix44.scale(content.scale.x, content.scale.y, 1),
                              ezdxf.math.Matrix44.z_rotate(content.rotation),
                              ezdxf.math.Matrix44.translate(content.insert.x, content.insert.y, 0))
expected["mleader"]["corners"] = points(m.transform_vertices([(0, 0), (10, 0), (10, 6), (0, 6)]))

# A table: a reference of its anonymous block at its insertion point (ezdxf keeps the record as it stands).
doc = ezdxf.new("R2000")
cells = doc.blocks.new("*T1")
cells.add_line((0, 0), (30, 0))
cells.add_line((30, 0), (30, -8))
cells.add_line((30, -8), (0, -8))
cells.add_line((0, -8), (0, 0))
cells.add_line((15, 0), (15, -8))
table = ("  0\nACAD_TABLE\n  5\nA0\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n  2\n*T1\n"
         " 10\n100.0\n 20\n50.0\n 30\n0.0\n100\nAcDbTable\n280\n0\n 91\n1\n 92\n2\n")
back = finish(doc, "table", table)
expected["table"]["segments"] = [[[100 + a[0], 50 + a[1]], [100 + b[0], 50 + b[1]]] for a, b in
                                 (((0, 0), (30, 0)), ((30, 0), (30, -8)), ((30, -8), (0, -8)), ((0, -8), (0, 0)),
                                  ((15, 0), (15, -8)))]

# Multileaders as ezdxf draws them: a text with two straight leader lines and a landing, a block content with
# an open arrowhead block, and a spline leader. For each, in file order: ezdxf's own line segments and spline fit
# points, its text, the lines and circles of the blocks it inserts (content and arrowheads), and from the leader
# data the vertices, the last point and the landing's end of every line.
doc = ezdxf.new("R2018")
doc.layers.add("Note")
mark = doc.blocks.new("TAG")
mark.add_circle((0, 0), 3)
msp = doc.modelspace()
builder = msp.add_multileader_mtext("Standard")
builder.set_content("Cut here", char_height=2.5)
builder.add_leader_line(ezdxf.render.mleader.ConnectionSide.left, [(60, 20), (75, 35)])
builder.add_leader_line(ezdxf.render.mleader.ConnectionSide.left, [(70, 70)])
builder.build(insert=ezdxf.math.Vec2(100, 50))
builder.multileader.dxf.layer = "Note"
builder = msp.add_multileader_block(style="Standard")
builder.set_content(name="TAG", alignment=ezdxf.render.mleader.BlockAlignment.center_extents)
builder.set_arrow_properties(name="OPEN", size=3.0)
builder.add_leader_line(ezdxf.render.mleader.ConnectionSide.right, [(150, -20)])
builder.build(insert=ezdxf.math.Vec2(200, 0))
builder = msp.add_multileader_mtext("Standard")
builder.set_content("Curve", char_height=2.0)
builder.set_leader_properties(leader_type=ezdxf.render.mleader.LeaderType.splines)
builder.add_leader_line(ezdxf.render.mleader.ConnectionSide.left, [(0, 100), (20, 130), (40, 110)])
builder.build(insert=ezdxf.math.Vec2(80, 120))
back = finish(doc, "leaders")
described = []
for ml in back.modelspace().query("MULTILEADER"):
    entry = {"layer": ml.dxf.layer, "segments": [], "splines": 0, "text": [], "lines": [], "blockSegments": [],
             "circles": []}
    for v in ml.virtual_entities():
        if v.dxftype() == "LINE":
            entry["segments"].append(points([v.dxf.start, v.dxf.end]))
        elif v.dxftype() == "SPLINE":
            entry["splines"] += 1
        elif v.dxftype() == "INSERT":
            for part in v.virtual_entities():
                if part.dxftype() == "LINE":
                    entry["blockSegments"].append(points([part.dxf.start, part.dxf.end]))
                elif part.dxftype() == "CIRCLE":
                    entry["circles"].append(points([part.dxf.center])[0] + [part.dxf.radius])
        elif v.dxftype() == "MTEXT":
            entry["text"].append({"text": v.text, "at": points([v.dxf.insert])[0]})
    horizontal = ml.dxf.text_attachment_direction == 0
    for leader in ml.context.leaders:
        end = leader.last_leader_point
        if ml.dxf.has_dogleg and ml.dxf.leader_type == 1 and horizontal:
            end = end + leader.dogleg_vector.normalize(leader.dogleg_length)
        for line in leader.lines:
            entry["lines"].append({"vertices": points(line.vertices), "last": points([leader.last_leader_point])[0],
                                   "end": points([end])[0]})
    described.append(entry)
expected["leaders"]["multileaders"] = described

# Old-style polylines: a closed 2D polyline with bulges and an open 3D polyline, as R2000 keeps them (POLYLINE,
# VERTEX ..., SEQEND). Their vertices go into expected.json for the DWG twin's lines.
doc = ezdxf.new("R2000")
msp = doc.modelspace()
p2 = msp.add_polyline2d([(0, 0), (10, 0), (10, 5), (5, 8), (0, 5)], format="xy", close=True)
for vertex, bulge in zip(p2.vertices, (0, 0.4, 0, -0.3, 0)):
    vertex.dxf.bulge = bulge
msp.add_polyline3d([(20, 0, 0), (25, 3, 1), (30, 0, 2), (35, 3, 3), (40, 0, 4)])
back = finish(doc, "polyline")
expected["polyline"]["polylines"] = [
    {"type": "POLYLINE3D" if p.is_3d_polyline else "POLYLINE2D", "flag": p.dxf.flags,
     "vertices": [{"x": v.dxf.location.x, "y": v.dxf.location.y, "z": v.dxf.location.z,
                   "bulge": v.dxf.get("bulge", 0.0)} for v in p.vertices]}
    for p in back.modelspace().query("POLYLINE")]

# Every export of the field fixtures is checked by the test with ezdxf's audit; nothing more here.
with open(os.path.join(out, "expected.json"), "w") as f:
    json.dump(expected, f)
