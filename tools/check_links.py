#!/usr/bin/env python3
"""Checks the relative links and images of the documents: every Markdown file
of the source tree (README.md, docs/, bench/*/RESULTS.md, ...), outside the
build trees and dist/.

    check_links.py [ROOT]

A link's file must exist (relative to the document that links to it), and a
link to a heading ("file.md#heading", or "#heading" within the document) must
name one of that document's headings as the link to it is spelled (lower
case, punctuation dropped, blanks as hyphens). Web addresses are not
followed, and links inside code are no links. Prints each broken link with
its document and line; exit status 0 when there is none.
"""
import functools
import os
import re
import sys
from urllib.parse import unquote

FENCE = re.compile(r"^\s*(```|~~~)")
CODE_SPAN = re.compile(r"`[^`]*`")
INLINE_LINK = re.compile(r"!?\[[^\]]*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE_LINK = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s|$)")
HEADING = re.compile(r"^\s{0,3}#{1,6}\s+(.*?)\s*#*\s*$")
EXTERNAL = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")  # https:, mailto:, ...


def skipped(folder):
    return folder.startswith((".", "build")) or folder == "dist"


def documents(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if not skipped(d))
        for name in sorted(files):
            if name.lower().endswith(".md"):
                yield os.path.join(folder, name)


def prose_lines(path):
    """The document's lines outside fenced code: number, line."""
    in_fence = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if FENCE.match(line):
                in_fence = not in_fence
            elif not in_fence:
                yield number, line


def anchor(heading):
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link's text only
    text = re.sub(r"[`*]", "", text).strip().lower()
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


@functools.lru_cache(maxsize=None)
def anchors(path):
    """The names the document's headings are linked by; a repeated one gets -1, -2, ..."""
    names, counts = set(), {}
    for _, line in prose_lines(path):
        m = HEADING.match(line)
        if m:
            base = anchor(m.group(1))
            names.add(f"{base}-{counts[base]}" if base in counts else base)
            counts[base] = counts.get(base, 0) + 1
    return frozenset(names)


def targets(path):
    for number, line in prose_lines(path):
        line = CODE_SPAN.sub("", line)
        for m in INLINE_LINK.finditer(line):
            yield number, m.group(1)
        m = REFERENCE_LINK.match(line)
        if m:
            yield number, m.group(1)


def broken_links(root, docs):
    for doc in docs:
        for number, target in targets(doc):
            if EXTERNAL.match(target):
                continue
            file_part, _, fragment = target.partition("#")
            linked = doc
            if file_part:
                linked = os.path.normpath(os.path.join(os.path.dirname(doc), unquote(file_part)))
            where = f"{os.path.relpath(doc, root)}:{number}: {target}"
            if not os.path.exists(linked):
                yield f"{where}: no such file"
            elif fragment and linked.endswith(".md") and unquote(fragment).lower() not in anchors(linked):
                yield f"{where}: no such heading in {os.path.relpath(linked, root)}"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.dirname(here)
    docs = list(documents(root))
    broken = list(broken_links(root, docs))
    for line in broken:
        print(line)
    links = sum(1 for doc in docs for _ in targets(doc))
    print(f"check_links: {links} links in {len(docs)} documents, {len(broken)} broken")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
