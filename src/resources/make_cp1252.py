#!/usr/bin/env python3
"""Writes a resource list again with its texts in code page 1252.

    make_cp1252.py LIST.h OUT.h

The language lists (strings_enu.h, strings_deu.h, ...) are UTF-8, so that
they read as the languages are written. Outside Windows the resource note
holds the texts in code page 1252, as LoadStringA hands them out on a
Windows system of these languages. This writes OUT.h, the same list with
every character beyond ASCII inside a string literal written as octal
escapes of its code page 1252 byte: any compiler then puts exactly those
bytes into the module, whatever its execution character set. Comments and
everything outside string literals are copied as they stand. A character
that code page 1252 lacks stops the build, with the file and line.
"""

import os
import sys


class ListError(Exception):
    pass


def cp1252_escape(char, path, line):
    try:
        encoded = char.encode("cp1252")
    except UnicodeEncodeError:
        raise ListError(f"{path}:{line}: {char!r} (U+{ord(char):04X}) has no form in code page 1252")
    # Three octal digits always: an escape never takes a digit after it.
    return "".join(f"\\{byte:03o}" for byte in encoded)


def convert(text, path):
    out = []
    line = 1
    i = 0
    state = "code"  # or "string", "char", "line comment", "block comment"
    while i < len(text):
        c = text[i]
        if c == "\n":
            line += 1
        if state == "code":
            if text.startswith("//", i):
                state = "line comment"
            elif text.startswith("/*", i):
                state = "block comment"
            elif c == '"':
                state = "string"
            elif c == "'":
                state = "char"
            elif ord(c) > 0x7F:
                raise ListError(f"{path}:{line}: {c!r} outside a string literal or comment")
            out.append(c)
        elif state in ("string", "char"):
            if c == "\\" and i + 1 < len(text):
                out.append(text[i : i + 2])
                i += 2
                continue
            if (state == "string" and c == '"') or (state == "char" and c == "'"):
                state = "code"
                out.append(c)
            elif ord(c) > 0x7F:
                out.append(cp1252_escape(c, path, line))
            else:
                out.append(c)
        elif state == "line comment":
            if c == "\n":
                state = "code"
            out.append(c)
        else:  # block comment
            if text.startswith("*/", i):
                state = "code"
                out.append("*/")
                i += 2
                continue
            out.append(c)
        i += 1
    if state in ("string", "char", "block comment"):
        raise ListError(f"{path}: ends inside a {state}")
    return "".join(out)


def main(argv):
    if len(argv) != 3:
        print("usage: make_cp1252.py LIST.h OUT.h", file=sys.stderr)
        return 2
    source, target = argv[1], argv[2]
    try:
        with open(source, encoding="utf-8") as f:
            text = f.read()
        converted = convert(text, source)
    except (OSError, UnicodeDecodeError, ListError) as failure:
        print(f"make_cp1252.py: {failure}", file=sys.stderr)
        return 1
    header = (f"// Written by the build from {os.path.basename(source)} (resources/make_cp1252.py):\n"
              "// the same list, its texts in code page 1252.\n")
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write(header + converted)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
