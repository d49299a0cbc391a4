#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes advert.html: the page template with everything it needs inside it.

The template's markers are replaced: @MESSAGE@ by the message's text
(HTML-escaped), @ICON@ by a data: URL of the page's icon (the centred square
of --picture, an 8-bit RGB PNG, averaged down to --icon-size pixels a side),
@SCRIPT@ by the page's script followed by the compiler's glue code, @WASM@
(inside the script) by the WebAssembly module, gzipped (by zopfli, which
packs it tighter than zlib does) and base64-encoded,
and @STILL_FRAME@ (inside the script) by --still-frame, the frame of the
picture.
Fails when the result is larger than --limit bytes.
The element that takes a board's message bytes stays empty: the stock page
runs the module's own message.
"""
import argparse
import base64
import gzip
import html
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image


def read_rgb_png(path):
    """The size and the rows (bytes R, G, B) of an 8-bit RGB PNG."""
    with Image.open(path) as picture:
        if picture.format != "PNG" or picture.mode != "RGB":
            sys.exit(f"pack.py: {path}: not an 8-bit RGB PNG")
        width, height = picture.size
        pixels = picture.tobytes()
    stride = width * 3
    return width, height, [pixels[y * stride:(y + 1) * stride] for y in range(height)]


def icon_png(path, size):
    """The centred square of the picture at `size` x `size`, each pixel the
    mean of the square of the picture it covers, as a PNG."""
    width, height, rows = read_rgb_png(path)
    side = min(width, height)
    if size < 1 or side % size:
        sys.exit(f"pack.py: the icon's size must divide {side}")
    cell, left, top = side // size, (width - side) // 2, (height - side) // 2
    lines = b""
    for y in range(size):
        line = bytearray(b"\0")  # filter type none
        for x in range(size):
            sums = [0, 0, 0]
            for row in rows[top + y * cell:top + (y + 1) * cell]:
                for at in range((left + x * cell) * 3, (left + (x + 1) * cell) * 3, 3):
                    for c in range(3):
                        sums[c] += row[at + c]
            line += bytes((s + cell * cell // 2) // (cell * cell) for s in sums)
        lines += line

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(lines, 9)) + chunk(b"IEND", b""))


def gzipped(data, zopfli):
    """`data` in the gzip format, packed by the zopfli program at `zopfli`
    (deterministic: no name, no time)."""
    with tempfile.TemporaryDirectory(prefix="advert-pack-") as folder:
        path = pathlib.Path(folder, "data")
        path.write_bytes(data)
        packed = subprocess.run([zopfli, "--gzip", "-c", str(path)], check=True, stdout=subprocess.PIPE).stdout
    if gzip.decompress(packed) != data:
        sys.exit(f"{zopfli} did not pack the data")
    return packed


def without_licence_line(text):
    """The text less the SPDX-License-Identifier comment line of its source:
    the page is the program, as a compiler leaves out its sources' comments."""
    return re.sub(r"(?m)^[ \t]*(//|<!--)[ \t]*SPDX-License-Identifier:[^\n]*\n", "", text, count=1)


def write_page(page, outputs, limit, tool):
    """Writes the page to each of `outputs`; `tool` fails when it is larger
    than `limit` bytes."""
    data = page.encode("utf-8")
    if len(data) > limit:
        sys.exit(f"{tool}: {outputs[0].name} is {len(data)} bytes, over its limit of {limit}")
    for output in outputs:
        # Whole or not at all: a page being read is never half written.
        output.parent.mkdir(parents=True, exist_ok=True)
        partial = output.with_name(output.name + ".partial")
        partial.write_bytes(data)
        partial.replace(output)


def main():
    parser = argparse.ArgumentParser()
    for name in ("template", "script", "glue", "wasm", "message", "picture", "zopfli"):
        parser.add_argument("--" + name, required=True, type=pathlib.Path)
    parser.add_argument("--output", required=True, type=pathlib.Path, action="append",
                        help="where to write the page; given again, another copy")
    parser.add_argument("--icon-size", type=int, required=True)
    parser.add_argument("--still-frame", type=int, required=True,
                        help="the frame that --picture shows, and the page's still picture")
    parser.add_argument("--limit", type=int, required=True)
    args = parser.parse_args()

    wasm = gzipped(args.wasm.read_bytes(), args.zopfli)
    script = without_licence_line(args.script.read_text(encoding="utf-8"))
    for marker in ("@WASM@", "@STILL_FRAME@"):
        if script.count(marker) != 1:
            sys.exit(f"pack.py: the page's script must hold {marker} once")
    script = script.replace("@WASM@", base64.b64encode(wasm).decode("ascii"))
    script = script.replace("@STILL_FRAME@", str(args.still_frame))
    script += "\n" + args.glue.read_text(encoding="utf-8")
    if "</script" in script.lower():
        sys.exit("pack.py: the script would end its own element")

    page = without_licence_line(args.template.read_text(encoding="utf-8"))
    for marker in ("@MESSAGE@", "@ICON@", "@SCRIPT@"):
        if page.count(marker) != 1:
            sys.exit(f"pack.py: the template must hold {marker} once")
    message = html.escape(args.message.read_text(encoding="utf-8"), quote=False)
    icon = "data:image/png;base64," + base64.b64encode(icon_png(args.picture, args.icon_size)).decode("ascii")
    page = page.replace("@MESSAGE@", message).replace("@ICON@", icon).replace("@SCRIPT@", script)

    # advert-export fills in these elements with a board's text and picks
    # the page's texts (frontends/formats/web_page.cpp): each start tag must
    # be found once.
    for element in ('<div id="message"', '<script id="message-bytes" type="application/octet-stream">',
                    '<div id="texts" data-lang="'):
        if page.count(element) != 1:
            sys.exit(f"pack.py: the page must hold {element} once")

    write_page(page, args.output, args.limit, "pack.py")


if __name__ == "__main__":
    main()
