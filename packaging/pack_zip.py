#!/usr/bin/env python3
"""Packs the release zip: each FILE under its own name, in the order given,
every member with the time TIME (seconds since 1970, as SOURCE_DATE_EPOCH
gives it), the permissions rw-r--r-- and no other metadata, so two builds of
one commit give the same bytes whatever their folders, umask, clock or time
zone.

    pack_zip.py ZIP TIME FILE...
"""
import os
import sys
import time
import zipfile


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    target, stamp, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    # Zip times have two-second steps and no zone: the time in UTC.
    date_time = time.gmtime(max(stamp, 315532800))[:6]  # nothing before 1980
    partial = target + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for path in files:
            member = zipfile.ZipInfo(os.path.basename(path), date_time)
            member.create_system = 3  # Unix, so the permissions below are read
            member.external_attr = 0o100644 << 16
            member.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as source:
                archive.writestr(member, source.read(), compresslevel=9)
    os.replace(partial, target)


if __name__ == "__main__":
    main()
