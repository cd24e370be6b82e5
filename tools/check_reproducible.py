#!/usr/bin/env python3
"""Checks that the release is reproducible: builds it twice from the current
commit, in two fresh clones under different paths, one after the other and
under different time zones and umasks, and compares what came out (the zips,
SHA256SUMS, both programs and both skinning libraries). Says where any bytes
differ: the first differing offsets, the PE section or zip entry they fall
in. Also looks for the clones' paths inside the programs.

    tools/check_reproducible.py [--keep]       build twice and compare
    tools/check_reproducible.py --compare A B  compare two clones already built

Uncommitted changes are not in the builds: commit first. Exit status 0 when
everything is identical, 1 when something differs, 2 when a build failed.
Takes two full release builds of both machines (tools/package.sh).
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

# What a release build leaves, relative to its clone.
OUTPUTS = ["dist/SHA256SUMS"]
for _machine in ("x86", "x64"):
    OUTPUTS += [f"build/release-{_machine}/Tuvalen.exe", f"build/release-{_machine}/skin/lacquer/Lacquer.dll"]

# The two builds: a clone path, a time zone and a umask each.
BUILDS = [
    ("first/Tuvalen", "UTC", 0o022),
    ("second/a/longer/path/Tuvalen-clone", "Asia/Shanghai", 0o027),
]


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout.strip()


def build(root, commit, clone, zone, umask, log_path):
    os.makedirs(os.path.dirname(clone), exist_ok=True)
    run(["git", "clone", "--quiet", "--no-checkout", root, clone])
    run(["git", "-C", clone, "checkout", "--quiet", "--detach", commit])
    env = dict(os.environ, TZ=zone)
    env.pop("SOURCE_DATE_EPOCH", None)  # the commit's time, as a release build takes it
    started = time.strftime("%H:%M:%S")
    with open(log_path, "w") as log:
        result = subprocess.run([os.path.join(clone, "tools", "package.sh")], cwd=clone, env=env, stdout=log,
                                stderr=subprocess.STDOUT, preexec_fn=lambda: os.umask(umask))
    print(f"built in {clone} (TZ={zone}, umask {umask:03o}, started {started}): "
          f"{'ok' if result.returncode == 0 else 'FAILED, see ' + log_path}")
    return result.returncode == 0


def zip_outputs(clone):
    dist = os.path.join(clone, "dist")
    if not os.path.isdir(dist):
        return []
    return sorted("dist/" + n for n in os.listdir(dist) if n.endswith(".zip"))


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def pe_region(data, offset):
    """The PE section (or the headers) a file offset falls in."""
    try:
        header = int.from_bytes(data[0x3C:0x40], "little")
        sections = int.from_bytes(data[header + 6:header + 8], "little")
        optional = int.from_bytes(data[header + 20:header + 22], "little")
        table = header + 24 + optional
        for i in range(sections):
            entry = data[table + 40 * i:table + 40 * (i + 1)]
            name = entry[:8].rstrip(b"\0").decode("ascii", "replace")
            size = int.from_bytes(entry[16:20], "little")
            start = int.from_bytes(entry[20:24], "little")
            if start <= offset < start + size:
                return f"section {name} +0x{offset - start:x}"
        if offset < table + 40 * sections:
            return "PE headers" if offset >= header else "DOS header"
    except (IndexError, ValueError):
        pass
    return "outside the sections"


def describe_difference(name, a, b):
    """Lines that say where two versions of a file differ."""
    lines = [f"DIFFERS  {name}: {len(a)} vs {len(b)} bytes"]
    offsets = [i for i in range(min(len(a), len(b))) if a[i] != b[i]]
    if len(a) != len(b):
        lines.append(f"  sizes differ; {len(offsets)} differing bytes in the common part")
    else:
        lines.append(f"  {len(offsets)} differing bytes")
    is_pe = a[:2] == b"MZ"
    for offset in offsets[:8]:
        where = f" ({pe_region(a, offset)})" if is_pe else ""
        lines.append(f"  offset 0x{offset:08x}: {a[offset]:02x} vs {b[offset]:02x}{where}")
    if len(offsets) > 8:
        lines.append(f"  ... and {len(offsets) - 8} more, the last at 0x{offsets[-1]:08x}")
    return lines


def describe_zip_difference(path_a, path_b):
    lines = []
    with zipfile.ZipFile(path_a) as za, zipfile.ZipFile(path_b) as zb:
        ia, ib = za.infolist(), zb.infolist()
        if [i.filename for i in ia] != [i.filename for i in ib]:
            lines.append(f"  entries: {[i.filename for i in ia]} vs {[i.filename for i in ib]}")
        for x, y in zip(ia, ib):
            fields = ("date_time", "external_attr", "create_system", "flag_bits", "compress_type", "extra")
            changed = [f"{f} {getattr(x, f)!r} vs {getattr(y, f)!r}" for f in fields
                       if getattr(x, f) != getattr(y, f)]
            if changed:
                lines.append(f"  entry {x.filename}: " + "; ".join(changed))
            da, db = za.read(x), zb.read(y)
            if da != db:
                lines += ["  " + line for line in describe_difference(f"entry {x.filename}", da, db)]
    return lines


def build_paths_inside(data, paths):
    found = []
    for path in paths:
        for encoding in ("utf-8", "utf-16-le"):
            if path.encode(encoding) in data:
                found.append(f"{path} ({encoding})")
    return found


def compare(clone_a, clone_b):
    names = sorted(set(OUTPUTS + zip_outputs(clone_a) + zip_outputs(clone_b)))
    identical = True
    for name in names:
        pa, pb = os.path.join(clone_a, name), os.path.join(clone_b, name)
        if not (os.path.exists(pa) and os.path.exists(pb)):
            print(f"MISSING  {name}: in {'neither' if not os.path.exists(pa) and not os.path.exists(pb) else 'one'}"
                  " of the builds")
            identical = False
            continue
        with open(pa, "rb") as f:
            a = f.read()
        with open(pb, "rb") as f:
            b = f.read()
        if a == b:
            print(f"same     {name}  sha256 {sha256(a)}")
        else:
            identical = False
            lines = describe_difference(name, a, b)
            if name.endswith(".zip"):
                lines += describe_zip_difference(pa, pb)
            print("\n".join(lines))
        if name.endswith((".exe", ".dll")):
            inside = build_paths_inside(a, [clone_a, clone_b]) + build_paths_inside(b, [clone_a, clone_b])
            if inside:
                identical = False
                print(f"  build path inside {name}: {', '.join(sorted(set(inside)))}")
            else:
                print(f"         {name}: neither clone's path inside")
    for clone in (clone_a, clone_b):
        sums = os.path.join(clone, "dist", "SHA256SUMS")
        if os.path.exists(sums):
            print(f"== {sums}")
            with open(sums) as f:
                print(f.read(), end="")
    return identical


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--keep", action="store_true", help="keep the two clones even when they agree")
    parser.add_argument("--compare", nargs=2, metavar=("CLONE_A", "CLONE_B"),
                        help="compare two clones already built, without building")
    args = parser.parse_args()

    if args.compare:
        same = compare(*[os.path.abspath(p) for p in args.compare])
        print("reproducible: the two builds are identical" if same else "NOT reproducible")
        return 0 if same else 1

    root = run(["git", "-C", os.path.dirname(os.path.abspath(__file__)), "rev-parse", "--show-toplevel"])
    commit = run(["git", "-C", root, "rev-parse", "HEAD"])
    if run(["git", "-C", root, "status", "--porcelain", "--untracked-files=no"]):
        print("note: the work tree has uncommitted changes; the builds are of the last commit only")
    print(f"commit {commit}")
    base = tempfile.mkdtemp(prefix="tuvalen-repro-")
    clones = []
    for i, (where, zone, umask) in enumerate(BUILDS):
        if i:
            time.sleep(5)  # a later start, whatever the first build took
        clone = os.path.join(base, where)
        if not build(root, commit, clone, zone, umask, os.path.join(base, f"build-{i + 1}.log")):
            print(f"kept {base} for inspection")
            return 2
        clones.append(clone)
    same = compare(*clones)
    print("reproducible: the two builds are identical" if same else "NOT reproducible")
    if same and not args.keep:
        shutil.rmtree(base)
    else:
        print(f"kept {base}")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
