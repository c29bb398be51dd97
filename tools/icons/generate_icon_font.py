#!/usr/bin/python3
"""Builds the kit's icon font and its two JSON tables from the regular SVG icons.

Usage:
    npm pack @fluentui/svg-icons@1.1.328   (in a scratch folder outside the repository)
    tar xzf fluentui-svg-icons-1.1.328.tgz
    /usr/bin/python3 tools/icons/generate_icon_font.py <scratch>/package/icons res/icons

Needs fontTools (Debian: python3-fonttools). The outputs are committed, so a normal
build never runs this script.

Code points: catalogue names in ascending order take U+E000..U+F8FF, skipping the
legacy code points of the alias table, then continue at U+F0000. Every legacy code
point is mapped to the glyph of the icon it stands for, so a legacy glyph drawn
directly with the font shows its icon.
"""

import json
import os
import re
import sys
import xml.etree.ElementTree as ET

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.svgLib.path import parse_path

FAMILY = "Ombrekit Icons"
UNITS_PER_EM = 2048
SVG_NS = "{http://www.w3.org/2000/svg}"
NAME_FORM = re.compile(r"^(ic_fluent_.+)_([0-9]+)_regular$")
HERE = os.path.dirname(os.path.abspath(__file__))


def read_aliases():
    aliases = []
    with open(os.path.join(HERE, "legacy_aliases.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            code, icon, size = line.split()
            aliases.append((int(code, 16), f"ic_fluent_{icon}_{size}_regular"))
    return aliases


def filled_paths(root):
    """Path data that paints in the icon colour; clip definitions and white knock-outs are skipped."""
    out = []

    def walk(node, inherited_fill):
        tag = node.tag.replace(SVG_NS, "")
        if tag in ("defs", "clipPath", "mask"):
            return
        fill = node.get("fill", inherited_fill)
        if tag == "path" and fill.lower() not in ("#fff", "#ffffff", "white", "none"):
            out.append(node.get("d"))
        for child in node:
            walk(child, fill)

    walk(root, "currentColor")
    return out


def draw_glyph(svg_path, design_size):
    root = ET.parse(svg_path).getroot()
    view_box = [float(v) for v in root.get("viewBox", f"0 0 {design_size} {design_size}").split()]
    scale = UNITS_PER_EM / view_box[3]
    tt_pen = TTGlyphPen(None)
    # SVG's y axis points down; the font's up, with the baseline at the bottom of the icon.
    transform = (scale, 0, 0, -scale, -view_box[0] * scale, (view_box[1] + view_box[3]) * scale)
    pen = TransformPen(Cu2QuPen(tt_pen, max_err=1.0), transform)
    for d in filled_paths(root):
        parse_path(d, pen)
    return tt_pen.glyph()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    icon_dir, out_dir = sys.argv[1], sys.argv[2]
    aliases = read_aliases()
    legacy = {code for code, _ in aliases}

    files = {}
    for file_name in os.listdir(icon_dir):
        if file_name.endswith("_regular.svg"):
            name = "ic_fluent_" + file_name[: -len(".svg")]
            if NAME_FORM.match(name):
                files[name] = os.path.join(icon_dir, file_name)
    names = sorted(files)

    code_points = [c for c in range(0xE000, 0xF900) if c not in legacy]
    code_points += range(0xF0000, 0xF0000 + max(0, len(names) - len(code_points)))
    catalogue = dict(zip(names, code_points))

    missing = [name for _, name in aliases if name not in catalogue]
    if missing:
        sys.exit("alias targets missing from the icon set: " + ", ".join(missing))

    glyph_order = [".notdef"] + [n[len("ic_fluent_"):] for n in names]
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    for name in names:
        glyphs[name[len("ic_fluent_"):]] = draw_glyph(files[name], int(NAME_FORM.match(name).group(2)))

    cmap = {cp: name[len("ic_fluent_"):] for name, cp in catalogue.items()}
    for code, name in aliases:
        cmap[code] = name[len("ic_fluent_"):]

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.setupGlyphOrder(glyph_order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    metrics = {}
    for g in glyph_order:
        glyph = glyf[g]
        glyph.recalcBounds(glyf)
        metrics[g] = (UNITS_PER_EM, getattr(glyph, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    # The line box is exactly one em, so a vertically centred icon fills its square.
    fb.setupHorizontalHeader(ascent=UNITS_PER_EM, descent=0)
    fb.setupNameTable(
        {
            "familyName": FAMILY,
            "styleName": "Regular",
            "uniqueFontIdentifier": "OmbrekitIcons-Regular-1.1.328",
            "fullName": FAMILY,
            "psName": "OmbrekitIcons-Regular",
            "version": "Version 1.1.328",
            "copyright": "Icon outlines: Fluent UI System Icons, Copyright (c) 2020 Microsoft Corporation, MIT License",
            "licenseDescription": "MIT License",
        }
    )
    fb.setupOS2(
        sTypoAscender=UNITS_PER_EM,
        sTypoDescender=0,
        sTypoLineGap=0,
        usWinAscent=UNITS_PER_EM,
        usWinDescent=0,
        fsSelection=0x40 | 0x80,  # REGULAR | USE_TYPO_METRICS
        achVendID="OMBK",
        usWeightClass=400,
        version=4,
    )
    fb.setupPost(keepGlyphNames=False)
    fb.font["head"].flags |= 1 << 3  # integer pixel scaling keeps the em square aligned
    fb.save(os.path.join(out_dir, "OmbrekitIcons.ttf"))

    with open(os.path.join(out_dir, "OmbrekitIcons.json"), "w", encoding="utf-8") as f:
        json.dump(catalogue, f, indent=0, sort_keys=True)
        f.write("\n")
    with open(os.path.join(out_dir, "OmbrekitIconAliases.json"), "w", encoding="utf-8") as f:
        json.dump({f"{code:04X}": name for code, name in sorted(aliases)}, f, indent=0)
        f.write("\n")
    print(f"{len(names)} icons, {len(cmap)} mapped code points")


if __name__ == "__main__":
    main()
