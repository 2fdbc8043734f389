"""Writes the characters the Japanese typeface must map, as one UTF-8 line.

The set is every non-ASCII character in the string literals of the program's sources (so each
text the program draws is covered by construction; comments do not count), plus what a user may type into a value box: ASCII, kana, the full-width
forms, the common signs and the JIS X 0208 level-1 kanji.

usage: make_charset.py OUTPUT SOURCE...
"""
import os
import re
import sys

RANGES = (
    (0x0020, 0x007E),  # printable ASCII
    (0x00A0, 0x00FF),  # Latin-1 signs and letters
    (0x2010, 0x2016),  # dashes
    (0x2018, 0x201A),  # single quotes
    (0x201C, 0x201E),  # double quotes
    (0x2020, 0x2022),  # daggers, bullet
    (0x2025, 0x2027),  # leaders, ellipsis
    (0x2030, 0x2030),  # per mille
    (0x2190, 0x2193),  # arrows
    (0x2212, 0x2212),  # minus sign
    (0x221E, 0x221E),  # infinity
    (0x2264, 0x2265),  # less and greater or equal
    (0x2500, 0x2503),  # box-drawing lines
    (0x3000, 0x3003),  # ideographic space, comma, full stop, ditto
    (0x3008, 0x3011),  # CJK brackets
    (0x301C, 0x301C),  # wave dash
    (0x3041, 0x3096),  # hiragana
    (0x309B, 0x309E),  # kana voicing marks and iteration
    (0x30A1, 0x30FA),  # katakana
    (0x30FB, 0x30FE),  # middle dot, long vowel mark, iteration
    (0xFF01, 0xFF5E),  # full-width forms
    (0xFF61, 0xFF9F),  # half-width katakana
)

# JIS X 0208 rows 16 to 47 hold the level-1 kanji; EUC-JP puts row r, cell c at (0xA0 + r, 0xA0 + c).
LEVEL1_ROWS = range(16, 48)
CELLS = range(1, 95)


def level1_kanji():
    for row in LEVEL1_ROWS:
        for cell in CELLS:
            try:
                yield bytes((0xA0 + row, 0xA0 + cell)).decode("euc_jp")
            except UnicodeDecodeError:
                continue  # the unassigned tail of row 47


# Character literals are matched too, only so that a quote inside one opens no string.
LITERAL = re.compile(r"'(?:[^'\\\n]|\\.)+'" r'|"((?:[^"\\\n]|\\.)*)"')
BYTE_ESCAPE = re.compile(rb"\\x([0-9a-fA-F]{2})")
CODE_POINT_ESCAPE = re.compile(r"\\[uU]([0-9a-fA-F]{4,8})")


def literal_text(body):
    """The text of a literal's body, with byte escapes taken as UTF-8 and \\u escapes resolved."""
    body = CODE_POINT_ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), body)
    raw = BYTE_ESCAPE.sub(lambda m: bytes((int(m.group(1), 16),)), body.encode("utf-8"))
    return raw.decode("utf-8", errors="ignore")


def program_characters(paths):
    for path in paths:
        with open(path, encoding="utf-8") as source:
            for literal in LITERAL.finditer(source.read()):
                if literal.group(1) is not None:
                    yield from (c for c in literal_text(literal.group(1)) if ord(c) > 0x7E)


def main(output, sources):
    characters = {chr(c) for low, high in RANGES for c in range(low, high + 1)}
    characters.update(level1_kanji())
    characters.update(program_characters(sources))
    characters.discard("\ufeff")
    text = "".join(sorted(characters)) + "\n"
    # An unchanged file keeps its time stamp, so editing code without new characters
    # does not subset and embed the faces again.
    if os.path.exists(output):
        with open(output, encoding="utf-8") as previous:
            if previous.read() == text:
                return
    with open(output, "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
