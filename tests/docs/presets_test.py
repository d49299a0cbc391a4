#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What the README's build and test commands rely on in CMakePresets.json.

usage: presets_test.py --source DIR --build DIR

- A configure preset that leaves a part out (ADVERT_BUILD_EXPORT, _TESTS,
  _BENCHMARKS or _DOS OFF) has a build folder of its own, so that configuring it
  never takes a part out of another preset's build.
- A test preset fails when its -R matches no test: tried on the test preset
  of the build this runs in.
"""
import argparse
import json
import pathlib
import subprocess
import sys

PARTS = ("ADVERT_BUILD_EXPORT", "ADVERT_BUILD_TESTS", "ADVERT_BUILD_BENCHMARKS", "ADVERT_BUILD_DOS")


def check(condition, message):
    print(("ok: " if condition else "FAIL: ") + message)
    if not condition:
        sys.exit(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--build", required=True, type=pathlib.Path)
    args = parser.parse_args()
    presets = json.loads((args.source / "CMakePresets.json").read_text(encoding="utf-8"))

    folders = {}
    for preset in presets["configurePresets"]:
        if "binaryDir" in preset:
            folder = preset["binaryDir"].replace("${sourceDir}", str(args.source.resolve()))
            folders.setdefault(folder, []).append(preset)
    for folder, sharing in folders.items():
        partial = [p["name"] for p in sharing if any(
            str(p.get("cacheVariables", {}).get(part, "ON")).upper() in ("OFF", "FALSE", "0") for part in PARTS)]
        if partial:
            check(len(sharing) == 1, f"preset {partial[0]}, which leaves parts out, has {folder} to itself "
                                     f"(shared with {[p['name'] for p in sharing]})")

    build = str(args.build.resolve())
    own = [p["name"] for p in presets["configurePresets"] if
           p.get("binaryDir", "").replace("${sourceDir}", str(args.source.resolve())) == build]
    tests = [p["name"] for p in presets["testPresets"] if p.get("configurePreset") in own]
    check(bool(tests), f"a test preset runs the tests of {build} ({tests})")
    for name in tests:
        result = subprocess.run(["ctest", "--preset", name, "-R", "^no test is named so$"], cwd=args.source,
                                capture_output=True, text=True)
        check(result.returncode != 0 and "No tests were found" in result.stdout + result.stderr,
              f"ctest --preset {name} -R with no match fails (status {result.returncode})")


if __name__ == "__main__":
    main()
