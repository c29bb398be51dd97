#!/usr/bin/env python3
"""Regenerates the kit's text, heading and display faces in res/fonts/.

The faces are Inter (SIL Open Font License 1.1) renamed to the kit's families,
with the cubic outlines converted to TrueType quadratics. Source faces come
from Debian's fonts-inter package by default.

    python3 tools/fonts/make_kit_fonts.py [--source DIR] [--output DIR]

Needs fontTools (Debian: python3-fonttools). The generated faces are committed,
so building the program needs neither this script nor its tools.
"""

import argparse
import os
import sys

from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

# (source file, kit family, style, output file)
FACES = [
    ("Inter-Regular.otf", "Ombrekit UI Text", "Regular", "OmbrekitUIText-Regular.ttf"),
    ("Inter-SemiBold.otf", "Ombrekit UI Text", "Semibold", "OmbrekitUIText-Semibold.ttf"),
    ("Inter-SemiBold.otf", "Ombrekit UI Heading", "Semibold", "OmbrekitUIHeading-Semibold.ttf"),
    ("InterDisplay-SemiBold.otf", "Ombrekit UI Display", "Semibold", "OmbrekitUIDisplay-Semibold.ttf"),
]

# Names that identify the face; every other record (copyright, version,
# licence, designer) is kept as the source has it.
IDENTITY_NAME_IDS = (1, 2, 3, 4, 6, 16, 17, 18, 21, 22)


def to_quadratic(font, max_err=1.0):
    """Replaces the CFF outlines with TrueType glyf outlines."""
    glyph_order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyphs = {}
    for name in glyph_order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, max_err, reverse_direction=True))
        glyphs[name] = pen.glyph()

    font["loca"] = newTable("loca")
    glyf = font["glyf"] = newTable("glyf")
    glyf.glyphOrder = glyph_order
    glyf.glyphs = glyphs
    del font["CFF "]
    if "VORG" in font:
        del font["VORG"]
    glyf.compile(font)

    hmtx = font["hmtx"]
    for name, glyph in glyf.glyphs.items():
        if hasattr(glyph, "xMin"):
            hmtx[name] = (hmtx[name][0], glyph.xMin)

    maxp = font["maxp"] = newTable("maxp")
    maxp.tableVersion = 0x00010000
    maxp.maxZones = 1
    maxp.maxTwilightPoints = 0
    maxp.maxStorage = 0
    maxp.maxFunctionDefs = 0
    maxp.maxInstructionDefs = 0
    maxp.maxStackElements = 0
    maxp.maxSizeOfInstructions = 0
    maxp.maxComponentElements = max(len(getattr(g, "components", [])) for g in glyphs.values())
    maxp.compile(font)

    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = glyph_order
    font["head"].glyphDataFormat = 0
    font.sfntVersion = "\000\001\000\000"


def rename(font, family, style):
    name = font["name"]
    version = name.getDebugName(5) or ""
    postscript = family.replace(" ", "") + "-" + style
    full = family + " " + style
    for name_id in IDENTITY_NAME_IDS:
        name.removeNames(nameID=name_id)
    records = {
        1: family,
        2: style,
        3: postscript + ";" + version,
        4: full,
        6: postscript,
        16: family,
        17: style,
    }
    for name_id, value in records.items():
        name.setName(value, name_id, 3, 1, 0x409)
        name.setName(value, name_id, 1, 0, 0)
    name.setName(
        "Derived from Inter by renaming the faces to the Ombrekit families; SIL Open Font License 1.1.",
        10, 3, 1, 0x409)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default="/usr/share/fonts/opentype/inter")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--output", default=os.path.normpath(os.path.join(here, "..", "..", "res", "fonts")))
    args = parser.parse_args()

    os.makedirs(args.output, exist_ok=True)
    for source, family, style, output in FACES:
        font = TTFont(os.path.join(args.source, source))
        if font.sfntVersion == "OTTO":
            to_quadratic(font)
        rename(font, family, style)
        target = os.path.join(args.output, output)
        font.save(target)
        print(f"{target}: {family} {style}, {os.path.getsize(target)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
