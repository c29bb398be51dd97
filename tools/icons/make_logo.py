#!/usr/bin/env python3
"""Draws the program's logo, res/vantrel-logo.png (window, tray and sidebar).

    /usr/bin/python3 tools/icons/make_logo.py [--output PATH]

Needs Pillow (Debian: python3-pil) only when run by hand; the PNG is committed.
"""

import argparse
import os

from PIL import Image, ImageDraw

SIZE = 256
SCALE = 4  # drawn large, then scaled down for smooth edges
ACCENT = (255, 45, 85, 255)
DEEP = (217, 31, 69, 255)


def draw():
    big = SIZE * SCALE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    pen = ImageDraw.Draw(image)
    margin = 8 * SCALE
    pen.rounded_rectangle((margin, margin, big - margin, big - margin), radius=56 * SCALE, fill=DEEP)
    pen.rounded_rectangle((margin, margin, big - margin, big - margin - 10 * SCALE), radius=56 * SCALE, fill=ACCENT)
    # A "V" of two strokes meeting at the bottom.
    s = SCALE
    pen.polygon([(62 * s, 66 * s), (100 * s, 66 * s), (128 * s, 150 * s), (156 * s, 66 * s), (194 * s, 66 * s),
                 (146 * s, 196 * s), (110 * s, 196 * s)], fill=(255, 255, 255, 255))
    return image.resize((SIZE, SIZE), Image.LANCZOS)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", default=os.path.normpath(os.path.join(here, "..", "..", "res", "vantrel-logo.png")))
    args = parser.parse_args()
    draw().save(args.output, optimize=True)
    print(args.output)


if __name__ == "__main__":
    main()
