#!/usr/bin/env python3
"""Checks that the project's rooms only include downwards and that no units include each other.

A room is a folder of source/; files directly in source/ form the entry room at the top. A unit
is a header and its implementation file (X.h with X.cpp); the files of a nested class (Pad.h
defining `class KitEditor::Pad`) belong to the unit of the class they are nested in. An include may point into the same or a
lower room, and the units' include graph (inside a room too) has no cycle. Prints every offending
include and exits 1, or prints a summary and exits 0.
"""
import os
import re
import sys

ROOMS = ["definition", "engine", "presets", "processor", "pages", "export", "editor", ""]   # lowest first
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
NESTED = re.compile(r'^\s*class\s+(\w+)::(\w+)\b', re.M)


def room_of(path):
    parts = path.split("/")
    return parts[0] if len(parts) > 1 else ""


def unit_names(source):
    """Maps each file's unit (path without extension) to the unit it belongs to."""
    owner = {}
    for folder, _, files in os.walk(source):
        for name in files:
            if name.endswith(".h"):
                full = os.path.join(folder, name)
                with open(full, encoding="utf-8") as f:
                    m = NESTED.search(f.read())
                if m:
                    rel = os.path.relpath(full, source).replace(os.sep, "/")
                    outer = os.path.join(os.path.dirname(rel), m.group(1)).replace(os.sep, "/")
                    owner[os.path.splitext(rel)[0]] = outer
    return owner


def main(source):
    owner = unit_names(source)
    def unit_of(path):
        u = os.path.splitext(path)[0]
        return owner.get(u, u)

    edges = {}
    problems = []
    for folder, _, files in os.walk(source):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, source).replace(os.sep, "/")
            room = room_of(rel)
            if room not in ROOMS:
                problems.append(f"{rel}: folder '{room}' has no place in the room order")
                continue
            unit = unit_of(rel)
            with open(full, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    if not os.path.exists(os.path.join(source, target)):
                        continue   # a file beside it or a generated header, not a room's
                    target_room = room_of(target)
                    if target_room in ROOMS and ROOMS.index(target_room) > ROOMS.index(room):
                        problems.append(f"{rel}:{number}: includes {target}, which is in a higher room "
                                        f"({target_room or 'entry'} above {room or 'entry'})")
                    target_unit = unit_of(target)
                    if target_unit != unit:
                        edges.setdefault(unit, set()).add(target_unit)

    # Cycles between units, by depth-first search.
    state = {}
    stack = []

    def visit(u):
        state[u] = 1
        stack.append(u)
        for v in sorted(edges.get(u, ())):
            if state.get(v) == 1:
                problems.append("include cycle: " + " -> ".join(stack[stack.index(v):] + [v]))
            elif v not in state:
                visit(v)
        stack.pop()
        state[u] = 2

    for u in sorted(edges):
        if u not in state:
            visit(u)

    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"{sum(len(v) for v in edges.values())} includes between {len(edges)} units: all point down, no cycles")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "source")))
