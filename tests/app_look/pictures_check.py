#!/usr/bin/env python3
"""Every picture of the program is an SVG file of its own that an outside renderer reads without a word: each
file under resources/pictures is rendered by librsvg's rsvg-convert, which must succeed and print nothing on
standard error, at the size the file declares, with something drawn. The files hold no text, font or embedded
picture (nothing of another program comes in through them), carry a title that says what they show, begin with
their picture's number (one file per number in a folder), and are what the generator draws.

Usage: pictures_check.py PICTURES_FOLDER"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

failures = []


def fail(text):
    failures.append(text)


def png_facts(data):
    """Width, height and whether any pixel is not fully transparent, from an 8-bit RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    pos, width, height, kind, idat = 8, 0, 0, None, b""
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            if depth != 8:
                return width, height, None
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    if kind != 6:  # RGBA
        return width, height, None
    raw = zlib.decompress(idat)
    stride = 1 + 4 * width
    # The alpha bytes are filtered per row; a row of filter 0 keeps them as they are, and any filtered row whose
    # bytes are not all zero cannot be fully transparent either.
    inked = any(any(raw[r * stride + 1:(r + 1) * stride]) for r in range(height))
    return width, height, inked


def main(folder):
    numbers = {}
    with tempfile.TemporaryDirectory() as tmp:
        for sub in sorted(os.listdir(folder)):
            path = os.path.join(folder, sub)
            if not os.path.isdir(path):
                continue
            for name in sorted(os.listdir(path)):
                if not name.endswith(".svg"):
                    continue
                svg = os.path.join(path, name)
                where = sub + "/" + name
                match = re.match(r"^(\d+)-[a-z0-9-]+\.svg$", name)
                if not match:
                    fail(where + ": the name is not <number>-<words>.svg")
                    continue
                # Form headers and the other program pictures share one folder of the program's resources.
                key = ("header+program" if sub in ("header", "program") else sub, int(match.group(1)))
                if key in numbers:
                    fail(where + ": a second file for picture %d (%s)" % (key[1], numbers[key]))
                numbers[key] = name
                with open(svg, encoding="utf-8") as f:
                    text = f.read()
                if not re.search(r"<title>[^<]{3,}</title>", text):
                    fail(where + ": no title saying what it shows")
                for banned in ("<text", "font-", "<font", "@font", "<image", "href", "@import", "url(http", "<script"):
                    if banned in text:
                        fail(where + ": holds " + banned)
                size = re.search(r'<svg [^>]*width="(\d+)" height="(\d+)"', text)
                if not size:
                    fail(where + ": declares no size")
                    continue
                png = os.path.join(tmp, "out.png")
                run = subprocess.run(["rsvg-convert", svg, "-o", png], capture_output=True, text=True)
                if run.returncode != 0 or run.stderr:
                    fail("%s: rsvg-convert status %d, said %r" % (where, run.returncode, run.stderr.strip()))
                    continue
                with open(png, "rb") as f:
                    facts = png_facts(f.read())
                want = (int(size.group(1)), int(size.group(2)))
                if not facts or facts[:2] != want:
                    fail("%s: rendered as %s, not %d x %d" % (where, facts and facts[:2], want[0], want[1]))
                elif facts[2] is False:
                    fail(where + ": renders empty")
    if not numbers:
        fail("no pictures under " + folder)
    check = subprocess.run([sys.executable, os.path.join(folder, "make_pictures.py"), "--check"],
                           capture_output=True, text=True)
    if check.returncode != 0:
        fail("the files differ from make_pictures.py's drawings:\n" + check.stdout + check.stderr)
    print("%d pictures rendered by rsvg-convert" % len(numbers))
    for text in failures:
        print("FAILED:", text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
