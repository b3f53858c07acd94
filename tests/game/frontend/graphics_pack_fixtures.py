#!/usr/bin/env python3
"""Writes the graphics packs the download tests serve, into the folder given.

good.zip is a small pack (folders, stored and deflated files); good/ holds what it unpacks to.
Every other archive must be refused whole by the game: names that leave the folder or cannot be
folder names on every system, a link, a deflate bomb past the size ratio, and a damaged file.
"""

import os
import sys
import zipfile


def sample(size, seed):
    return bytes((i * 31 + seed * 7 + (i >> 8)) % 251 for i in range(size))


GOOD = [
    ("ldr/sprites/sprite_info.bin", sample(40000, 1), zipfile.ZIP_DEFLATED),
    ("ldr/sprites/frame_data.bin", sample(30000, 2), zipfile.ZIP_STORED),
    ("textures/sheet_0.txt", b"sheet zero\n", zipfile.ZIP_DEFLATED),
    ("z_buffer.bin", sample(20000, 3), zipfile.ZIP_DEFLATED),
]


def write_zip(path, entries):
    with zipfile.ZipFile(path, "w") as archive:
        for entry in entries:
            if isinstance(entry, zipfile.ZipInfo):
                archive.writestr(entry, b"/tmp")
                continue
            name, data = entry[0], entry[1]
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = entry[2] if len(entry) > 2 else zipfile.ZIP_DEFLATED
            archive.writestr(info, data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    write_zip(os.path.join(out, "good.zip"), [("ldr/", b"")] + GOOD)
    for name, data, _ in GOOD:
        path = os.path.join(out, "good", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    ok = ("ok.txt", b"fine")
    unsafe = {
        "dotdot": [ok, ("../escape.txt", b"escaped")],
        "absolute": [ok, ("/tmp/quorvex-absolute.txt", b"escaped")],
        "nested": [ok, ("a/../../escape.txt", b"escaped")],
        "sentinel": [ok, ("../../../../sentinel.txt", b"overwritten")],
        "backslash": [ok, ("dir\\..\\..\\escape.txt", b"escaped")],
        "colon": [ok, ("c:escape.txt", b"escaped")],
        "control": [ok, ("bad\x01name.txt", b"escaped")],
    }
    for case, entries in unsafe.items():
        write_zip(os.path.join(out, case + ".zip"), entries)

    link = zipfile.ZipInfo("ldr", date_time=(2026, 1, 1, 0, 0, 0))
    link.create_system = 3
    link.external_attr = (0o120777 << 16)
    write_zip(os.path.join(out, "link.zip"), [ok, link, ("ldr/escape.txt", b"escaped")])

    # 65 MiB of zeros in about 64 KiB: past the size floor, a ratio of about a thousand.
    with zipfile.ZipFile(os.path.join(out, "bomb.zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        archive.writestr(zipfile.ZipInfo("big.bin", date_time=(2026, 1, 1, 0, 0, 0)), b"", zipfile.ZIP_DEFLATED)
        with archive.open("zeros.bin", "w", force_zip64=False) as f:
            block = bytes(1 << 20)
            for _ in range(65):
                f.write(block)

    # A stored file with one byte changed after its CRC was written.
    path = os.path.join(out, "crc.zip")
    write_zip(path, [("damaged.bin", sample(5000, 4), zipfile.ZIP_STORED)])
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        start = 30 + len("damaged.bin")
        data[start + 2500] ^= 0xFF
        f.seek(0)
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
