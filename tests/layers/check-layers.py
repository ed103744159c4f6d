#!/usr/bin/env python3
"""Checks that every layer includes only its own headers and those of the layers below it.

The build already refuses such includes (a layer's include root holds only the layers it links);
this names the offending file and line, and also catches relative paths ("../gui/X.h")."""
import pathlib
import re
import sys

# Each layer and the layers it may build on, from the bottom.
BELOW = {
    "parameters": set(),
    "loris": set(),
    "synthesis": {"loris", "parameters"},
    "analysis": {"loris", "parameters"},
    "gui": {"analysis", "loris", "parameters"},
    "plugin": {"gui", "synthesis", "analysis", "loris", "parameters"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def offences(root):
    for layer, allowed in BELOW.items():
        for source in sorted((root / layer).glob("*.[ch]*")):
            for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                path = match.group(1)
                if ".." in pathlib.PurePosixPath(path).parts:
                    yield f"{source.relative_to(root)}:{number}: relative path into another folder: {path}"
                    continue
                folder = path.split("/")[0] if "/" in path else layer
                if folder in BELOW and folder != layer and folder not in allowed:
                    yield f"{source.relative_to(root)}:{number}: {layer} includes {path}, from a layer above or beside it"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
    found = list(offences(root))
    for offence in found:
        print(offence)
    if found:
        return 1
    print(f"{len(BELOW)} layers, every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
