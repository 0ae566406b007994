#!/usr/bin/env python3
"""CheckDll's reader of version strings on resources written here, byte by
byte, by the layout Windows reads: each string is found, or not, as Windows'
lookup through the first translation finds it, and the names it lists are
those of the table that lookup shows."""
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from CheckDll import string_names, version_strings  # noqa: E402


def aligned(data):
    return data + b"\0" * (-len(data) % 4)


def node(key, value=b"", children=(), text=True):
    """A node: its length, its value's length (characters for text, bytes for
    binary), its type, its key in UTF-16 and a zero, then its value and each
    child, each at a multiple of four bytes from the node's start. The length
    leaves out the padding after the last part."""
    data = struct.pack("<3H", 0, len(value) // 2 if text else len(value), 1 if text else 0)
    data = aligned(data + key.encode("utf-16-le") + b"\0\0") + value
    for child in children:
        data = aligned(data) + child
    return struct.pack("<H", len(data)) + data[2:]


def resource(translations, tables):
    """A version resource: tables as (name, {key: value}) in order, and the
    translations as (language, code page) pairs in order, or none at all."""
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x10000, *[0] * 11)
    strings = [node(name, children=[node(k, (v + "\0").encode("utf-16-le")) for k, v in t.items()])
               for name, t in tables]
    files = [node("StringFileInfo", children=strings)]
    if translations is not None:
        pairs = b"".join(struct.pack("<2H", *pair) for pair in translations)
        files.append(node("VarFileInfo", children=[node("Translation", pairs, text=False)]))
    return node("VS_VERSION_INFO", fixed, files, text=False)


KEYS = ["ProductName", "ProductVersion", "FileVersion", "OriginalFilename"]
OURS = {"ProductName": "CurveTally", "ProductVersion": "1.0.0", "FileVersion": "1.0.0", "OriginalFilename": "a.p"}
OTHER = {"ProductName": "Other", "ProductVersion": "9.9", "FileVersion": "9.9", "OriginalFilename": "other.p",
         "Comments": "a table no lookup shows"}
SHORT = {"ProductName": "CurveTally", "FileVersion": "1.0.0"}

# (what, translations, tables, the strings shown, None for a name the table
# lacks, or the table an error names)
ROWS = [
    ("the table the translation names", [(0x409, 1200)], [("040904B0", OURS)], OURS),
    ("the table's name in lower case", [(0x409, 1200)], [("040904b0", OURS)], OURS),
    ("the named table among others", [(0x409, 1200)], [("040904E4", OTHER), ("040904B0", OURS), ("040704B0", OTHER)],
     OURS),
    ("the first of two translations", [(0x409, 1200), (0x409, 1252)], [("040904E4", OTHER), ("040904B0", OURS)], OURS),
    ("keys the table lacks", [(0x409, 1200)], [("040904B0", SHORT)], {**dict.fromkeys(KEYS), **SHORT}),
    ("code page 1252 over strings under 1200", [(0x409, 1252)], [("040904B0", OURS)], "040904E4"),
    ("another language than the table's", [(0x407, 1200)], [("040904B0", OURS)], "040704B0"),
    ("the second translation's table alone", [(0x409, 1252), (0x409, 1200)], [("040904B0", OURS)], "040904E4"),
    ("no translation", None, [("040904B0", OURS)], "no translation"),
]


class VersionStrings(unittest.TestCase):
    def test_rows(self):
        for what, translations, tables, wanted in ROWS:
            with self.subTest(what):
                block = resource(translations, tables)
                if isinstance(wanted, dict):
                    self.assertEqual(version_strings(block, KEYS), wanted)
                    self.assertEqual(sorted(string_names(block)), sorted(k for k, v in wanted.items() if v))
                else:
                    with self.assertRaisesRegex(ValueError, wanted):
                        version_strings(block, KEYS)


if __name__ == "__main__":
    unittest.main()
