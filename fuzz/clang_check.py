#!/usr/bin/env python3
"""Checks that what the fuzz build compiles also compiles with clang: every unit of the libraries
(in the batches the tree builds) and each fuzz target's source, parsed by clang with
-fsyntax-only and the tree's own flags. A clang-only error or warning fails here, with its file
and line, instead of only in scripts/fuzz.sh. The moc and resource outputs are left out: they are
generated, and the headers they include are parsed with the units.

    clang_check.py BUILD_DIR [--compiler clang++-14] [--jobs N]

BUILD_DIR is a configured gcc tree: its compile_commands.json names the units. Where many units
share a prefix header in the tree they share one clang precompiled header, made first in a
scratch folder inside BUILD_DIR; a few units read the prefix header as text. Exit 0 when every
unit parses cleanly, 1 when one does not, 2 when the tree cannot be checked.
"""

import argparse
import collections
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

# Flags of gcc's that clang rejects or warns of (fatal under -Werror).
GCC_ONLY = re.compile(r"^(-Wno-subobject-linkage|-fpch-preprocess|-Winvalid-pch|--param=.*)$")
# A precompiled header costs about what four units spend reading its headers as text.
SHARED_FROM = 5
COMPILER = re.compile(r"(\+\+|gcc|cc|clang)(-[0-9.]+)?$")
SYSTEM = ("/usr/", "/lib/", "/opt/")   # compiler and library headers
DIAGNOSTIC = re.compile(r":[0-9]+:[0-9]+: (fatal error|error|warning): ")


def wanted(output, source):
    """Whether a unit is one the fuzz build compiles: the libraries the targets link, the support
    library, and each target's own source (the corpus replay's main and table are not)."""
    if output.endswith((".gch", ".pch")) or "_autogen/" in output:
        return False
    if output.startswith("src/") or output.startswith("fuzz/CMakeFiles/velkor_fuzz_support.dir/"):
        return True
    return output.startswith("fuzz/CMakeFiles/fuzz_replay.dir/") and source.endswith("_fuzz.cpp")


def clang_command(args, compiler):
    """The unit's compile line for clang -fsyntax-only, and the prefix header it takes (None for
    none): the gcc tree's precompiled one is no use to clang, so the caller makes its own."""
    # The compiler is the first word named like one, past any launcher (cmake -E env ..., ccache).
    at = next((i for i, a in enumerate(args) if COMPILER.search(os.path.basename(a))), 0)
    out = [compiler]
    prefix = None
    rest = args[at + 1:]
    i = 0
    while i < len(rest):
        a = rest[i]
        if a in ("-o", "-include"):
            if a == "-include" and i + 1 < len(rest):
                prefix = rest[i + 1]
            i += 2
            continue
        if a == "-c":
            out.append("-fsyntax-only")
        elif not GCC_ONLY.match(a):
            out.append(a)
        i += 1
    return out, prefix


def common_flags(commands):
    """The flags every command of a group has, in the first one's order, without the source: a
    unit's own define (a fuzz target's renamed entry point) stays out of the shared header."""
    rest = [set(c[1:-1]) for c in commands[1:]]
    return [f for f in commands[0][1:-1] if f != "-fsyntax-only" and all(f in r for r in rest)]


def first_diagnostic(text):
    """The first error or warning, named by the place in our own sources it comes from: one inside
    a system header (a template instantiated from our code) is followed to the first of our lines
    its notes name."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if not DIAGNOSTIC.search(line):
            continue
        if not line.startswith(SYSTEM):
            return line
        for note in lines[i + 1:]:
            if DIAGNOSTIC.search(note):
                break
            where = re.match(r"^(\S+:[0-9]+:[0-9]+): note: ", note)
            if where and not note.startswith(SYSTEM):
                at, said = line.split(": ", 1)
                return f"{where.group(1)}: {said} (in {os.path.normpath(at)})"
        return line
    return lines[0] if lines else "no diagnostic"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build_dir")
    ap.add_argument("--compiler", default="clang++-14")
    ap.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    opt = ap.parse_args()
    build = os.path.abspath(opt.build_dir)
    if not shutil.which(opt.compiler):
        print(f"clang check: no {opt.compiler} (scripts/setup.sh clang-14 installs it)", file=sys.stderr)
        return 2

    db = os.path.join(build, "compile_commands.json")
    try:
        with open(db) as f:
            entries = json.load(f)
    except (OSError, ValueError) as e:
        print(f"clang check: cannot read {db}: {e}", file=sys.stderr)
        return 2

    units = []   # (name shown, clang command, folder, prefix header)
    for e in entries:
        args = shlex.split(e["command"]) if "command" in e else list(e["arguments"])
        if "-o" not in args:
            continue
        output = os.path.relpath(os.path.join(e["directory"], args[args.index("-o") + 1]), build)
        source = os.path.join(e["directory"], e["file"])
        if not wanted(output, source):
            continue
        if not os.path.exists(source):
            print(f"clang check: {source} is missing; configure the tree again", file=sys.stderr)
            return 2
        cmd, prefix = clang_command(args, opt.compiler)
        shown = os.path.relpath(source, build) if source.startswith(build + "/") else source
        units.append((shown, cmd, e["directory"], prefix))
    if not units:
        print(f"clang check: no library or fuzz units in {db}", file=sys.stderr)
        return 2

    def run(name, cmd, cwd):
        p = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
        return name, p.returncode, p.stderr

    # The tests it runs beside mostly wait; at the lowest priority it takes the time they leave.
    os.nice(19)
    start = time.monotonic()
    failed = []
    with tempfile.TemporaryDirectory(prefix="clang_check.", dir=build) as scratch, \
            concurrent.futures.ThreadPoolExecutor(max(1, opt.jobs)) as pool:
        # The shared headers go first, the largest group's first; the other units meanwhile.
        sharing = collections.Counter(u[3] for u in units)
        groups = {}
        for name, cmd, cwd, prefix in units:
            if prefix and sharing[prefix] < SHARED_FROM:
                cmd, prefix = cmd[:-1] + ["-Xclang", "-include", "-Xclang", prefix, cmd[-1]], None
            groups.setdefault(prefix, []).append((name, cmd, cwd, prefix))
        headers = {}
        for n, prefix in enumerate(sorted((p for p in groups if p), key=lambda p: -len(groups[p]))):
            wrapper = os.path.join(scratch, f"prefix{n}.hxx")
            with open(wrapper, "w") as f:
                f.write(f'#include "{prefix}"\n')
            cmd = [opt.compiler] + common_flags([u[1] for u in groups[prefix]]) + \
                ["-x", "c++-header", wrapper, "-o", wrapper + ".pch"]
            headers[prefix] = (wrapper + ".pch", pool.submit(run, os.path.relpath(prefix, build), cmd,
                                                                groups[prefix][0][2]))
        jobs = [pool.submit(run, name, cmd, cwd) for name, cmd, cwd, _ in groups.get(None, [])]
        for prefix, (pch, made) in headers.items():
            name, rc, err = made.result()
            if rc != 0 or DIAGNOSTIC.search(err):
                jobs.append(made)   # reported with the units; its group is not parsed
                continue
            jobs += [pool.submit(run, name, cmd[:-1] + ["-include-pch", pch, cmd[-1]], cwd)
                     for name, cmd, cwd, _ in groups[prefix]]
        for job in jobs:
            name, rc, err = job.result()
            if rc != 0 or DIAGNOSTIC.search(err):
                failed.append(err)
                print(f"== {name}", flush=True)
                sys.stdout.write(err)

    took = time.monotonic() - start
    if failed:
        print(f"clang check ({opt.compiler}): {len(failed)} of {len(units)} units fail:")
        for err in failed:
            print(f"   {first_diagnostic(err)}")
        return 1
    print(f"clang check ({opt.compiler}): {len(units)} units parse cleanly in {took:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
