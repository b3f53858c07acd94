#!/usr/bin/env python3
"""Packs the table graphics the build installed beside the game as the download server's packs,
without drawing anything: every installed resolution folder DATA/VIEW/RESOLUTION (one holding the
marker "installed") becomes OUT/VIEW/RESOLUTION.zip, listed in OUT/resolution_data3.json.

    pack_installed.py --data BUILD/game/extra_data/vorlaskin --out BUILD/play_packs

The zip entries are the folder's files relative to it, in name order, stored uncompressed with a
fixed time, so the same pictures give the same pack; the marker is left out (the game writes its
own once a pack is whole). The folder is replaced only once every pack is written.
"""

import argparse
import json
import os
import re
import shutil
import sys
import zipfile

VIEWS = ["low", "medium_with_backbox", "medium", "high", "high_no_backbox"]
RESOLUTION = re.compile(r"^[0-9]{1,5}(_[0-9]{1,5}){1,2}$")
FIXED_TIME = (2026, 1, 1, 0, 0, 0)


def pack_folder(folder, zip_path):
    entries = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in files:
            full = os.path.join(root, name)
            relative = os.path.relpath(full, folder).replace(os.sep, "/")
            if relative == "installed" or os.path.islink(full):
                continue
            entries.append((relative, full))
    entries.sort()
    with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_STORED, allowZip64=True) as archive:
        for relative, full in entries:
            info = zipfile.ZipInfo(relative, FIXED_TIME)
            info.external_attr = 0o644 << 16
            with open(full, "rb") as source, archive.open(info, "w", force_zip64=True) as target:
                shutil.copyfileobj(source, target, 1 << 20)
    return len(entries)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--data", required=True, help="the installed views' folder (extra_data/vorlaskin)")
    parser.add_argument("--out", required=True, help="the packs folder to write")
    options = parser.parse_args()
    staging = options.out.rstrip("/") + ".tmp"
    shutil.rmtree(staging, ignore_errors=True)
    os.makedirs(staging)
    views = []
    for view in VIEWS:
        view_folder = os.path.join(options.data, view)
        names = sorted(os.listdir(view_folder)) if os.path.isdir(view_folder) else []
        resolutions = []
        for name in names:
            folder = os.path.join(view_folder, name)
            if not RESOLUTION.match(name) or not os.path.isfile(os.path.join(folder, "installed")):
                continue
            os.makedirs(os.path.join(staging, view), exist_ok=True)
            count = pack_folder(folder, os.path.join(staging, view, name + ".zip"))
            print("pack_installed: %s/%s (%d files)" % (view, name, count))
            resolutions.append({"name": name})
        views.append({"name": view, "resolutions": resolutions})
    if not any(view["resolutions"] for view in views):
        shutil.rmtree(staging, ignore_errors=True)
        sys.stderr.write("pack_installed: %s holds no installed resolution\n" % options.data)
        return 1
    with open(os.path.join(staging, "resolution_data3.json"), "w", encoding="utf-8") as out:
        json.dump({"base_url": "BASE_URL", "views": views}, out, indent=2)
        out.write("\n")
    shutil.rmtree(options.out, ignore_errors=True)
    os.replace(staging, options.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
