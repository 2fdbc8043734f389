"""Fails the build when an embedded typeface would not load or would draw boxes.

FreeType does not fail gracefully on a damaged file, so every table is parsed here first; the
Japanese faces must map every character of the charset, the Latin faces printable ASCII.

usage: check_fonts.py CHARSET --japanese FILE... --latin FILE...
"""
import sys

from fontTools.ttLib import TTFont

REQUIRED_TABLES = ("cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post")
ASCII = "".join(chr(c) for c in range(0x20, 0x7F))


def problems(path, characters):
    font = TTFont(path, lazy=False)
    for tag in font.keys():
        font[tag]  # parses the table
    for tag in REQUIRED_TABLES:
        if tag not in font:
            yield f"{path}: no {tag} table"
    if "head" in font and font["head"].unitsPerEm != 1000:
        yield f"{path}: {font['head'].unitsPerEm} units per em"
    mapped = font.getBestCmap() or {}
    missing = [c for c in characters if ord(c) not in mapped]
    if missing:
        yield f"{path}: {len(missing)} characters unmapped: {''.join(missing[:40])}"


def parse_arguments(arguments):
    groups = {"--japanese": [], "--latin": []}
    current = None
    for argument in arguments:
        if argument in groups:
            current = groups[argument]
        else:
            current.append(argument)
    return groups["--japanese"], groups["--latin"]


def main(charset_path, arguments):
    with open(charset_path, encoding="utf-8") as charset:
        japanese_characters = charset.read().rstrip("\n")
    japanese, latin = parse_arguments(arguments)
    found = [p for path in japanese for p in problems(path, japanese_characters)]
    found += [p for path in latin for p in problems(path, ASCII)]
    for problem in found:
        print(problem, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
