#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""appstreamcli validate --no-net on each metainfo file: no error and no warning, with one exception.

Usage: validate_metainfo.py APPSTREAMCLI METAINFO...

appstreamcli ends with status 0 on warnings too, so they are read from its text. AppStream 1.0 (Debian 13) warns
url-homepage-missing on a component without a homepage. The suite has no homepage, and inventing one would send
people to a page that does not exist, so that warning alone is accepted; AppStream 0.16 (Debian 12) does not give it.
"""
import re
import subprocess
import sys

ACCEPTED = {"url-homepage-missing"}


def main():
    tool, files = sys.argv[1], sys.argv[2:]
    faults = []
    for path in files:
        result = subprocess.run([tool, "validate", "--no-net", "--no-color", path], capture_output=True, text=True,
                                check=False)
        print(result.stdout, end="")
        print(result.stderr, end="", file=sys.stderr)
        # "W: org.zorvalinex.Dravon:~: url-homepage-missing", "E: org.zorvalinex.Dravon:12: tag-invalid ..."
        tags = [m for m in (re.match(r"^([EW]): [^:]+:[^:]*: (\S+)", line) for line in result.stdout.splitlines())
                if m]
        faults += [f"{path}: {m.group(0)}" for m in tags if m.group(2) not in ACCEPTED]
        # It fails on warnings too (AppStream 1.0), but then names them; failing without a tag is a file it could
        # not read at all.
        if result.returncode != 0 and not tags:
            faults.append(f"{path}: appstreamcli ended with status {result.returncode}")
    for fault in faults:
        print(f"FAULT: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
