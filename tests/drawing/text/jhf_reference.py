"""Reads a Hershey .jhf font on its own and prints its glyphs as JSON, as a single-line font must hold them.

Record i is character code 32 + i; a record is a number (columns 1-5), a pair count (columns 6-8) and the
pairs, each character meaning its code minus ord('R'); the first pair is the left and right edge, " R" lifts
the pen. x = value - left, y = B - value with B the largest y of 'H'. Output:
{"design": H, "glyphs": {"CODE": {"advance": A, "runs": [[[x, y], ...], ...]}}}, runs of two or more
distinct points only, repeated points dropped.
"""
import json
import sys


def records(path):
    lines = open(path, "rb").read().decode("latin-1").split("\n")
    out, i = [], 0
    while i < len(lines):
        line = lines[i].rstrip("\r")
        i += 1
        if not line.strip():
            continue
        count = int(line[5:8])
        data = line[8:]
        while len(data) < 2 * count:
            data += lines[i].rstrip("\r")
            i += 1
        out.append(data[: 2 * count])
    return out


def main():
    recs = records(sys.argv[1])
    decoded = []
    for data in recs:
        left, right = ord(data[0]) - 82, ord(data[1]) - 82
        runs, run = [], []
        for k in range(2, len(data), 2):
            pair = data[k : k + 2]
            if pair == " R":
                runs.append(run)
                run = []
            else:
                run.append((ord(pair[0]) - 82, ord(pair[1]) - 82))
        runs.append(run)
        decoded.append((left, right, runs))
    h = decoded[ord("H") - 32]
    ys = [p[1] for run in h[2] for p in run]
    base, design = max(ys), max(ys) - min(ys)
    glyphs = {}
    for index, (left, right, runs) in enumerate(decoded):
        kept = []
        for run in runs:
            points = []
            for x, y in run:
                p = [x - left, base - y]
                if not points or points[-1] != p:
                    points.append(p)
            if len(points) >= 2:
                kept.append(points)
        glyphs[str(32 + index)] = {"advance": right - left, "runs": kept}
    json.dump({"design": design, "glyphs": glyphs}, sys.stdout)


main()
