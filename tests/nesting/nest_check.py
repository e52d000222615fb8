"""Checks a kfxtool nest result with shapely, apart from the engine: every placed copy (its fixture's closed
contours flattened finely, moved by its matrix) lies inside the sheet minus the border gap, and copies on one
sheet keep the tool diameter plus the clearance apart. Usage: nest_check.py JOB.json RESULT.json"""
import json
import math
import os
import sys

from shapely.affinity import affine_transform
from shapely.geometry import Polygon, box
from shapely.ops import unary_union


def flatten(path):
    """The closed contours of a fixture file as shapely polygons, united by parity."""
    loops, pts = [], None
    for line in open(path):
        w = line.split('#')[0].split()
        if not w:
            continue
        if w[0] == 'contour':
            pts = []
        elif w[0] == 'p':
            pts.append((float(w[1]), float(w[2])))
        elif w[0] == 'l':
            pts.append((float(w[1]), float(w[2])))
        elif w[0] == 'a':
            x0, y0 = pts[-1]
            x1, y1, bulge = float(w[1]), float(w[2]), float(w[4])
            sweep = 4 * math.atan(bulge)
            chord = math.hypot(x1 - x0, y1 - y0)
            r = chord / (2 * math.sin(abs(sweep) / 2))
            mx, my = (x0 + x1) / 2, (y0 + y1) / 2
            d = r * math.cos(sweep / 2)
            nx, ny = -(y1 - y0) / chord, (x1 - x0) / chord
            cx, cy = mx + nx * d * (1 if sweep > 0 else -1), my + ny * d * (1 if sweep > 0 else -1)
            a0 = math.atan2(y0 - cy, x0 - cx)
            for k in range(1, 65):
                a = a0 + sweep * k / 64
                pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        elif w[0] == 'end':
            loops.append(Polygon(pts).buffer(0))
    region = loops[0]
    for extra in loops[1:]:
        region = region.symmetric_difference(extra)
    return region


job = json.load(open(sys.argv[1]))
result = json.load(open(sys.argv[2]))
folder = os.path.dirname(sys.argv[1])
parts = [flatten(os.path.join(folder, p['fixture'])) for p in job['parts']]
gap = job.get('gap', 0.0)
spacing = job.get('toolDiameter', 0.0) + job.get('clearance', 0.0)
sheet = job['sheet']
if 'outline' in sheet:
    inside = flatten(os.path.join(folder, sheet['outline'])).buffer(-gap)
else:
    inside = box(gap, gap, sheet['width'] - gap, sheet['height'] - gap)
tol = 0.02  # the flattening of arcs within the outline tolerance
placed = []
for p in result['placed']:
    a, b, c, d, e, f = p['matrix']
    shape = affine_transform(parts[p['part']], [a, b, d, e, c, f])
    outside = shape.difference(inside.buffer(tol)).area
    assert outside < 1e-6, 'copy %d leaves the sheet by %g' % (len(placed), outside)
    for q, (sheet_no, other) in enumerate(placed):
        if sheet_no == p['sheet']:
            gap_now = shape.distance(other)
            assert gap_now >= spacing - tol, 'copies %d and %d are %g apart' % (q, len(placed), gap_now)
    placed.append((p['sheet'], shape))
print('ok', len(placed))
