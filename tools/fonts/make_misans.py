#!/usr/bin/env python3
"""Regenerates the application's MiSans faces in tovask/fonts/.

The npm package "misans" (Apache-2.0) ships each weight of MiSans as web-font
slices, one woff2 file per Unicode range. This script merges the slices of the
Regular and the Semibold weight into one OpenType face each, family "MiSans",
and copies the licence beside them. Without --source it fetches the package
with `npm pack` into a temporary folder.

    /usr/bin/python3 tools/fonts/make_misans.py [--source EXTRACTED_PACKAGE_DIR] [--output DIR]

Needs fontTools with Brotli (Debian: python3-fonttools, python3-brotli) and,
without --source, npm. Only this script needs them, and only when it is run by
hand: the generated faces are committed, so the build does not.
"""

import glob
import os
import sys

from fontTools.ttLib import TTFont

from make_kit_fonts import run, write_licence

PACKAGE = "misans@4.1.0"

# (slice prefix in lib/Normal, style, output file, weight class). The faces
# carry the standard classes of their styles, so no font database has to round
# a weight to tell them apart (Qt for Windows keeps what GDI reports, and Wine's
# GDI reports a face that is not linked as bold as 400).
FACES = [
    ("MiSans-Regular", "Regular", "MiSans-Regular.otf", 400),
    ("MiSans-Semibold", "Semibold", "MiSans-Semibold.otf", 600),
]
FAMILY = "MiSans"

# The Latin slice is the base: its layout tables (kerning, ligatures) refer
# only to its own glyphs, which keep their names in the merged face.
BASE_SLICE = "latin"

IDENTITY_NAME_IDS = (1, 2, 3, 4, 6, 16, 17, 18, 21, 22)

LICENCE_HEADER = """The faces in this folder (MiSans-Regular.otf, MiSans-Semibold.otf) are
MiSans by Xiaomi, taken from the npm package "misans" 4.1.0 (web-font slices)
and merged into one face per weight by tools/fonts/make_misans.py. They are
distributed under the Apache License, Version 2.0, reproduced below as the
package ships it.

"""


def slice_paths(folder, prefix):
    paths = sorted(glob.glob(os.path.join(folder, prefix + ".*.woff2")))
    base = os.path.join(folder, f"{prefix}.{BASE_SLICE}.woff2")
    if base not in paths:
        raise SystemExit(f"{base} is missing")
    paths.remove(base)
    return base, paths


def unicode_tables(font):
    return [t for t in font["cmap"].tables if t.isUnicode()]


def merge_slices(base_path, other_paths):
    font = TTFont(base_path, recalcTimestamp=False)  # same input, same bytes
    font.flavor = None
    glyf = font["glyf"]
    order = list(font.getGlyphOrder())
    known = set(order)
    has_vertical = "vmtx" in font
    cmap = {}
    for table in unicode_tables(font):
        cmap.update(table.cmap)
    for path in other_paths:
        part = TTFont(path)
        part_glyf = part["glyf"]
        for name in part.getGlyphOrder():
            if name in known:
                continue  # the same glyph of the same design, already taken
            glyph = part_glyf[name]  # expanded on access
            glyf.glyphs[name] = glyph
            font["hmtx"].metrics[name] = part["hmtx"].metrics[name]
            if has_vertical and "vmtx" in part:
                font["vmtx"].metrics[name] = part["vmtx"].metrics[name]
            order.append(name)
            known.add(name)
        for table in unicode_tables(part):
            for code, name in table.cmap.items():
                cmap.setdefault(code, name)
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    font["maxp"].numGlyphs = len(order)
    for table in unicode_tables(font):
        table.cmap = {c: n for c, n in cmap.items() if table.format != 4 or c <= 0xFFFF}
    if not any(t.format == 12 for t in font["cmap"].tables) and any(c > 0xFFFF for c in cmap):
        raise SystemExit("characters beyond the BMP need a format 12 cmap")
    # Glyph names of tens of thousands of glyphs only make the file larger.
    font["post"].formatType = 3.0
    return font


# fsSelection and macStyle bits.
FS_BOLD = 1 << 5
FS_REGULAR = 1 << 6
MAC_BOLD = 1 << 0


def rename(font, style, weight_class):
    name = font["name"]
    version = name.getDebugName(5) or ""
    postscript = FAMILY + "-" + style
    for name_id in IDENTITY_NAME_IDS:
        name.removeNames(nameID=name_id)
    # GDI knows four styles per family: the Semibold is the family's bold there,
    # so a bold request gets the Semibold face and never an emboldened Regular.
    bold = style != "Regular"
    os2 = font["OS/2"]
    os2.usWeightClass = weight_class
    os2.fsSelection = (os2.fsSelection & ~(FS_BOLD | FS_REGULAR)) | (FS_BOLD if bold else FS_REGULAR)
    font["head"].macStyle = (font["head"].macStyle & ~MAC_BOLD) | (MAC_BOLD if bold else 0)
    records = {
        1: FAMILY,
        2: "Bold" if bold else "Regular",
        3: postscript + ";" + version,
        4: f"{FAMILY} {style}",
        6: postscript,
        16: FAMILY,
        17: style,
    }
    for name_id, value in records.items():
        name.setName(value, name_id, 3, 1, 0x409)


def generate(source, output):
    folder = os.path.join(source, "lib", "Normal")
    os.makedirs(output, exist_ok=True)
    for prefix, style, target_name, weight_class in FACES:
        base, others = slice_paths(folder, prefix)
        font = merge_slices(base, others)
        rename(font, style, weight_class)
        target = os.path.join(output, target_name)
        font.save(target)
        print(f"{target}: {FAMILY} {style} ({weight_class}), {len(font.getGlyphOrder())} glyphs, {os.path.getsize(target)} bytes")
    write_licence(os.path.join(source, "LICENSE"), os.path.join(output, "LICENSE-MiSans.txt"), LICENCE_HEADER)


def main():
    return run(__doc__.splitlines()[0], PACKAGE, generate, "misans", ("tovask", "fonts"))


if __name__ == "__main__":
    sys.exit(main())
