#!/usr/bin/env python3
"""Makes the module's icons from their pixel maps.

    make_icons.py --out DIR MAP.txt...

For each map NAME.txt it writes DIR/NAME.ico, a 16 by 16 icon with a
256-colour table, for the resource compiler; and DIR/icon_data.h, which
defines LUMIVER_ICON_BYTES_NAME as the bytes of each icon file, for the
resource note of the builds that have no resource compiler.

A map is a text of "colour CHAR RRGGBB" (or "colour CHAR transparent")
lines, then a line "pixels" and 16 rows of 16 characters, the top row
first. Lines starting with # and blank lines are ignored.
"""

import argparse
import os
import struct
import sys

SIZE = 16


class MapError(Exception):
    pass


def read_map(path):
    legend = {}
    rows = []
    in_pixels = False
    with open(path, encoding="ascii") as text:
        for number, line in enumerate(text, 1):
            line = line.rstrip("\n")
            if not in_pixels:
                words = line.split()
                if not words or words[0].startswith("#"):
                    continue
                if words == ["pixels"]:
                    in_pixels = True
                    continue
                if len(words) != 3 or words[0] != "colour" or len(words[1]) != 1:
                    raise MapError(f"{path}:{number}: expected 'colour CHAR RRGGBB|transparent'")
                char, value = words[1], words[2]
                if char in legend:
                    raise MapError(f"{path}:{number}: '{char}' has a colour already")
                if value == "transparent":
                    legend[char] = None
                else:
                    try:
                        if len(value) != 6:
                            raise ValueError
                        legend[char] = tuple(int(value[i:i + 2], 16) for i in (0, 2, 4))
                    except ValueError:
                        raise MapError(f"{path}:{number}: '{value}' is not RRGGBB") from None
            elif line.strip():
                if len(line) != SIZE:
                    raise MapError(f"{path}:{number}: a row has {SIZE} pixels, this one {len(line)}")
                for char in line:
                    if char not in legend:
                        raise MapError(f"{path}:{number}: '{char}' is not in the legend")
                rows.append(line)
    if len(rows) != SIZE:
        raise MapError(f"{path}: {SIZE} rows expected, {len(rows)} found")
    return legend, rows


def icon_file(legend, rows):
    # Index 0 is the transparent pixel: black in the colour table, so that
    # the screen shows through the mask unchanged. Every colour of the
    # legend gets an index of its own after it.
    palette = [(0, 0, 0)]
    index = {}
    for char, colour in legend.items():
        if colour is None:
            index[char] = 0
        else:
            index[char] = len(palette)
            palette.append(colour)
    palette += [(0, 0, 0)] * (256 - len(palette))

    # Bitmaps run from the bottom row up; each row of the 1-bit mask is
    # padded to 32 bits. A set mask bit is a transparent pixel.
    colour_bits = bytearray()
    mask_bits = bytearray()
    for row in reversed(rows):
        colour_bits += bytes(index[char] for char in row)
        mask = 0
        for char in row:
            mask = (mask << 1) | (1 if legend[char] is None else 0)
        mask_bits += struct.pack(">H", mask) + b"\0\0"

    # The image's header counts the colour and mask bitmaps as one of
    # double height.
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 8, 0,
                         len(colour_bits) + len(mask_bits), 0, 0, 0, 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    image = header + table + bytes(colour_bits) + bytes(mask_bits)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(image), 6 + 16)
    return directory + entry + image


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("maps", nargs="+")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    lines = ["// Made by src/resources/icons/make_icons.py from the pixel maps; do not edit.",
             "#pragma once", ""]
    for path in args.maps:
        name = os.path.splitext(os.path.basename(path))[0]
        if not name.replace("_", "").isalnum():
            raise MapError(f"{path}: a map's name is letters, digits and underscores")
        data = icon_file(*read_map(path))
        write(os.path.join(args.out, name + ".ico"), data)
        numbers = [f"0x{byte:02X}" for byte in data]
        lines.append(f"#define LUMIVER_ICON_BYTES_{name} \\")
        for start in range(0, len(numbers), 16):
            end = ", \\" if start + 16 < len(numbers) else ""
            lines.append("    " + ", ".join(numbers[start:start + 16]) + end)
        lines.append("")
    write(os.path.join(args.out, "icon_data.h"), "\n".join(lines).encode("ascii"))


if __name__ == "__main__":
    try:
        main()
    except MapError as error:
        sys.exit(f"make_icons: {error}")
