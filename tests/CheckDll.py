#!/usr/bin/env python3
"""Fails unless MODULE is the 32-bit Windows DLL that ships, as Windows reads
it: each row of SHIPPED below, read with a PE parser (Debian's
python3-pefile) rather than from a tool's text, the version resource's
strings through the translation it names.

    CheckDll.py --version VERSION MODULE
    CheckDll.py --version VERSION --zip ZIP --debug-file FILE --nm NM --addr2line ADDR2LINE
    CheckDll.py --messages ZIP

Given a release zip, the DLL checked is the one in it; the zip must hold the
DLL, the user's guide and the license, the two texts with Windows line ends
(CRLF) only, and the DLL must ship stripped: no
debug sections, but a debug link naming FILE with FILE's checksum, through
which the activation's address reads as its source line.

With --messages, the guide in the zip must list each reason the zipped DLL
can show for giving no total, its texts that begin "not measured: ", and no
other, and show a total after a title the DLL holds.
"""
import argparse
import collections
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

import pefile

# The text members read on Windows: Notepad before Windows 10 shows a file
# with bare line feeds as one line.
ZIP_MEMBERS = ["curvetally.p", "README.txt", "LICENSE.txt"]


def fail(message):
    sys.exit("CheckDll: " + message)


def text(value):
    return value.decode("utf-8", "replace") if isinstance(value, bytes) else value


def version_resource(pe):
    """The bytes of the DLL's one version resource (type 16, id 1), which
    GetFileVersionInfo hands to VerQueryValue."""
    for kind in getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None).entries \
            if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE") else []:
        if kind.id != pefile.RESOURCE_TYPE["RT_VERSION"]:
            continue
        found = [lang.data.struct for name in kind.directory.entries if name.id == 1
                 for lang in name.directory.entries]
        if len(found) != 1:
            raise ValueError(f"{len(found)} version resources with id 1, not one")
        return pe.get_data(found[0].OffsetToData, found[0].Size)
    raise ValueError("no version resource")


Node = collections.namedtuple("Node", "key value children end")


def nodes(block, start, end):
    """Each node of a version resource from start to end. A node is its
    length, its value's length (in characters for text, in bytes for binary
    data), its type (1 text, 0 binary) and its key in UTF-16 ending in a
    zero; its value and then its first child each begin at the next multiple
    of four bytes from the node's start, and so does the next node after it."""
    while start + 6 <= end:
        length, value_length, kind = struct.unpack_from("<3H", block, start)
        if length < 6 or start + length > end:
            raise ValueError(f"the version node at byte {start} claims {length} bytes, {end - start} are left")
        stop = start + 6
        while stop + 2 <= start + length and block[stop: stop + 2] != b"\0\0":
            stop += 2
        value = start + (stop + 2 - start + 3) // 4 * 4
        value_end = value + value_length * (2 if kind == 1 else 1)
        yield Node(block[start + 6: stop].decode("utf-16-le"), block[value: value_end],
                   start + (value_end - start + 3) // 4 * 4, start + length)
        start += (length + 3) // 4 * 4


def find(block, path):
    """The node at path (keys each after a backslash) as VerQueryValue finds
    it from the root: at each step the first child of that key, in any case.
    None where there is none."""
    node = next(nodes(block, 0, len(block)), None)
    for key in filter(None, path.split("\\")):
        node = next((child for child in nodes(block, node.children, node.end)
                     if child.key.casefold() == key.casefold()), None) if node else None
    return node


def translations(block):
    """The (language, code page) pairs of \\VarFileInfo\\Translation, in order."""
    node = find(block, "\\VarFileInfo\\Translation")
    value = node.value if node else b""
    return [struct.unpack_from("<2H", value, at) for at in range(0, len(value) - 3, 4)]


def shown_table(block):
    """The string table a file's properties show: the one the first
    translation names by its language and code page in hex, as in
    \\StringFileInfo\\040904B0\\ProductVersion. No other table shows, however
    many there are."""
    pairs = translations(block)
    if not pairs:
        raise ValueError("it names no translation (\\VarFileInfo\\Translation)")
    language, code_page = pairs[0]
    name = f"{language:04X}{code_page:04X}"
    table = find(block, "\\StringFileInfo\\" + name)
    if table is None:
        info = find(block, "\\StringFileInfo")
        held = [t.key for t in nodes(block, info.children, info.end)] if info else []
        raise ValueError(f"its translation names language 0x{language:04X} in code page {code_page}, string "
                         f"table {name}, which it does not hold (it holds {held}): Windows shows no version strings")
    return table


def string_names(block):
    """The names of the strings in the table shown, in order."""
    table = shown_table(block)
    return [node.key for node in nodes(block, table.children, table.end)]


def version_strings(block, keys):
    """The strings of keys as a file's properties show them (None where none
    shows), each found in the table shown as Windows finds it, in any case."""
    table = shown_table(block)
    found = {key: next((node for node in nodes(block, table.children, table.end)
                        if node.key.casefold() == key.casefold()), None) for key in keys}
    return {key: node.value.decode("utf-16-le").split("\0")[0] if node else None for key, node in found.items()}


# The DLL as Windows reads it, one row a promise, written by hand; VERSION
# stands for the release's version. The header: a 32-bit x86 DLL that
# Windows may load at a new address each time (the guide tells the user so),
# whose data never runs as code, with nothing more asked of the loader.
# What it needs and gives: the system's own DLLs only, so that it needs no
# file beside it, and the one entry the host looks up. The version resource
# as a file's properties show it (Details), the fixed numbers from winver.h.
SHIPPED = {
    "machine": "I386",
    "format": "PE32",
    "characteristics": ["32BIT_MACHINE", "DLL", "EXECUTABLE_IMAGE", "LINE_NUMS_STRIPPED"],
    "DLL characteristics": ["DYNAMIC_BASE", "NX_COMPAT"],
    "base relocations": True,  # without them DYNAMIC_BASE moves nothing
    "imports": ["kernel32.dll", "msvcrt.dll"],
    "exports": ["_mod_descrip"],
    "version signature": 0xFEEF04BD,
    "version structure": 0x00010000,
    "file version": "VERSION.0",
    "product version": "VERSION.0",
    "file flags mask": 0x3F,  # VS_FFI_FILEFLAGSMASK
    "file flags": 0,  # no debug, prerelease, patched, private or special build
    "file OS": 0x00040004,  # VOS_NT_WINDOWS32
    "file type": 0x2,  # VFT_DLL
    "file subtype": 0,
    "file date": (0, 0),
    "translations": [(0x0409, 1200)],  # U.S. English, UTF-16
    "strings": ["ProductName", "ProductVersion", "FileVersion", "FileDescription", "InternalName",
                "OriginalFilename", "LegalCopyright"],
    "ProductName": "CurveTally",
    "ProductVersion": "VERSION",
    "FileVersion": "VERSION",
    "FileDescription": "CurveTally: the total length of the selected curves",
    "InternalName": "curvetally",
    "OriginalFilename": "curvetally.p",
    "LegalCopyright": "Copyright (c) 2026 The CurveTally developers; MIT License",
}


def flag_names(value, table, prefix):
    """The flags set in value by their names without prefix, sorted; a bit
    with no name as its number."""
    named = pefile.retrieve_flags(table, prefix)
    rest = value & ~sum(bit for _, bit in named)
    return sorted(name[len(prefix):] for name, bit in named if value & bit) + ([hex(rest)] if rest else [])


def dotted(most, least):
    return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"


def read_header(pe):
    """The header's rows of SHIPPED as the file has them."""
    header = pe.OPTIONAL_HEADER
    relocations = header.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
    return {
        "machine": pefile.MACHINE_TYPE.get(pe.FILE_HEADER.Machine, hex(pe.FILE_HEADER.Machine))
        .removeprefix("IMAGE_FILE_MACHINE_"),
        "format": {pefile.OPTIONAL_HEADER_MAGIC_PE: "PE32", pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS: "PE32+"}
        .get(header.Magic, hex(header.Magic)),
        "characteristics": flag_names(pe.FILE_HEADER.Characteristics, pefile.IMAGE_CHARACTERISTICS, "IMAGE_FILE_"),
        "DLL characteristics": flag_names(header.DllCharacteristics, pefile.DLL_CHARACTERISTICS,
                                          "IMAGE_DLLCHARACTERISTICS_"),
        "base relocations": relocations.VirtualAddress != 0 and relocations.Size > 0,
        "imports": sorted(text(entry.dll).lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])),
        "exports": [text(s.name) for s in pe.DIRECTORY_ENTRY_EXPORT.symbols]
        if hasattr(pe, "DIRECTORY_ENTRY_EXPORT") else [],
    }


def read_version(block):
    """The version resource's rows of SHIPPED, read with this file's reader as
    VerQueryValue reads them: the fixed numbers at the root, the strings
    through the first translation."""
    root = find(block, "\\")
    if root is None or len(root.value) < 52:
        raise ValueError("it holds no fixed version numbers (VS_FIXEDFILEINFO)")
    (signature, structure, file_ms, file_ls, product_ms, product_ls, mask, flags, system, kind, subtype,
     date_ms, date_ls) = struct.unpack_from("<13I", root.value)
    return {
        "version signature": signature, "version structure": structure,
        "file version": dotted(file_ms, file_ls), "product version": dotted(product_ms, product_ls),
        "file flags mask": mask, "file flags": flags, "file OS": system, "file type": kind,
        "file subtype": subtype, "file date": (date_ms, date_ls),
        "translations": translations(block),
        "strings": string_names(block),
        **version_strings(block, SHIPPED["strings"]),
    }


def shown(value):
    """A row's value as a message shows it: numbers in hex, as winver.h gives them."""
    return f"0x{value:X}" if type(value) is int else repr(value)


def check_dll(path, version):
    """Fails with every row of SHIPPED that the DLL at path does not hold."""
    pe = pefile.PE(path)
    found = read_header(pe)
    wrong = []
    try:
        found.update(read_version(version_resource(pe)))
    except ValueError as problem:
        wrong.append(f"  the version resource: {problem}")
    wanted = {key: value.replace("VERSION", version) if isinstance(value, str) else value
              for key, value in SHIPPED.items()}
    wrong += [f"  {key}: {shown(found[key])}, not {shown(value)}" for key, value in wanted.items()
              if key in found and found[key] != value]
    if wrong:
        fail(f"{path} is not the DLL that ships:\n" + "\n".join(wrong))
    return pe


def section_names(pe):
    """Each section by its full name. binutils writes a name longer than
    eight bytes as /N, N being its offset in the COFF string table."""
    strings = pe.FILE_HEADER.PointerToSymbolTable + pe.FILE_HEADER.NumberOfSymbols * 18
    named = {}
    for section in pe.sections:
        name = section.Name.rstrip(b"\0")
        if name.startswith(b"/") and pe.FILE_HEADER.PointerToSymbolTable:
            start = strings + int(name[1:])
            name = pe.__data__[start: pe.__data__.find(b"\0", start)]
        named[name.decode()] = section
    return named


def check_stripped(pe, path, debug_file, nm, addr2line):
    sections = section_names(pe)
    debug = [n for n in sections if n.startswith(".debug_")]
    if debug:
        fail(f"the zipped DLL carries debug sections: {debug}")
    link = sections.get(".gnu_debuglink")
    if link is None:
        fail(f"the zipped DLL has no debug link; its sections: {list(sections)}")
    data = link.get_data()[: link.Misc_VirtualSize or link.SizeOfRawData]
    name = data[: data.index(b"\0")].decode()
    (crc,) = struct.unpack_from("<I", data, (len(name) + 4) // 4 * 4)
    if name != os.path.basename(debug_file):
        fail(f"the debug link names {name}, not {os.path.basename(debug_file)}")
    with open(debug_file, "rb") as f:
        actual = zlib.crc32(f.read())
    if crc != actual:
        fail(f"the debug link's checksum 0x{crc:08x} is not the debug file's, 0x{actual:08x}")

    # Placed beside the DLL, the debug file is found only by the name and the
    # checksum in the link. nm -P prints the portable format: NAME TYPE VALUE.
    shutil.copy(debug_file, os.path.join(os.path.dirname(path), name))
    symbols = subprocess.run([nm, "-P", path], check=True, capture_output=True, text=True).stdout
    found = re.search(r"^_ActivateCommand T ([0-9a-fA-F]+)", symbols, re.M)
    if not found:
        fail(f"no _ActivateCommand in the symbols of {path}")
    address = found.group(1)
    line = subprocess.run([addr2line, "-e", path, address], check=True, capture_output=True, text=True).stdout
    if not re.search(r"(^|/)module/Activation\.cpp:[0-9]+", line):
        fail(f"the activation's address {address} reads as {line.strip()}, not as a line of module/Activation.cpp")


def check_messages(guide, dll):
    """The guide's entries under "What the message can say", each a line
    indented by two spaces over its explanation indented by six, against the
    texts the DLL holds (each ending in a zero byte)."""
    lines = guide.splitlines()
    if "What the message can say" not in lines:
        fail("the guide has no section \"What the message can say\"")
    start = lines.index("What the message can say") + 1
    lines = lines[start: next((i for i in range(start, len(lines)) if re.match(r"\S", lines[i])), len(lines))]
    entries = [line[2:] for line, below in zip(lines, lines[1:])
               if re.match(r"  \S", line) and re.match(r"      \S", below)]
    reasons = {t.decode() for t in re.findall(rb"not measured: [\x20-\x7e]*(?=\0)", dll)}
    listed = {e for e in entries if e.startswith("not measured: ")}
    totals = [e for e in entries if re.fullmatch(r"(.+:) -?[0-9]+\.[0-9]{6} m", e)]
    problems = [f"  the DLL can show {t!r}, which the guide does not list" for t in sorted(reasons - listed)]
    problems += [f"  the guide lists {e!r}, which the DLL does not hold" for e in sorted(listed - reasons)]
    problems += [f"  the guide lists {e!r}, which is no message" for e in entries if e not in listed and e not in totals]
    problems += [f"  the guide's total {e!r} follows no title the DLL holds" for e in totals
                 if re.fullmatch(r"(.+:) \S+ m", e).group(1).encode() + b"\0" not in dll]
    if not totals:
        problems.append("  the guide shows no total")
    if problems:
        fail("the guide's messages are not the DLL's:\n" + "\n".join(problems))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version")
    parser.add_argument("--messages", metavar="ZIP")
    parser.add_argument("--zip")
    parser.add_argument("--debug-file")
    parser.add_argument("--nm")
    parser.add_argument("--addr2line")
    parser.add_argument("module", nargs="?")
    args = parser.parse_args()
    if args.messages:
        with zipfile.ZipFile(args.messages) as archive:
            check_messages(archive.read("README.txt").decode("utf-8"), archive.read("curvetally.p"))
        return
    if not args.version:
        parser.error("--version is needed to check a DLL")
    if not args.zip:
        check_dll(args.module, args.version)
        return
    with tempfile.TemporaryDirectory() as unpacked, zipfile.ZipFile(args.zip) as archive:
        members = archive.namelist()
        if members != ZIP_MEMBERS:
            fail(f"{args.zip} holds {members}, not {ZIP_MEMBERS}")
        for name in (m for m in members if m.endswith(".txt")):
            body = archive.read(name)
            if not body.endswith(b"\r\n") or body.count(b"\n") != body.count(b"\r\n") or \
                    body.count(b"\r") != body.count(b"\r\n"):
                fail(f"{args.zip}: {name} has a line end other than CRLF")
        path = archive.extract("curvetally.p", unpacked)
        pe = check_dll(path, args.version)
        check_stripped(pe, path, args.debug_file, args.nm, args.addr2line)


if __name__ == "__main__":
    main()
