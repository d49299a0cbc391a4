#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks that every tracked source file names its licence on an
SPDX-License-Identifier line at its top, and that the Debian copyright file
gives each file that licence; lists FILE: what is wrong and fails.

usage: check-licences.py [--copyright FILE] [--fix]

--copyright  the Debian copyright file to check the tree against (the build's
             packaging/copyright, made from LICENSE); without it, the lines alone
--fix        first adds the line where it is missing, in the file's own comment
             syntax: the first line, or the second after a #! line (HTML: after
             the doctype)
"""
import argparse
import fnmatch
import pathlib
import re
import subprocess
import sys

# The project's licence, as SPDX names it, and the LICENSE file's first line.
LICENCE = "MIT"
LICENCE_TITLE = "MIT License"
# Debian's short names for SPDX's.
DEBIAN_NAMES = {"MIT": "Expat"}

# The source files, by name, and how each kind writes a comment line.
KINDS = [
    (("*.cpp", "*.h", "*.js", "*.S", "*.rc"), "// {}"),
    (("*.ld",), "/* {} */"),
    (("*.html",), "<!-- {} -->"),
    (("*.py", "*.sh", "*.bash", "*.bash-completion", "*.cmake", "CMakeLists.txt", ".ci/run"), "# {}"),
]
# The line is looked for in the first lines alone.
TOP_LINES = 3
TAG = re.compile(r"SPDX-License-Identifier: (\S+)")


def comment_of(path):
    for patterns, comment in KINDS:
        if any(fnmatch.fnmatch(path.name, p) or fnmatch.fnmatch(str(path), p) for p in patterns):
            return comment
    return None


def sources(root):
    listed = subprocess.run(["git", "-C", str(root), "ls-files", "-z"], check=True, capture_output=True).stdout
    names = [pathlib.Path(n) for n in listed.decode().split("\0") if n]
    return sorted(n for n in names if comment_of(n) and (root / n).is_file())


def named_licence(text):
    for line in text.splitlines()[:TOP_LINES]:
        found = TAG.search(line)
        if found:
            return found.group(1).removesuffix("*/").removesuffix("-->")
    return None


def add_line(path, text):
    lines = text.splitlines(keepends=True)
    line = comment_of(path).format(f"SPDX-License-Identifier: {LICENCE}") + "\n"
    at = 1 if lines and (lines[0].startswith("#!") or lines[0].lower().startswith("<!doctype")) else 0
    return "".join(lines[:at] + [line] + lines[at:])


def copyright_licences(path):
    """The Files: paragraphs (patterns, licence) in order, and the licences
    that a paragraph of their own gives the text of."""
    files, texts = [], set()
    for paragraph in re.split(r"\n\s*\n", path.read_text(encoding="utf-8")):
        fields = dict(re.findall(r"^(\S[^:\n]*):[ \t]*(.*)$", paragraph, re.M))
        if "Files" in fields and "License" in fields:
            files.append((fields["Files"].split(), fields["License"].split()[0]))
        elif "License" in fields and "Files" not in fields and "Format" not in fields:
            texts.add(fields["License"].split()[0])
    return files, texts


def licence_in_copyright(files, path):
    """Debian's licence for `path`: the last Files: paragraph that matches it."""
    found = None
    for patterns, licence in files:
        if any(fnmatch.fnmatchcase(str(path), p) for p in patterns):
            found = licence
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--copyright", type=pathlib.Path)
    parser.add_argument("--fix", action="store_true")
    args = parser.parse_args()
    root = pathlib.Path(__file__).resolve().parent.parent
    wrong = []

    title = (root / "LICENSE").read_text(encoding="utf-8").splitlines()[0]
    if title != LICENCE_TITLE:
        wrong.append(f"LICENSE: is '{title}', not the {LICENCE_TITLE} that the files name")
    files = texts = None
    if args.copyright:
        files, texts = copyright_licences(args.copyright)
        if DEBIAN_NAMES[LICENCE] not in texts:
            wrong.append(f"{args.copyright}: no paragraph gives the text of {DEBIAN_NAMES[LICENCE]}")

    checked = 0
    for path in sources(root):
        text = (root / path).read_text(encoding="utf-8")
        licence = named_licence(text)
        if licence is None and args.fix:
            text = add_line(path, text)
            (root / path).write_text(text, encoding="utf-8")
            licence = named_licence(text)
        checked += 1
        if licence is None:
            wrong.append(f"{path}: no SPDX-License-Identifier line in its first {TOP_LINES} lines")
            continue
        if licence != LICENCE:
            wrong.append(f"{path}: names {licence}, not the project's {LICENCE} (LICENSE)")
        if files is not None:
            debian = licence_in_copyright(files, path)
            if debian != DEBIAN_NAMES.get(licence):
                wrong.append(f"{path}: {args.copyright} gives it {debian or 'no licence'}, "
                             f"not {DEBIAN_NAMES.get(licence, licence)} ({licence})")
    for line in wrong:
        print(line)
    if wrong:
        sys.exit(1)
    against = f" and {args.copyright.name} agrees" if args.copyright else ""
    print(f"check-licences.py: all {checked} source files name {LICENCE}{against}")


if __name__ == "__main__":
    main()
