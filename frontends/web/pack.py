#!/usr/bin/env python3
"""Writes advert.html: the page template with everything it needs inside it.

The template's markers are replaced: @MESSAGE@ by the message's text
(HTML-escaped), @SCRIPT@ by the page's script followed by the compiler's
glue code, @WASM@ (inside the script) by the WebAssembly module, gzipped and
base64-encoded. Fails when the result is larger than --limit bytes.
The element that takes a board's message bytes stays empty: the stock page
runs the module's own message.
"""
import argparse
import base64
import gzip
import html
import pathlib
import sys


def main():
    parser = argparse.ArgumentParser()
    for name in ("template", "script", "glue", "wasm", "message", "output"):
        parser.add_argument("--" + name, required=True, type=pathlib.Path)
    parser.add_argument("--limit", type=int, required=True)
    args = parser.parse_args()

    wasm = gzip.compress(args.wasm.read_bytes(), compresslevel=9, mtime=0)
    script = args.script.read_text(encoding="utf-8")
    if script.count("@WASM@") != 1:
        sys.exit("pack.py: the page's script must hold @WASM@ once")
    script = script.replace("@WASM@", base64.b64encode(wasm).decode("ascii"))
    script += "\n" + args.glue.read_text(encoding="utf-8")
    if "</script" in script.lower():
        sys.exit("pack.py: the script would end its own element")

    page = args.template.read_text(encoding="utf-8")
    for marker in ("@MESSAGE@", "@SCRIPT@"):
        if page.count(marker) != 1:
            sys.exit(f"pack.py: the template must hold {marker} once")
    message = html.escape(args.message.read_text(encoding="utf-8"), quote=False)
    page = page.replace("@MESSAGE@", message).replace("@SCRIPT@", script)

    # advert-export fills in these elements with a board's text
    # (frontends/export/web_page.cpp): each start tag must be found once.
    for element in ('<div id="message"', '<script id="message-bytes" type="application/octet-stream">'):
        if page.count(element) != 1:
            sys.exit(f"pack.py: the page must hold {element} once")

    data = page.encode("utf-8")
    if len(data) > args.limit:
        sys.exit(f"pack.py: {args.output.name} is {len(data)} bytes, over its limit of {args.limit}")
    # Whole or not at all: a page being read is never half written.
    partial = args.output.with_name(args.output.name + ".partial")
    partial.write_bytes(data)
    partial.replace(args.output)


if __name__ == "__main__":
    main()
