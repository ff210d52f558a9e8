#!/usr/bin/env python3
"""Fails on an #include between subsystems of src/ that the layering forbids.

Each folder under src/ is a subsystem; a file may include its own subsystem
and those listed for it below. The table is the design: a new dependency is
a change to it, made on purpose.
"""
import pathlib
import re
import sys

FORMS = {"main_window", "slideshow", "fullscreen", "commands", "copy", "about"}
BELOW_FORMS = {"platform", "settings", "artwork", "browse", "test_support"}

ALLOWED = {
    "platform": {"test_support"},
    "test_support": set(),
    "settings": {"platform", "test_support"},
    "artwork": {"platform", "test_support"},
    # The browse model: the state the windows share, below them all.
    "browse": {"platform", "test_support"},
    # The main window knows nothing of the windows and commands built on it.
    "main_window": BELOW_FORMS,
    **{form: BELOW_FORMS | {"main_window"} for form in FORMS - {"main_window"}},
    "app": BELOW_FORMS | FORMS,
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')


def violations(src: pathlib.Path):
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        subsystem = path.relative_to(src).parts[0]
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or match.group(1) == subsystem:
                continue
            target = match.group(1)
            if subsystem not in ALLOWED:
                yield f"{path}:{number}: subsystem '{subsystem}' is not in the layering table"
            elif target not in ALLOWED[subsystem]:
                yield f"{path}:{number}: {subsystem} may not include {target}/"


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    found = list(violations(src))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
