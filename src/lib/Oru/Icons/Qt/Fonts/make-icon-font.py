#!/usr/bin/python3
"""Builds the system's icon font: a placeholder glyph at every value of Icons::Type.

Usage: make-icon-font.py <Icons.h> <output .ttf>

The values are read from the enumerators "Name = value," of the header's enum Type;
0 (None) gets no glyph. Each glyph is a framed square with a bar inside it whose height
and place follow the code point's last four bits, so that neighbouring icons draw
differently down to the smallest size the interfaces use (12 px).
"""
import re
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

FAMILY = "oru-icons"
UNITS_PER_EM = 1000
ASCENT = 850
DESCENT = -150
ADVANCE = 1000


def ReadValues(header_path):
    with open(header_path, encoding="utf-8") as header:
        text = header.read()
    body = re.search(r"enum Type\s*\{(.*?)\};", text, re.S)
    if not body:
        sys.exit(f"{header_path}: no enum Type")
    values = {int(value, 0) for value in re.findall(r"\b[A-Za-z_]\w*\s*=\s*(0x[0-9a-fA-F]+|\d+)", body.group(1))}
    values.discard(0)
    if not values:
        sys.exit(f"{header_path}: enum Type has no values")
    return sorted(values)


def Rectangle(pen, left, bottom, right, top, clockwise=True):
    points = [(left, bottom), (left, top), (right, top), (right, bottom)]
    if not clockwise:
        points.reverse()
    pen.moveTo(points[0])
    for point in points[1:]:
        pen.lineTo(point)
    pen.closePath()


# The frame's hole and the bar inside it. The bar keeps 70 units (about a pixel at
# 12 px) from the hole on every side, so that it never runs into the frame.
HOLE_LEFT, HOLE_BOTTOM, HOLE_RIGHT, HOLE_TOP = 180, 80, 820, 720
BAR_WIDTH = 140
BAR_LEFTS = [250, 360, 470, 580]
BAR_BOTTOM = 160
BAR_TOPS = [280, 400, 520, 640]


def Glyph(value):
    pen = TTGlyphPen(None)
    # Outer contour clockwise, the hole counter-clockwise (TrueType's non-zero rule).
    Rectangle(pen, 100, 0, 900, 800)
    Rectangle(pen, HOLE_LEFT, HOLE_BOTTOM, HOLE_RIGHT, HOLE_TOP, clockwise=False)
    # Consecutive code points differ in their height; four in a row share a place.
    left = BAR_LEFTS[(value // 4) % 4]
    Rectangle(pen, left, BAR_BOTTOM, left + BAR_WIDTH, BAR_TOPS[value % 4])
    return pen.glyph()


def NotDef():
    pen = TTGlyphPen(None)
    Rectangle(pen, 100, 0, 500, 700)
    Rectangle(pen, 150, 50, 450, 650, clockwise=False)
    return pen.glyph()


def main():
    header_path, output_path = sys.argv[1:3]
    values = ReadValues(header_path)
    names = [".notdef"] + [f"icon{value:04x}" for value in values]
    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({value: f"icon{value:04x}" for value in values})
    glyphs = {".notdef": NotDef()}
    glyphs.update({f"icon{value:04x}": Glyph(value) for value in values})
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics({name: (ADVANCE if name != ".notdef" else 600, 100) for name in names})
    builder.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT)
    builder.setupNameTable({
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": f"{FAMILY} 1.0",
        "fullName": FAMILY,
        "psName": FAMILY,
        "version": "Version 1.0",
    })
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=DESCENT, usWinAscent=ASCENT, usWinDescent=-DESCENT)
    builder.setupPost()
    builder.updateHead(fontRevision=1.0)
    builder.save(output_path)


if __name__ == "__main__":
    main()
