#!/usr/bin/env python3
"""Fails when a source file includes a header of a library it does not link,
or when a library breaks the rules between the generations.

Each orvo_library() line names a library, its folder and the libraries under
it (DEPS). A file may include headers of its own library and of everything its
DEPS reach; any other project include runs up or across the layer graph.
Between the generations (docs/version3.md):
- Common reaches the platform layer only;
- no library outside version3/ and version2/ reaches a v3_ or v2_ one;
- a v2_ library reaches the platform layer and Common only;
- no v3_ library other than v3_Bridge names a version 4 library;
- no version3/ file other than a .cpp of version3/Bridge includes a version 4
  header.
Usage: check-layers.py [project root]
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent).resolve()
cmake_files = [root / "platform/CMakeLists.txt", root / "Common/CMakeLists.txt", root / "NUX/CMakeLists.txt",
               root / "Core/CMakeLists.txt", root / "Media/CMakeLists.txt",
               root / "Playlists/CMakeLists.txt", root / "MusicLibrary/CMakeLists.txt", root / "SkinEngine/CMakeLists.txt",
               root / "SkinEditor/CMakeLists.txt", root / "version3/CMakeLists.txt", root / "version2/CMakeLists.txt"]

folders = {}  # library -> folder
deps = {}     # library -> direct DEPS
for cmake in cmake_files:
    if not cmake.is_file():
        continue  # a generation or subsystem not built yet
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


def is_platform(lib):
    return lib.startswith("platform_") or lib == "orvo_resources"


def is_older_generation(lib):
    return lib.startswith(("v3_", "v2_"))


def is_version4(lib):
    return not (is_platform(lib) or lib == "Common" or is_older_generation(lib))


faults = []
for lib in sorted(folders):
    reached = reach(lib)
    if lib == "Common":
        faults += [f"Common reaches {d}: it may reach the platform layer only" for d in sorted(reached)
                   if not is_platform(d)]
    elif not is_older_generation(lib):
        faults += [f"{lib} reaches {d}: no library outside version3/ and version2/ links them" for d in sorted(reached)
                   if is_older_generation(d)]
    elif lib.startswith("v2_"):
        faults += [f"{lib} reaches {d}: version2/ links the platform layer and Common only" for d in sorted(reached)
                   if not (is_platform(d) or d == "Common" or d.startswith("v2_"))]
    elif lib != "v3_Bridge":
        faults += [f"{lib} names {d}: only v3_Bridge links version 4 libraries" for d in deps[lib] if is_version4(d)]

include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
for lib, folder in folders.items():
    allowed = reach(lib) | {lib}
    base = root / folder
    for source in sorted(base.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        rel = source.relative_to(root).as_posix()
        if owner(rel) != lib:
            continue  # a sub-folder that is a library of its own
        bridge_unit = lib == "v3_Bridge" and source.suffix == ".cpp"
        for header in include.findall(source.read_text(errors="replace")):
            target = owner(header)
            if target is not None and target not in allowed:
                faults.append(f"{rel}: includes {header} ({target}), which {lib} does not link")
            elif target is not None and lib.startswith("v3_") and is_version4(target) and not bridge_unit:
                faults.append(f"{rel}: includes {header} ({target}): only a .cpp of version3/Bridge includes "
                              "version 4 headers")

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
