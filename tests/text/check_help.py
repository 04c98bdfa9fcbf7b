#!/usr/bin/env python3
"""Checks the help pages in both languages.

Usage: check_help.py HELP_DIR

Every Chinese page (HELP_DIR/*.htm) has its English page of the same name in HELP_DIR/en/ and the
other way round; both link to the same pages and anchors, every page linked exists, the English
page has no Chinese in it, and each says which language it is in.
"""
import os
import re
import sys

CJK = re.compile(r"[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]")
HREF = re.compile(r'href="([^"]+)"')


def pages(folder):
    return sorted(f for f in os.listdir(folder) if f.endswith(".htm"))


def links(text):
    return sorted(h for h in HREF.findall(text) if not h.endswith(".css") and "://" not in h)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    chinese_dir = sys.argv[1]
    english_dir = os.path.join(chinese_dir, "en")
    faults = []
    chinese, english = pages(chinese_dir), pages(english_dir)
    for name in sorted(set(chinese) ^ set(english)):
        faults.append(f"{name}: only in {'Chinese' if name in chinese else 'English'}")
    for name in sorted(set(chinese) & set(english)):
        zh = open(os.path.join(chinese_dir, name), encoding="utf-8").read()
        en = open(os.path.join(english_dir, name), encoding="utf-8").read()
        if links(zh) != links(en):
            faults.append(f"{name}: links differ: {links(zh)} / {links(en)}")
        for link in links(en):
            if not os.path.exists(os.path.join(english_dir, link.split("#")[0])):
                faults.append(f"en/{name}: links to a missing page {link}")
        if CJK.search(en):
            faults.append(f"en/{name}: Chinese left: {CJK.search(en).group(0)!r}")
        if 'lang="zh-CN"' not in zh or 'lang="en"' not in en:
            faults.append(f"{name}: the pages do not say their language (lang=)")
        if 'href="help.css"' not in zh or 'href="../help.css"' not in en:
            faults.append(f"{name}: the pages do not link the stylesheet")
    for fault in faults:
        print(fault)
    print(f"{len(chinese)} Chinese and {len(english)} English pages, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
