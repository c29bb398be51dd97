#!/usr/bin/env python3
"""Regenerates the kit's text, heading and display faces in res/fonts/.

The faces are Inter 4.001 (SIL Open Font License 1.1) from the npm package
"inter-ui" 4.1.1, renamed to the kit's families. Without --source the script
fetches the package with `npm pack` into a temporary folder.

    python3 tools/fonts/make_kit_fonts.py [--source EXTRACTED_PACKAGE_DIR] [--output DIR]

Needs fontTools with Brotli (Debian: python3-fonttools, python3-brotli) and,
without --source, npm. The generated faces are committed, so building the
program needs neither this script nor its tools.
"""

import argparse
import os
import subprocess
import sys
import tarfile
import tempfile

from fontTools.ttLib import TTFont

PACKAGE = "inter-ui@4.1.1"

# (file in the package, kit family, style, output file). The heading face has
# the text Semibold outlines; the display face has Inter Display's own.
FACES = [
    ("web/Inter-Regular.woff2", "Ombrekit UI Text", "Regular", "OmbrekitUIText-Regular.ttf"),
    ("web/Inter-SemiBold.woff2", "Ombrekit UI Text", "Semibold", "OmbrekitUIText-Semibold.ttf"),
    ("web/Inter-SemiBold.woff2", "Ombrekit UI Heading", "Semibold", "OmbrekitUIHeading-Semibold.ttf"),
    ("display/InterDisplay-SemiBold.woff2", "Ombrekit UI Display", "Semibold", "OmbrekitUIDisplay-Semibold.ttf"),
]

# Names that identify the face; every other record (copyright, version,
# trademark, designer, licence) stays as the source has it.
IDENTITY_NAME_IDS = (1, 2, 3, 4, 6, 16, 17, 18, 21, 22)

LICENCE_HEADER = """The faces in this folder (OmbrekitUIText-Regular.ttf, OmbrekitUIText-Semibold.ttf,
OmbrekitUIHeading-Semibold.ttf, OmbrekitUIDisplay-Semibold.ttf) are Modified
Versions of Inter 4.001, renamed to the Ombrekit families by
tools/fonts/make_kit_fonts.py. They remain under the SIL Open Font License,
Version 1.1, reproduced below with the original copyright notice.

"""


def fetch_package(workdir, package=PACKAGE):
    subprocess.run(["npm", "pack", package, "--silent"], cwd=workdir, check=True, stdout=subprocess.DEVNULL)
    archive = next(name for name in os.listdir(workdir) if name.endswith(".tgz"))
    with tarfile.open(os.path.join(workdir, archive)) as tar:
        members = [m for m in tar.getmembers() if m.isfile() and ".." not in m.name and not m.name.startswith("/")]
        tar.extractall(workdir, members=members)
    return os.path.join(workdir, "package")


def rename(font, family, style):
    name = font["name"]
    version = name.getDebugName(5) or ""
    postscript = family.replace(" ", "") + "-" + style
    for name_id in IDENTITY_NAME_IDS:
        name.removeNames(nameID=name_id)
    records = {
        1: family,
        2: style,
        3: postscript + ";" + version,
        4: family + " " + style,
        6: postscript,
        16: family,
        17: style,
    }
    for name_id, value in records.items():
        name.setName(value, name_id, 3, 1, 0x409)
        name.setName(value, name_id, 1, 0, 0)
    name.setName("Inter renamed to the Ombrekit families; SIL Open Font License 1.1.", 10, 3, 1, 0x409)


def generate(source, output):
    os.makedirs(output, exist_ok=True)
    for path, family, style, target_name in FACES:
        font = TTFont(os.path.join(source, path))
        font.flavor = None  # plain sfnt out of the web container
        rename(font, family, style)
        target = os.path.join(output, target_name)
        font.save(target)
        print(f"{target}: {family} {style}, {os.path.getsize(target)} bytes")
    write_licence(os.path.join(source, "LICENSE.txt"), os.path.join(output, "OFL.txt"), LICENCE_HEADER)


def write_licence(source_file, target_file, header):
    with open(source_file, encoding="utf-8") as licence:
        text = licence.read()
    with open(target_file, "w", encoding="utf-8") as out:
        out.write(header + text)


def run(description, package, generate_faces, package_label, default_output):
    """Command line shared by the font scripts: --source or a fetched package, --output."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--source", help=f"an extracted {package_label} package folder")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--output", default=os.path.normpath(os.path.join(here, "..", "..", *default_output)))
    args = parser.parse_args()

    if args.source:
        generate_faces(args.source, args.output)
    else:
        with tempfile.TemporaryDirectory() as workdir:
            generate_faces(fetch_package(workdir, package), args.output)
    return 0


def main():
    return run(__doc__.splitlines()[0], PACKAGE, generate, "inter-ui", ("res", "fonts"))


if __name__ == "__main__":
    sys.exit(main())
