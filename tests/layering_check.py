#!/usr/bin/env python3
"""Fails when a folder of src/ includes one that is not below it.

The layers, from the bottom: core, binary, showtext, show (the show model), showfile, the two
families (quill, r8: never each other), commands, then the front ends
(cli, gui: never each other). Only gui may include Qt.
"""
import pathlib
import re
import sys

LAYER = {
    "core": 0,
    "binary": 1,
    "showtext": 2,
    "show": 3,
    "showfile": 4,
    "quill": 5,
    "r8": 5,
    "commands": 6,
    "cli": 7,
    "gui": 7,
}
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/')
QT_INCLUDE = re.compile(r"^\s*#\s*include\s*<(Q[A-Za-z]+)")


def check(src: pathlib.Path) -> list[str]:
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in LAYER:
            problems.append(f"{path}: folder '{folder}' has no layer")
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            where = f"{path}:{number}"
            if match := PROJECT_INCLUDE.match(line):
                target = match.group(1)
                if target == folder:
                    continue
                if target not in LAYER:
                    problems.append(f"{where}: includes '{target}/', which has no layer")
                elif LAYER[target] >= LAYER[folder]:
                    problems.append(f"{where}: '{folder}/' may not include '{target}/' (not below it)")
            elif QT_INCLUDE.match(line) and folder != "gui":
                problems.append(f"{where}: only gui/ includes Qt")
    return problems


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    problems = check(src)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
