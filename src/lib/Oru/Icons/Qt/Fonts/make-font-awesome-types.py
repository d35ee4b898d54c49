#!/usr/bin/python3
"""Writes the X-macro header of FontAwesome::Type from Font Awesome's style sheet.

Usage: make-font-awesome-types.py <font-awesome.css> <output header>

Every ".fa-<name>:before" rule names an icon; aliases share one rule. The names whose
code point is at most LAST_CODE_POINT are written in the alphabetical order of the
published names, each as its hyphen-separated words capitalised and joined, with a
leading underscore when the name starts with a digit. "font-awesome" is left out: as
FontAwesome it would be the name of the enumeration's own class (its alias Fa remains).
"""
import re
import sys

LAST_CODE_POINT = 0xF2B4
# Names that cannot be enumerators of the class FontAwesome.
LEFT_OUT = {"font-awesome"}

RULE = re.compile(r"((?:\.fa-[a-z0-9-]+:before\s*,?\s*)+)\{\s*content:\s*\"\\([0-9a-fA-F]+)\";\s*\}")
NAME = re.compile(r"\.fa-([a-z0-9-]+):before")


def EnumeratorName(published):
    name = "".join(word[:1].upper() + word[1:] for word in published.split("-"))
    return "_" + name if name[0].isdigit() else name


def main():
    css_path, output_path = sys.argv[1:3]
    with open(css_path, encoding="utf-8") as css:
        text = css.read()
    icons = {}
    for selectors, code in RULE.findall(text):
        value = int(code, 16)
        if value > LAST_CODE_POINT:
            continue
        for published in NAME.findall(selectors):
            if published not in LEFT_OUT:
                icons[published] = value
    if not icons:
        sys.exit(f"{css_path}: no icon rules found")
    names = {}
    for published in sorted(icons):
        name = EnumeratorName(published)
        if name in names:
            sys.exit(f"{css_path}: '{published}' and '{names[name]}' both become {name}")
        names[name] = published
    lines = [
        "// Generated from Font Awesome's style sheet: the icon names and code points of FontAwesome::Type.",
        "#pragma once",
        "",
        "// ORU_FONT_AWESOME_TYPES(X) calls X(name, code point) once per icon name, in alphabetical order.",
        "#define ORU_FONT_AWESOME_TYPES(X) \\",
    ]
    lines += [f"    X({EnumeratorName(p)}, 0x{icons[p]:x}) \\" for p in sorted(icons)]
    lines += ["", ""]
    with open(output_path, "w", encoding="utf-8") as output:
        output.write("\n".join(lines))


if __name__ == "__main__":
    main()
