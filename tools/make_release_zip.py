#!/usr/bin/env python3
"""Writes a release zip whose bytes depend on its files' contents alone, then
the SHA256SUMS beside it.

    make_release_zip.py [--source DIR] [--sums FILE] ZIP FILE...

Every entry is stored under its file's name, in the order given, deflated,
with the time of SOURCE_DATE_EPOCH (the environment's, else the time of the
source tree's last commit, read with git from DIR), Unix permissions 0755
for programs and 0644 for the rest, and no extra fields (no access, change
or owner records). Text files (.txt) are written as Windows reads them best:
UTF-8 with a byte-order mark and CR LF line ends, whatever the checkout's.
Names are UTF-8 and flagged so.

SHA256SUMS lists, in the format of sha256sum, every zip of the same version
in the zip's folder: "Tuvalen-1.0.0-x86.zip" is listed with its siblings
"Tuvalen-1.0.0-*.zip".
"""
import argparse
import hashlib
import os
import subprocess
import sys
import time
import zipfile

ZIP_EPOCH = 315532800  # 1980-01-01 00:00:00 UTC, the earliest time a zip entry can hold
UNIX = 3  # the "made by" system of the entries: their permissions are Unix ones


def source_date_epoch(source):
    value = os.environ.get("SOURCE_DATE_EPOCH")
    if value:
        return int(value)
    if source:
        try:
            out = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                                 capture_output=True, text=True, check=True).stdout.strip()
            if out:
                return int(out)
        except (OSError, subprocess.CalledProcessError, ValueError):
            pass
    print("make_release_zip: no SOURCE_DATE_EPOCH and no git commit; entries are dated 1980-01-01",
          file=sys.stderr)
    return ZIP_EPOCH


def entry_bytes(path):
    with open(path, "rb") as f:
        data = f.read()
    if path.lower().endswith(".txt"):
        text = data.decode("utf-8").lstrip("\ufeff")
        text = text.replace("\r\n", "\n").replace("\n", "\r\n")
        data = "\ufeff".encode("utf-8") + text.encode("utf-8")
    return data


def write_zip(out, files, epoch):
    stamp = time.gmtime(max(epoch, ZIP_EPOCH))[:6]
    partial = out + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for path in files:
            name = os.path.basename(path)
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = UNIX
            mode = 0o755 if name.lower().endswith(".exe") else 0o644
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, entry_bytes(path), compresslevel=9)
    os.replace(partial, out)


def write_sums(sums, zip_path):
    folder = os.path.dirname(os.path.abspath(zip_path))
    prefix = os.path.basename(zip_path).rsplit("-", 1)[0] + "-"
    names = sorted(n for n in os.listdir(folder) if n.startswith(prefix) and n.endswith(".zip"))
    lines = []
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            lines.append(f"{hashlib.sha256(f.read()).hexdigest()}  {name}\n")
    partial = sums + ".partial"
    with open(partial, "w", newline="\n") as f:
        f.writelines(lines)
    os.replace(partial, sums)
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", help="the source tree, whose last commit dates the entries")
    parser.add_argument("--sums", help="the SHA256SUMS file to write")
    parser.add_argument("zip")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()

    os.makedirs(os.path.dirname(os.path.abspath(args.zip)), exist_ok=True)
    epoch = source_date_epoch(args.source)
    write_zip(args.zip, args.files, epoch)
    print(f"{args.zip}: {', '.join(os.path.basename(f) for f in args.files)}, dated "
          f"{time.strftime('%Y-%m-%d %H:%M:%S UTC', time.gmtime(max(epoch, ZIP_EPOCH)))}")
    if args.sums:
        names = write_sums(args.sums, args.zip)
        print(f"{args.sums}: {', '.join(names)}")


if __name__ == "__main__":
    main()
