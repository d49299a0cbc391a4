#!/usr/bin/python3
"""The command lines of the README's and the manual pages' examples, run as written.

usage: examples_test.py list --source DIR
       examples_test.py run --source DIR --build DIR ID

An example is a line of a fenced block marked sh, bash or shell in README.md
or docs/performance.md, or of an .EX/.EE block in packaging's manual pages.
`list` prints each example's ID (file:line), one a line. `run` runs the example ID
with bash in a scratch folder of its own, where build/release is the build
folder and the build's programs come first on PATH, and checks that it ends
with status 0 and that the file it names with -o was written. A command that
SKIP_RULES names (each simple command of a pipeline or list is matched on
its own) is skipped (exit status 77) with the rule's reason, and so is every
command after it in its block, which may use what it made.
"""
import argparse
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77

# What the suite cannot run, and why: a command matching a pattern is skipped.
SKIP_RULES = [
    (r"^sudo\b", "needs root"),
    (r"^scripts/", "installs Debian packages: needs root and the network"),
    (r"^(chromium|dosbox|ffplay|mpv|display)\b", "needs a display"),
    (r"^(\$EDITOR|\$VISUAL|editor|sensible-editor|nano|vim?|emacs)(\s|$)", "opens an editor: needs a person at it"),
    (r"^(build/release/)?advert(\s|$)", "opens a window: needs a display"),
    (r"-m http\.server\b", "serves on the network until stopped"),
    (r"^cmake\b", "configures or builds the source tree, as the build itself does"),
    (r"^ctest\b", "runs tests of this suite, which it runs on their own"),
    (r"^(build/release/)?bench/", "measures this machine: a benchmark, not a test"),
]

MARKDOWN_LANGUAGES = ("sh", "bash", "shell")

# The Markdown files whose shell blocks are examples.
MARKDOWN_FILES = ("README.md", "docs/performance.md")


def markdown_blocks(path):
    """A Markdown file's shell blocks: lists of (line number, command)."""
    blocks, block = [], None
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        fence = re.match(r"^```\s*(\S*)", line)
        if fence and block is None:
            block = [] if fence.group(1) in MARKDOWN_LANGUAGES else False
        elif fence:
            if block:
                blocks.append(block)
            block = None
        elif block is not False and block is not None and line.strip() and not line.lstrip().startswith("#"):
            block.append((number, line.strip()))
    return blocks


def roff_text(line):
    """A line of an .EX block as the reader sees it."""
    escapes = {"-": "-", "&": "", "e": "\\"}

    def unescaped(match):
        if match.group(1) not in escapes:
            sys.exit(f"examples_test.py: an escape that this reader does not know in {line!r}")
        return escapes[match.group(1)]

    return re.sub(r"\\(.)", unescaped, line)


def man_blocks(path):
    blocks, block = [], None
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith(".EX"):
            block = []
        elif line.startswith(".EE"):
            blocks.append(block)
            block = None
        elif block is not None and not line.startswith(".") and line.strip():
            block.append((number, roff_text(line.strip())))
    return blocks


def simple_commands(command):
    """The simple commands of a pipeline or list, each as one string."""
    lexer = shlex.shlex(command, posix=True, punctuation_chars=True)
    lexer.whitespace_split = True
    commands, words = [], []
    try:
        tokens = list(lexer)
    except ValueError:  # not whole as the shell reads it (a line ending in a backslash): its words
        tokens = command.split()
    for token in tokens:
        if token in ("|", "||", "&&", ";", "&"):
            commands.append(" ".join(words))
            words = []
        else:
            words.append(token)
    return commands + [" ".join(words)]


def skip_reason(command):
    for part in simple_commands(command):
        for pattern, why in SKIP_RULES:
            if re.search(pattern, part):
                return why
    return None


def examples(source):
    """Every example: (ID, command, the reason it is skipped or None)."""
    files = [(name, markdown_blocks) for name in MARKDOWN_FILES] + [
        (str(path.relative_to(source)), man_blocks) for path in sorted((source / "packaging").glob("*.[1-9].in"))]
    found = []
    for name, blocks_of in files:
        for block in blocks_of(source / name):
            skipped_before = None
            for number, command in block:
                reason = skip_reason(command)
                if reason is None and skipped_before:
                    reason = f"follows {skipped_before}, which is skipped"
                if reason is not None and skipped_before is None:
                    skipped_before = f"{name}:{number}"
                found.append((f"{name}:{number}", command, reason))
    return found


def written_files(command):
    """The files that the command's -o, --output or redirection names
    (standard output, "-", aside)."""
    try:
        words = shlex.split(command, comments=True)
    except ValueError:
        words = command.split()
    names = []
    for at, word in enumerate(words):
        if word in ("-o", "--output", ">") and at + 1 < len(words):
            names.append(words[at + 1])
        elif word.startswith("--output="):
            names.append(word.split("=", 1)[1])
    return [name for name in names if name != "-"]


def run(source, build, wanted):
    matches = [e for e in examples(source) if e[0] == wanted]
    if not matches:
        sys.exit(f"examples_test.py: no example {wanted}")
    _, command, reason = matches[0]
    print(f"{wanted}: {command}")
    if reason:
        print(f"skipped: {reason}")
        sys.exit(SKIPPED)
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="advert-example-"))
    try:
        (scratch / "build").mkdir()
        (scratch / "build" / "release").symlink_to(build.resolve(), target_is_directory=True)
        programs = scratch / ".programs"
        programs.mkdir()
        for program in ("advert", "advert-export"):
            if (build / program).exists():
                (programs / program).symlink_to((build / program).resolve())
        environment = dict(os.environ, PATH=f"{programs}{os.pathsep}{os.environ.get('PATH', '')}")
        result = subprocess.run(["bash", "-c", command], cwd=scratch, env=environment,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True)
        sys.stdout.write(result.stdout)
        sys.stdout.write(result.stderr)
        if result.returncode != 0:
            print(f"FAIL: exit status {result.returncode}")
            sys.exit(1)
        for name in written_files(command):
            path = scratch / name
            if "%" in name:
                # A series: a file a frame in its folder.
                folder = path.parent
                ok = folder.is_dir() and any(folder.iterdir())
            else:
                ok = path.is_file() and path.stat().st_size > 0
            if not ok:
                print(f"FAIL: it wrote no {name}")
                sys.exit(1)
        print("ok: it ran, and wrote " + (", ".join(written_files(command)) or "nothing it names"))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=("list", "run"))
    parser.add_argument("id", nargs="?")
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--build", type=pathlib.Path)
    args = parser.parse_args()
    if args.action == "list":
        for identity, _, _ in examples(args.source):
            print(identity)
    elif args.id is None or args.build is None:
        parser.error("run needs an example's ID and --build")
    else:
        run(args.source, args.build, args.id)


if __name__ == "__main__":
    main()
