#!/usr/bin/env python3
"""unix_names.py FOLDER NAME... -- COMMAND...

Runs COMMAND with TUVALEN_ARCHIVE_COPY naming FOLDER in Wine's form
(Z:\\...), where the download tests copy the archives they downloaded. Then
looks at FOLDER from the Linux side: every NAME must be there as a UTF-8
file name, and every file name there must be valid UTF-8 whose characters
beyond ASCII are Chinese ones (no "?" and no mojibake of another code page).
FOLDER is removed at the start and at the end. The exit status is the
command's when it failed, else 1 when a name is wrong, else 0.
"""

import os
import shutil
import subprocess
import sys


def chinese_or_ascii(name):
    for ch in name:
        code = ord(ch)
        if code < 0x80:
            if ch == "?":
                return False
            continue
        # CJK ideographs, CJK punctuation, full-width forms.
        if not (0x4E00 <= code <= 0x9FFF or 0x3000 <= code <= 0x303F or 0xFF00 <= code <= 0xFFEF):
            return False
    return True


def main(argv):
    if "--" not in argv or argv.index("--") < 1:
        print(__doc__, file=sys.stderr)
        return 2
    cut = argv.index("--")
    folder, expected, command = argv[0], argv[1:cut], argv[cut + 1 :]
    shutil.rmtree(folder, ignore_errors=True)
    env = dict(os.environ, TUVALEN_ARCHIVE_COPY="Z:" + os.path.abspath(folder).replace("/", "\\"))
    status = subprocess.call(command, env=env)

    found = sorted(os.listdir(os.fsencode(folder))) if os.path.isdir(folder) else []
    wrong = False
    print(f"-- archive names as the Linux file system holds them ({folder}):")
    for raw in found:
        try:
            name = raw.decode("utf-8")
        except UnicodeDecodeError:
            print(f"   {raw!r}: not UTF-8")
            wrong = True
            continue
        ok = chinese_or_ascii(name)
        print(f"   {name}  ({raw.hex(' ')}){'' if ok else '  <- not the Chinese name'}")
        wrong = wrong or not ok
    for name in expected:
        if os.fsencode(name) not in found:
            print(f"   missing: {name}")
            wrong = True
    shutil.rmtree(folder, ignore_errors=True)
    if status != 0:
        return status
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
