#!/usr/bin/python3
"""Prints the areas (in pixels) of the sub-paths of an SVG file written by potrace, one JSON list.

potrace writes its paths with the commands M, m, c, l and z (relative after the first move) in units of a
tenth of a pixel, under a group whose transform scales by 0.1."""
import json
import re
import sys


def subpaths(d):
    tokens = re.findall(r"[MmCcLlZz]|-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?", d)
    out, current, start, here, cmd, i = [], None, (0.0, 0.0), (0.0, 0.0), None, 0
    while i < len(tokens):
        t = tokens[i]
        if t in "MmCcLlZz":
            cmd = t
            i += 1
            if t in "Zz":
                if current:
                    out.append(current)
                current, here = None, start
            continue
        if cmd in "Mm":
            x, y = float(tokens[i]), float(tokens[i + 1])
            i += 2
            here = (x, y) if cmd == "M" or (current is None and not out and here == (0.0, 0.0)) else (here[0] + x, here[1] + y)
            start, current = here, [here]
            cmd = "l" if cmd == "m" else "L"
        elif cmd in "Ll":
            x, y = float(tokens[i]), float(tokens[i + 1])
            i += 2
            here = (x, y) if cmd == "L" else (here[0] + x, here[1] + y)
            current.append(here)
        elif cmd in "Cc":
            v = [float(tokens[i + k]) for k in range(6)]
            i += 6
            base = (0.0, 0.0) if cmd == "C" else here
            p0 = here
            p1, p2, p3 = [(base[0] + v[k], base[1] + v[k + 1]) for k in (0, 2, 4)]
            for s in range(1, 33):
                t_ = s / 32.0
                u = 1 - t_
                current.append((u**3 * p0[0] + 3 * u * u * t_ * p1[0] + 3 * u * t_ * t_ * p2[0] + t_**3 * p3[0],
                                u**3 * p0[1] + 3 * u * u * t_ * p1[1] + 3 * u * t_ * t_ * p2[1] + t_**3 * p3[1]))
            here = p3
        else:
            raise SystemExit("unexpected token " + t)
    if current:
        out.append(current)
    return out


def area(points):
    s = 0.0
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        s += x0 * y1 - x1 * y0
    return abs(s) / 2.0 / 100.0


text = open(sys.argv[1]).read()
areas = []
for d in re.findall(r'<path d="([^"]*)"', text, re.S):
    areas.extend(area(p) for p in subpaths(d))
print(json.dumps(sorted(areas)))
