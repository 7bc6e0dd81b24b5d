#!/usr/bin/env python3
"""Fails when a source file includes a header of a library it does not link.

Each orvo_library() line names a library, its folder and the libraries under
it (DEPS). A file may include headers of its own library and of everything its
DEPS reach; any other project include runs up or across the layer graph.
Usage: check-layers.py [project root]
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent).resolve()
cmake_files = [root / "platform/CMakeLists.txt", root / "NUX/CMakeLists.txt", root / "Core/CMakeLists.txt",
               root / "Media/CMakeLists.txt",
               root / "Playlists/CMakeLists.txt", root / "MusicLibrary/CMakeLists.txt", root / "SkinEngine/CMakeLists.txt", root / "SkinEditor/CMakeLists.txt"]

folders = {}  # library -> folder
deps = {}     # library -> direct DEPS
for cmake in cmake_files:
    for line in cmake.read_text().splitlines():
        m = re.match(r"\s*orvo_library\((\S+)\s+(\S+)(.*)\)", line)
        if not m:
            continue
        lib, folder, rest = m.groups()
        folders[lib] = folder
        d = re.search(r"\bDEPS\s+(.*?)(?:\s+(?:PKG|LIBS)\b|$)", rest)
        deps[lib] = d.group(1).split() if d else []
folders["orvo_resources"] = "resources"
deps["orvo_resources"] = []


def reach(lib, seen=None):
    seen = set() if seen is None else seen
    for d in deps.get(lib, []):
        if d not in seen:
            seen.add(d)
            reach(d, seen)
    return seen


def owner(path):
    """The library whose folder holds path: the longest folder that is a prefix."""
    best = None
    for lib, folder in folders.items():
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(folders[best])):
            best = lib
    return best


include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
faults = []
for lib, folder in folders.items():
    allowed = reach(lib) | {lib}
    base = root / folder
    for source in sorted(base.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        rel = source.relative_to(root).as_posix()
        if owner(rel) != lib:
            continue  # a sub-folder that is a library of its own
        for header in include.findall(source.read_text(errors="replace")):
            target = owner(header)
            if target is not None and target not in allowed:
                faults.append(f"{rel}: includes {header} ({target}), which {lib} does not link")

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
