#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes maker.html: the maker's template with everything it needs inside it.

@SCRIPT@ in the template becomes the maker's script; in it, @WASM@ becomes
the maker's WebAssembly module and @PAGE@ the web page it fills in
(advert.html), each gzipped (by zopfli, as pack.py does) and base64-encoded, and @STILL_FRAME@ the frame
of board.png (--still-frame). The script goes in without its indentation and
its lines of comment alone, the template without its licence line. Fails
when the result is larger than --limit bytes.
"""
import argparse
import base64
import pathlib
import sys

from pack import gzipped, without_licence_line, write_page


def compact(script):
    """The script without indentation, empty lines and whole-line comments
    (it has no text that spans lines)."""
    lines = (line.strip() for line in script.splitlines())
    return "\n".join(line for line in lines if line and not line.startswith("//")) + "\n"


def main():
    parser = argparse.ArgumentParser()
    for name in ("template", "script", "wasm", "page", "zopfli"):
        parser.add_argument("--" + name, required=True, type=pathlib.Path)
    parser.add_argument("--output", required=True, type=pathlib.Path, action="append",
                        help="where to write the page; given again, another copy")
    parser.add_argument("--still-frame", type=int, required=True)
    parser.add_argument("--limit", type=int, required=True)
    args = parser.parse_args()

    script = compact(args.script.read_text(encoding="utf-8"))
    for marker in ("@WASM@", "@PAGE@", "@STILL_FRAME@"):
        if script.count(marker) != 1:
            sys.exit(f"pack_maker.py: the maker's script must hold {marker} once")
    script = script.replace("@STILL_FRAME@", str(args.still_frame))
    for marker, path in (("@WASM@", args.wasm), ("@PAGE@", args.page)):
        script = script.replace(marker, base64.b64encode(gzipped(path.read_bytes(), args.zopfli)).decode("ascii"))
    if "</script" in script.lower():
        sys.exit("pack_maker.py: the script would end its own element")

    page = without_licence_line(args.template.read_text(encoding="utf-8"))
    if page.count("@SCRIPT@") != 1:
        sys.exit("pack_maker.py: the template must hold @SCRIPT@ once")
    write_page(page.replace("@SCRIPT@", script), args.output, args.limit, "pack_maker.py")


if __name__ == "__main__":
    main()
