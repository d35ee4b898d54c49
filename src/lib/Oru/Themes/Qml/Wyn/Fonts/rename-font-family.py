#!/usr/bin/python3
"""Copies a TrueType font under another family name.

Usage: rename-font-family.py <input .ttf> <old family> <new family> <output .ttf>

Every name record (legacy and typographic family, full name, unique and PostScript
names) has the old family replaced by the new one, with and without its spaces;
the style records and all other tables stay as they are.
"""
import sys

from fontTools.ttLib import TTFont


def main():
    input_path, old_family, new_family, output_path = sys.argv[1:5]
    font = TTFont(input_path)
    replacements = [(old_family, new_family), (old_family.replace(" ", ""), new_family.replace(" ", ""))]
    renamed = False
    for record in font["name"].names:
        text = record.toUnicode()
        for old, new in replacements:
            text = text.replace(old, new)
        if text != record.toUnicode():
            record.string = text
            renamed = True
    if not renamed:
        sys.exit(f"{input_path}: no name record holds the family '{old_family}'")
    font.save(output_path)


if __name__ == "__main__":
    main()
