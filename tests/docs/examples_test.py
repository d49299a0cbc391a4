#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The command lines of the README's and the manual pages' examples, run as written.

usage: examples_test.py list --source DIR
       examples_test.py run --source DIR --build DIR --page FILE --window-check PROGRAM ID

An example is a line of a fenced block marked sh, bash or shell in README.md
or docs/performance.md, or of an .EX/.EE block in packaging's manual pages.
`list` prints each example's ID (file:line), one a line, followed by
" chromium" for one that starts the browser. `run` runs the example ID with
bash in a scratch folder of its own, where build/release is the build folder, build/web the web
page's (when it has been built), the build's programs come first on PATH and
HOME is a fresh folder, and checks that it ends with status 0 and that the
file it names with -o was written.

Before it, the commands of its block that make what it uses run there too,
in their order: those that write or edit a file that it names. A command
that SKIP_RULES names (each simple command of a pipeline or list is matched
on its own) is skipped (exit status 77) with the rule's reason, and so is
one that uses what a skipped one makes, or that needs what this build or
source tree lacks (NEEDS). A command that DISPLAY_RULES names runs in an X
server of its own (on_display.sh), watched for the advertisement and ended as
a person would end it. An editor (EDITORS) is edit_board.sh, which makes the
edit that a person would.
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
    (r"-m http\.server\b", "serves on the network until stopped"),
    (r"^cmake\b", "configures or builds the source tree, as the build itself does"),
    (r"^ctest\b", "runs tests of this suite, which it runs on their own"),
    (r"^(build/release/)?bench/", "measures this machine: a benchmark, not a test"),
]

# What a build or source tree may lack: a command matching a pattern is
# skipped where that is missing.
NEEDS = [
    (r"\.html\b", "page", "needs the web page, which this source tree has not built (scripts/setup.sh web)"),
    (r"(?i)\.com\b", "dos", "needs ADVERT.COM, which this build leaves out (ADVERT_BUILD_DOS=OFF)"),
]

# What shows the advertisement on a display: run in an X server of its own,
# where it must show the advertisement in a window ("window") or, as a
# screen saver, on the root window ("root"); then ended with the key that
# ends it, or, where none does (a viewer, a browser, a screen saver, which
# its daemon ends), with SIGTERM.
DISPLAY_RULES = [
    (r"^(build/release/)?advert\s(.*\s)?--?root\b", "root", None),
    (r"^(build/release/)?advert(\s|$)", "window", "space"),
    (r"^dosbox\b", "window", "space"),  # ADVERT.COM ends on any key, and -exit ends DOSBox with it
    (r"^(ffplay|mpv)\b", "window", "q"),
    (r"^(display|chromium)\b", "window", None),
]

# The editors that an example opens a file in: edit_board.sh stands in for
# the person at it, as $EDITOR, $VISUAL and these commands.
EDITORS = r"^(\$EDITOR|\$VISUAL|editor|sensible-editor)(\s|$)"

# A line of XScreenSaver's programs list (as ~/.xscreensaver writes it,
# ending in "\n\"): the command that its daemon runs.
SCREEN_SAVER_ENTRY = r"(.*\S)\s+\\n\\"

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


def matching(rules, command):
    """The first rule whose pattern a simple command of the command matches, or None."""
    for part in simple_commands(command):
        for rule in rules:
            if re.search(rule[0], part):
                return rule
    return None


def skip_reason(command):
    rule = matching(SKIP_RULES, command)
    return rule[1] if rule else None


def words(command):
    """The command's words as the shell splits them (comments left out)."""
    try:
        return shlex.split(command, comments=True)
    except ValueError:
        return command.split()


def written_files(command):
    """The files that the command's -o, --output or redirection names
    (standard output, "-", aside)."""
    split = words(command)
    names = []
    for at, word in enumerate(split):
        if word in ("-o", "--output", ">") and at + 1 < len(split):
            names.append(split[at + 1])
        elif word.startswith("--output="):
            names.append(word.split("=", 1)[1])
    return [name for name in names if name != "-"]


def made_files(command):
    """What the command makes for a later one to use: the files it writes,
    and those an editor edits."""
    made = written_files(command)
    for part in simple_commands(command):
        if re.search(EDITORS, part):
            made += words(part)[1:]
    return made


class Example:
    def __init__(self, identity, line, command, reason, block):
        self.identity, self.line, self.command, self.reason, self.block = identity, line, command, reason, block
        self.at = len(block)


def prerequisites(example):
    """The earlier commands of its block that make what it uses (and what
    they use), in their order: for each file it names, the last one before
    it that makes it."""
    needed = set()

    def need(user):
        for word in words(user.command):
            makers = [earlier for earlier in user.block[:user.at] if word in made_files(earlier.command)]
            if makers and makers[-1].at not in needed:
                needed.add(makers[-1].at)
                need(makers[-1])

    need(example)
    return [example.block[at] for at in sorted(needed)]


def examples(source):
    """Every example, in the order of its file."""
    files = [(name, markdown_blocks) for name in MARKDOWN_FILES] + [
        (str(path.relative_to(source)), man_blocks) for path in sorted((source / "packaging").glob("*.[1-9].in"))]
    found = []
    for name, blocks_of in files:
        for lines in blocks_of(source / name):
            block = []
            for number, line in lines:
                entry = re.fullmatch(SCREEN_SAVER_ENTRY, line)
                command = entry.group(1) if entry else line
                block.append(Example(f"{name}:{number}", line, command, skip_reason(command), block))
            found += block
    # In order, so that a prerequisite's own reason is known before it is asked.
    for example in found:
        skipped = [earlier for earlier in prerequisites(example) if earlier.reason]
        if example.reason is None and skipped:
            example.reason = f"uses what {skipped[-1].identity} makes, which is skipped"
    return found


def lacking(command, build, page):
    """Why the command cannot run with this build and source tree, or None."""
    present = {"page": page.is_file(), "dos": (build / "ADVERT.COM").is_file()}
    for pattern, what, why in NEEDS:
        if not present[what] and any(re.search(pattern, word) for word in words(command)):
            return why
    return None


def starts_browser(example):
    return any(matching([(r"^chromium\b",)], e.command) for e in prerequisites(example) + [example])


def stand_ins(programs, source):
    """The commands on PATH that stand in for what a person does or has."""
    edit = source / "tests" / "docs" / "edit_board.sh"
    for editor in ("editor", "sensible-editor"):
        (programs / editor).symlink_to(edit)
    # Chromium refuses to start as root with its sandbox on: as root (as CI
    # runs the suite) it is started with --no-sandbox.
    browser = shutil.which("chromium")
    if browser and os.geteuid() == 0:
        wrapper = programs / "chromium"
        wrapper.write_text(f'#!/bin/sh\nexec {shlex.quote(browser)} --no-sandbox "$@"\n')
        wrapper.chmod(0o755)
    return edit


def run_one(example, scratch, environment, source, window_check):
    """Runs one command in the scratch folder; False when it fails."""
    display = matching(DISPLAY_RULES, example.command)
    if display:
        _, shows_on, key = display
        argv = ["bash", str(source / "tests" / "docs" / "on_display.sh"), shows_on, key or "-", str(window_check),
                example.command]
    else:
        argv = ["bash", "-c", example.command]
    result = subprocess.run(argv, cwd=scratch, env=environment, stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, errors="replace")
    sys.stdout.write(result.stdout)
    sys.stdout.write(result.stderr)
    if result.returncode != 0:
        print(f"FAIL: {example.identity}: exit status {result.returncode}")
        return False
    for name in written_files(example.command):
        path = scratch / name
        if "%" in name:
            # A series: a file a frame in its folder.
            folder = path.parent
            ok = folder.is_dir() and any(folder.iterdir())
        else:
            ok = path.is_file() and path.stat().st_size > 0
        if not ok:
            print(f"FAIL: {example.identity} wrote no {name}")
            return False
    print(f"ok: {example.identity} ran, and wrote " + (", ".join(written_files(example.command)) or "nothing it names"))
    return True


def run(source, build, page, window_check, wanted):
    matches = [e for e in examples(source) if e.identity == wanted]
    if not matches:
        sys.exit(f"examples_test.py: no example {wanted}")
    example = matches[0]
    chain = prerequisites(example) + [example]
    print(f"{wanted}: {example.line}")
    if example.command != example.line:
        print(f"run as XScreenSaver's daemon runs it: {example.command}")
    reason = example.reason or next(filter(None, (lacking(e.command, build, page) for e in chain)), None)
    if reason:
        print(f"skipped: {reason}")
        sys.exit(SKIPPED)
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="advert-example-"))
    try:
        (scratch / "build").mkdir()
        (scratch / "build" / "release").symlink_to(build.resolve(), target_is_directory=True)
        if page.is_file():
            (scratch / "build" / "web").symlink_to(page.parent.resolve(), target_is_directory=True)
        (scratch / ".home").mkdir()
        programs = scratch / ".programs"
        programs.mkdir()
        for program in ("advert", "advert-export"):
            if (build / program).exists():
                (programs / program).symlink_to((build / program).resolve())
        edit = stand_ins(programs, source)
        environment = dict(os.environ, PATH=f"{programs}{os.pathsep}{os.environ.get('PATH', '')}",
                           HOME=str(scratch / ".home"), EDITOR=str(edit), VISUAL=str(edit))
        for earlier in chain[:-1]:
            print(f"first {earlier.identity}, which makes what it uses: {earlier.command}")
            if not run_one(earlier, scratch, environment, source, window_check):
                sys.exit(1)
        if not run_one(example, scratch, environment, source, window_check):
            sys.exit(1)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=("list", "run"))
    parser.add_argument("id", nargs="?")
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--build", type=pathlib.Path)
    parser.add_argument("--page", type=pathlib.Path)
    parser.add_argument("--window-check", type=pathlib.Path)
    args = parser.parse_args()
    if args.action == "list":
        for example in examples(args.source):
            print(example.identity + (" chromium" if starts_browser(example) else ""))
    elif None in (args.id, args.build, args.page, args.window_check):
        parser.error("run needs an example's ID, --build, --page and --window-check")
    else:
        run(args.source, args.build, args.page, args.window_check, args.id)


if __name__ == "__main__":
    main()
