#!/usr/bin/env python3
"""Fails on an include that runs up a floor.

Every quoted include names a file through an include root ("model/feeditem.h"),
or a file beside the includer; none climbs out of its folder with "../". A file
of a floor includes only its own floor and the floors below it. The build
enforces the same through the include roots; this check shows it in CI, and also
catches what a relative path would let through.
"""
import pathlib
import re
import sys

# Source folder -> the include prefixes its files may use, its own first.
BELOW_MODEL = ["VellumParser/", "platform/", "buildconfig.h"]
FLOORS = {
    "platform": ["platform/"],
    "VellumParser": ["VellumParser/", "platform/", "buildconfig.h"],
    "Newsdrop/model": ["model/"] + BELOW_MODEL,
    "Newsdrop/ui": ["ui/", "model/"] + BELOW_MODEL,
    "Newsdrop/browser": ["browser/", "ui/", "model/"] + BELOW_MODEL,
    "Newsdrop/app": ["app/", "browser/", "ui/", "model/"] + BELOW_MODEL,
    "launcher": ["launcher/", "platform/", "buildconfig.h"],
}
SCANNED = list(FLOORS) + ["Newsdrop/main.cpp", "tests", "bench", "fuzz", "tools"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def floor_of(path):
    text = path.as_posix()
    for floor in sorted(FLOORS, key=len, reverse=True):
        if text == floor or text.startswith(floor + "/"):
            return floor
    return None


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    faults = []
    for scanned in SCANNED:
        base = root / scanned
        files = [base] if base.is_file() else sorted(base.rglob("*"))
        for path in files:
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            relative = path.relative_to(root)
            floor = floor_of(relative)
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                where = f"{relative}:{number}: {name}"
                if ".." in pathlib.PurePosixPath(name).parts:
                    faults.append(f"{where}: climbs out of its folder")
                elif floor and "/" in name and not any(name.startswith(p) for p in FLOORS[floor]):
                    faults.append(f"{where}: not on or below the floor {floor}")
                elif floor and "/" not in name and not name.endswith((".moc", "buildconfig.h")) and not (path.parent / name).is_file():
                    faults.append(f"{where}: names no file beside it")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
