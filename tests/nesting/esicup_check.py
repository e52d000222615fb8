"""Checks a strip layout of an ESICUP instance with shapely, apart from the engine: the copies placed are the
instance's demands, each lies inside the strip (height fixed, from x = 0), and no two overlap (they may touch).
Usage: esicup_check.py INSTANCE.json LAYOUT.json, the layout {"placed": [{"item", "angle", "x", "y"}]}: the
item's polygon turned by angle degrees anticlockwise about the origin, then moved by (x, y)."""
import json
import sys

from shapely.affinity import rotate, translate
from shapely.geometry import Polygon, box

instance = json.load(open(sys.argv[1]))
layout = json.load(open(sys.argv[2]))
items = instance['items']
height = instance['strip_height']
shapes = [Polygon(item['shape']['data']) for item in items]
counts = [0] * len(items)
placed = []
for p in layout['placed']:
    item = p['item']
    counts[item] += 1
    assert any(abs(p['angle'] - a) < 1e-9 for a in items[item]['allowed_orientations']), \
        'item %d at an angle it may not take: %g' % (item, p['angle'])
    shape = translate(rotate(shapes[item], p['angle'], origin=(0, 0)), p['x'], p['y'])
    placed.append(shape)
assert counts == [item['demand'] for item in items], 'copies placed %s, demands %s' % (
    counts, [item['demand'] for item in items])
length = max(s.bounds[2] for s in placed)
strip = box(0, 0, length, height)
tol = 1e-9 * height * height
for k, s in enumerate(placed):
    assert s.difference(strip).area <= tol, 'copy %d leaves the strip by %g' % (k, s.difference(strip).area)
for k, s in enumerate(placed):
    for q in range(k + 1, len(placed)):
        common = s.intersection(placed[q]).area
        assert common <= tol, 'copies %d and %d overlap by %g' % (k, q, common)
print('ok', len(placed), 'length %.4f' % length)
