#!/usr/bin/env python3
"""Checks the translations of the interface against the code.

Usage: check_translations.py LUPDATE SOURCE_DIR TS_FILE...
       check_translations.py --self-test

For each .ts file, lupdate is run on a copy over the source folder (as scripts/translations runs
it). Then every marked text must have a finished translation, no text may be listed that the code
no longer has, no Chinese text may stand in the code unmarked (a line may say why it is not
translated with a comment "// untranslated: why"), and each translation must keep what the program fills in or acts on: the %1..%9
placeholders, a keyboard accelerator (&X) where the text has one, the shortcut after a tab, the
white space at either end. A translation into a language other than Chinese has no Chinese left.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

CJK = re.compile(r"[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]")
PLACEHOLDER = re.compile(r"%(\d)")
ACCELERATOR = re.compile(r"&(?!&)[^&\s]")


def messages(ts_path):
    """{(context, source, comment): translation or None when unfinished}"""
    result = {}
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            finished = translation is not None and translation.get("type") is None and translation.text
            key = (name, message.findtext("source") or "", message.findtext("comment") or "")
            result[key] = translation.text if finished else None
    return result


LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def unescape(text):
    """The C escapes a text of ours may hold."""
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), text)


def code_of(line):
    """The line without its trailing // comment (one outside a string)."""
    in_string = False
    i = 0
    while i < len(line):
        c = line[i]
        if in_string and c == "\\":
            i += 2
            continue
        if c == '"':
            in_string = not in_string
        elif not in_string and line.startswith("//", i):
            return line[:i]
        i += 1
    return line


def unmarked_chinese(source_dir, marked_sources):
    """Chinese string literals in the code that are part of no marked text."""
    everything = "\0".join(marked_sources)
    found = []
    for folder, _, files in os.walk(source_dir):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    if line.lstrip().startswith("//") or "// untranslated:" in line:
                        continue
                    for match in LITERAL.finditer(code_of(line)):
                        text = match.group(1)
                        if CJK.search(text) and unescape(text) not in everything:
                            found.append(f"{os.path.relpath(path, source_dir)}:{number}: {text}")
    return found


def rule_faults(source, translation, chinese_target):
    faults = []
    if sorted(PLACEHOLDER.findall(source)) != sorted(PLACEHOLDER.findall(translation)):
        faults.append("placeholders differ")
    if bool(ACCELERATOR.search(source)) != bool(ACCELERATOR.search(translation)):
        faults.append("accelerator (&) in one text only")
    if ("\t" in source) != ("\t" in translation) or source.partition("\t")[2] != translation.partition("\t")[2]:
        faults.append("shortcut after the tab differs")
    lead = lambda s: s[: len(s) - len(s.lstrip())]
    trail = lambda s: s[len(s.rstrip()):]
    if lead(source) != lead(translation) or trail(source) != trail(translation):
        faults.append("white space at the ends differs")
    if not chinese_target and CJK.search(translation):
        faults.append("Chinese left in the translation")
    return faults


def check(lupdate, source_dir, ts_path):
    language = ET.parse(ts_path).getroot().get("language") or ""
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        updated_path = os.path.join(tmp, os.path.basename(ts_path))
        shutil.copyfile(ts_path, updated_path)
        subprocess.run([lupdate, "-silent", "-locations", "none", "-no-obsolete", "-extensions", "cpp,h",
                        "-source-language", "zh_CN", "-target-language", language,
                        source_dir, "-ts", updated_path], check=True)
        committed = messages(ts_path)
        updated = messages(updated_path)
    for place in unmarked_chinese(source_dir, [key[1] for key in updated]):
        faults.append(f"{place}: Chinese text not marked for translation (docs/translation.md)")
    for key in sorted(set(committed) - set(updated)):
        faults.append(f"{key[1]!r}: no longer in the code (run scripts/translations)")
    for key, translation in sorted(updated.items()):
        if translation is None:
            faults.append(f"{key[1]!r}: not translated (run scripts/translations, then translate it)")
            continue
        for fault in rule_faults(key[1], translation, language.startswith("zh")):
            faults.append(f"{key[1]!r} -> {translation!r}: {fault}")
    for fault in faults:
        print(f"{ts_path}: {fault}")
    print(f"{ts_path}: {len(updated)} texts, {len(faults)} faults")
    return not faults


# The rules against translations a careless hand writes; each must be caught, the good ones pass.
SELF_TEST = [
    ("请输入一个在 %1 和 %2 之间的整数。", "Please enter an integer between %1 and %2.", None),
    ("请输入一个在 %1 和 %2 之间的整数。", "Please enter an integer.", "placeholders differ"),
    ("将改动保存到 %1？", "Save changes to %2?", "placeholders differ"),
    ("文件(&F)", "&File", None),
    ("文件(&F)", "File", "accelerator (&) in one text only"),
    ("抓图", "&Capture", "accelerator (&) in one text only"),
    ("Tom && Jerry", "Tom && Jerry", None),
    ("新建(&N)\tCtrl+N", "&New\tCtrl+N", None),
    ("新建(&N)\tCtrl+N", "&New", "shortcut after the tab differs"),
    ("新建(&N)\tCtrl+N", "&New\tCtrl+M", "shortcut after the tab differs"),
    ("\n\n可使用的快捷键：", "\n\nHotkeys you can use:", None),
    ("\n\n可使用的快捷键：", "Hotkeys you can use:", "white space at the ends differs"),
    ("确定", "OK 确定", "Chinese left in the translation"),
    ("确定", "OK（", "Chinese left in the translation"),
]


def self_test():
    failures = 0
    for source, translation, expected in SELF_TEST:
        faults = rule_faults(source, translation, False)
        if (expected is None and faults) or (expected is not None and expected not in faults):
            print(f"rule check wrong for {source!r} -> {translation!r}: {faults}, expected {expected}")
            failures += 1
    for line, code in [('g("a"); // "中"', 'g("a"); '), ('g("//中"); // x', 'g("//中"); '), ('g("\\"//"); //', 'g("\\"//"); ')]:
        if code_of(line) != code:
            print(f"comment cut wrong for {line!r}: {code_of(line)!r}")
            failures += 1
    print(f"{len(SELF_TEST)} rule cases, {failures} wrong")
    return failures == 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    lupdate, source_dir = sys.argv[1], sys.argv[2]
    results = [check(lupdate, source_dir, ts) for ts in sys.argv[3:]]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
