#!/usr/bin/python3
"""Reads a DXF file with ezdxf and prints what the export tests compare, as JSON: the audit's verdict, the
version, header values, linetypes, layers and the polylines of model space.

    dxf_check.py FILE
"""
import json
import subprocess
import sys

import ezdxf
from ezdxf.lldxf.tagger import ascii_tags_loader

path = sys.argv[1]
audit = subprocess.run([sys.executable, "-m", "ezdxf", "audit", path], capture_output=True, text=True)
doc = ezdxf.readfile(path)
# what a recovering load would have to mend (owner handles and the like): nothing, for a sound file
from ezdxf import recover
_, auditor = recover.readfile(path)
fixes = [f"{fix.message}" for fix in auditor.fixes]
header = doc.header


def vec(name):
    v = header.get(name)
    return None if v is None else [v[0], v[1]]


layers = []
for layer in doc.layers:
    layers.append({"name": layer.dxf.name, "aci": layer.dxf.color,
                   "rgb": list(layer.rgb) if layer.rgb is not None else None,
                   "linetype": layer.dxf.linetype})
polylines = []
for e in doc.modelspace():
    if e.dxftype() == "LWPOLYLINE":
        points = [[x, y, b] for x, y, s, w, b in e.get_points("xyseb")]
        closed = e.closed
    elif e.dxftype() == "POLYLINE":
        points = [[v.dxf.location.x, v.dxf.location.y, v.dxf.bulge] for v in e.vertices]
        closed = e.is_closed
    else:
        polylines.append({"type": e.dxftype()})
        continue
    polylines.append({"type": e.dxftype(), "layer": e.dxf.layer, "closed": bool(closed), "points": points})
# ezdxf stamps a loaded drawing with its own creation date, so the dates are taken from the file's tags
raw = {}
with open(path, encoding="cp1252", errors="replace") as f:
    name = None
    for tag in ascii_tags_loader(f):
        if tag.code == 9:
            name = tag.value
        elif name in ("$TDCREATE", "$TDUCREATE", "$TDUPDATE", "$TDUUPDATE") and tag.code == 40:
            raw[name] = float(tag.value)
            name = None
        elif tag.code == 0 and tag.value == "ENDSEC":
            break
linetypes = {lt.dxf.name: lt.dxf.description for lt in doc.linetypes}
print(json.dumps({
    "audit": audit.stdout + audit.stderr,
    "auditStatus": audit.returncode,
    "fixes": fixes,
    "version": doc.dxfversion,
    "measurement": header.get("$MEASUREMENT"),
    "extmin": vec("$EXTMIN"),
    "extmax": vec("$EXTMAX"),
    "tdcreate": raw.get("$TDCREATE"),
    "tducreate": raw.get("$TDUCREATE"),
    "tdupdate": raw.get("$TDUPDATE"),
    "codepage": header.get("$DWGCODEPAGE"),
    "linetypes": linetypes,
    "layers": layers,
    "polylines": polylines,
}))
