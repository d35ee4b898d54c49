#!/usr/bin/python3
"""Copies a TrueType font under another family name.

Usage: rename-font-family.py <input .ttf> <old family> <new family> <output .ttf>

The records that name the font (legacy and typographic family, full, unique and
PostScript names) have the old family replaced by the new one, with and without its
spaces; the style, copyright, trademark and licence records and all other tables stay
as they are.
"""
import sys

from fontTools.ttLib import TTFont

# Unique identifier, legacy family, full name, PostScript name, typographic family,
# compatible full name, WWS family.
NAMING_RECORDS = {1, 3, 4, 6, 16, 18, 21}


def main():
    input_path, old_family, new_family, output_path = sys.argv[1:5]
    font = TTFont(input_path)
    replacements = [(old_family, new_family), (old_family.replace(" ", ""), new_family.replace(" ", ""))]
    renamed = False
    for record in font["name"].names:
        if record.nameID not in NAMING_RECORDS:
            continue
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
