#!/usr/bin/env python3
"""Stands in for the table-art generator where a test needs the pack server to draw quickly: names
each view's pack "64_64_256" (--list), and "draws" one view as a small folder, reporting progress on
the way as tableart --progress does. STAND_IN_TABLEART_STEP is the pause between reports (seconds);
STAND_IN_TABLEART_PERCENTS the shares reported (comma-separated; 8,30,60,90,100 by default) and
STAND_IN_TABLEART_PAUSES a pause for each (else STEP); STAND_IN_TABLEART_FAIL makes the drawing
fail."""

import os
import sys
import time

VIEWS = ["low", "medium_with_backbox", "medium", "high", "high_no_backbox"]


def option(name, default=None):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default


def main():
    views = option("--views", "low")
    views = VIEWS if views == "all" else views.split(",")
    height = option("--height", "1080")
    name = "%s_%s_256" % (height, height)
    if "--list" in sys.argv:
        for view in views:
            print(view, name)
        return 0
    step = float(os.environ.get("STAND_IN_TABLEART_STEP", "0.2"))
    percents = [int(p) for p in os.environ.get("STAND_IN_TABLEART_PERCENTS", "8,30,60,90,100").split(",")]
    pauses = [float(p) for p in os.environ.get("STAND_IN_TABLEART_PAUSES", "").split(",") if p]
    for index, percent in enumerate(percents):
        print("tableart: progress %d" % percent, flush=True)
        time.sleep(pauses[index] if index < len(pauses) else step)
    if os.environ.get("STAND_IN_TABLEART_FAIL"):
        sys.stderr.write("tableart: the artwork cannot be read\n")
        return 1
    for view in views:
        folder = os.path.join(option("--out"), "extra_data", "vorlaskin", view, name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "table.txt"), "w") as out:
            out.write("the %s table\n" % view)
        open(os.path.join(folder, "installed"), "w").close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
