#!/usr/bin/env python3
"""Checks that every layer includes only its own headers and those of the layers it links.

The layers are the build's own (cmake/Layers.cmake writes them: target, folder, sources, what it
links). A folder may hold more than one layer: a source belongs to the layer that compiles it, a
header to the layer that compiles its source, or else to the folder's lowest layer. The build
already refuses most such includes; this names the offending file and line, also an include of a
higher layer in the same folder and a relative path ("../gui/X.h")."""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_layers(listing):
    layers = {}
    for line in listing.read_text().splitlines():
        fields = line.split(" ")
        if len(fields) < 2:
            continue
        target, folder = fields[0], fields[1]
        sources = fields[2].split(",") if len(fields) > 2 and fields[2] else []
        links = fields[3].split(",") if len(fields) > 3 and fields[3] else []
        layers[target] = {"folder": folder, "sources": {pathlib.PurePosixPath(s).name for s in sources}, "links": links}
    return layers


def below(layers):
    """Each layer's reachable layers, through what it links."""
    reach = {}

    def visit(target):
        if target not in reach:
            reach[target] = set()
            for link in layers[target]["links"]:
                if link in layers:
                    reach[target] |= {link} | visit(link)
        return reach[target]

    for target in layers:
        visit(target)
    return reach


def owners(layers, reach):
    """The layer of every file in the layers' folders, by folder and file name."""
    by_folder = {}
    for target, layer in layers.items():
        by_folder.setdefault(layer["folder"], []).append(target)
    owner = {}
    for folder, targets in by_folder.items():
        lowest = min(targets, key=lambda t: len(reach[t]))
        for target in targets:
            for source in layers[target]["sources"]:
                owner[(folder, source)] = target
        for target in targets:
            for source in layers[target]["sources"]:
                header = pathlib.PurePosixPath(source).stem + ".h"
                owner.setdefault((folder, header), target)
        owner["lowest", folder] = lowest
    return owner


def owner_of(owner, folder, name):
    return owner.get((folder, name), owner[("lowest", folder)])


def offences(root, layers):
    reach = below(layers)
    owner = owners(layers, reach)
    folders = {layer["folder"] for layer in layers.values()}
    for folder in sorted(folders):
        for source in sorted((root / folder).glob("*.[ch]*")):
            layer = owner_of(owner, folder, source.name)
            for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                path = match.group(1)
                where = f"{source.relative_to(root)}:{number}"
                if ".." in pathlib.PurePosixPath(path).parts:
                    yield f"{where}: relative path into another folder: {path}"
                    continue
                included_folder, name = (path.split("/", 1) if "/" in path else (folder, path))
                if included_folder not in folders or "/" in name:
                    continue
                included = owner_of(owner, included_folder, name)
                if included != layer and included not in reach[layer]:
                    yield f"{where}: {layer} includes {path}, of {included}, which it does not link"


def main():
    root = pathlib.Path(sys.argv[1])
    layers = read_layers(pathlib.Path(sys.argv[2]))
    found = list(offences(root, layers))
    for offence in found:
        print(offence)
    if found:
        return 1
    print(f"{len(layers)} layers, every include points to the layer itself or one it links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
