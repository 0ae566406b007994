#!/usr/bin/env python3
"""Fails unless MODULE is the 32-bit Windows DLL the host loads, read with a
PE parser (Debian's python3-pefile) rather than from a tool's text: a PE32
DLL for i386 that exports exactly _mod_descrip, imports only Windows system
DLLs, and carries a version resource naming the product and VERSION, its
strings read through the translation it names, as Windows reads them.

    CheckDll.py --version VERSION MODULE
    CheckDll.py --version VERSION --zip ZIP --debug-file FILE --nm NM --addr2line ADDR2LINE

Given a release zip, the DLL checked is the one in it; the zip must hold the
DLL, the user's guide and the license, the two texts with Windows line ends
(CRLF) only, and the DLL must ship stripped: no
debug sections, but a debug link naming FILE with FILE's checksum, through
which the activation's address reads as its source line.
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

SYSTEM_DLL = re.compile(r"^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$")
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


def version_strings(block, keys):
    """The strings of keys as a file's properties show them (None where none
    shows): each read as Windows reads it, from the string table that the
    first translation names by its language and code page in hex, as in
    \\StringFileInfo\\040904B0\\ProductVersion. No other table shows, however
    many there are."""
    translation = find(block, "\\VarFileInfo\\Translation")
    if translation is None or len(translation.value) < 4:
        raise ValueError("it names no translation (\\VarFileInfo\\Translation)")
    language, code_page = struct.unpack_from("<2H", translation.value)
    name = f"{language:04X}{code_page:04X}"
    table = find(block, "\\StringFileInfo\\" + name)
    if table is None:
        info = find(block, "\\StringFileInfo")
        held = [t.key for t in nodes(block, info.children, info.end)] if info else []
        raise ValueError(f"its translation names language 0x{language:04X} in code page {code_page}, string "
                         f"table {name}, which it does not hold (it holds {held}): Windows shows no version strings")
    found = {key: find(block, f"\\StringFileInfo\\{name}\\{key}") for key in keys}
    return {key: node.value.decode("utf-16-le").split("\0")[0] if node else None for key, node in found.items()}


def check_dll(path, version):
    pe = pefile.PE(path)
    if pe.FILE_HEADER.Machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]:
        fail(f"{path} is not built for i386 (machine 0x{pe.FILE_HEADER.Machine:x})")
    if pe.OPTIONAL_HEADER.Magic != pefile.OPTIONAL_HEADER_MAGIC_PE:
        fail(f"{path} is not a PE32 file (magic 0x{pe.OPTIONAL_HEADER.Magic:x})")
    if not pe.is_dll():
        fail(f"{path} is not a DLL")

    exports = [text(s.name) for s in getattr(pe, "DIRECTORY_ENTRY_EXPORT", None).symbols] \
        if hasattr(pe, "DIRECTORY_ENTRY_EXPORT") else []
    if exports != ["_mod_descrip"]:
        fail(f"{path} must export only _mod_descrip; it exports: {exports}")

    imports = [text(entry.dll).lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])]
    if not imports:
        fail(f"{path} imports nothing: not what a mingw-w64 DLL looks like")
    for dll in imports:
        if not SYSTEM_DLL.match(dll):
            fail(f"{path} imports {dll}, which is no Windows system DLL")

    # The version resource: the fixed numbers and the strings a file's
    # properties show.
    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        fail(f"{path} has no version resource")
    fixed = pe.VS_FIXEDFILEINFO[0]
    numbers = [int(n) for n in version.split(".")] + [0]
    expected_ms = (numbers[0] << 16) | numbers[1]
    expected_ls = (numbers[2] << 16) | numbers[3]
    for field in ("FileVersion", "ProductVersion"):
        got = (getattr(fixed, field + "MS"), getattr(fixed, field + "LS"))
        if got != (expected_ms, expected_ls):
            fail(f"{path}: the fixed {field} is 0x{got[0]:08x} 0x{got[1]:08x}, not {version}.0")
    wanted = {"ProductName": "CurveTally", "ProductVersion": version, "FileVersion": version,
              "OriginalFilename": "curvetally.p"}
    try:
        strings = version_strings(version_resource(pe), [*wanted, "FileDescription"])
    except ValueError as problem:
        fail(f"{path}: the version resource: {problem}")
    for key, value in wanted.items():
        if strings.get(key) != value:
            fail(f"{path}: the version resource's {key} is {strings.get(key)!r}, not {value!r}")
    if not strings.get("FileDescription"):
        fail(f"{path}: the version resource has no FileDescription")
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--zip")
    parser.add_argument("--debug-file")
    parser.add_argument("--nm")
    parser.add_argument("--addr2line")
    parser.add_argument("module", nargs="?")
    args = parser.parse_args()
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
