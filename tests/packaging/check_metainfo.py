#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The AppStream metainfo files against what is installed beside them.

Usage: check_metainfo.py VERSION METAINFO... -- DESKTOP_ENTRY...

appstreamcli validate --no-net judges each file on its own; this checks what it cannot see: each launchable is one of
the suite's desktop entries, the binary provided is that entry's program, the release is the suite's version, and
every desktop entry has its metainfo file.
"""
import configparser
import os
import sys
import xml.etree.ElementTree as ET


def main():
    version = sys.argv[1]
    split = sys.argv.index("--")
    metainfos, entries = sys.argv[2:split], sys.argv[split + 1:]
    programs = {}
    for entry in entries:
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(entry, encoding="utf-8")
        programs[os.path.basename(entry)] = parser["Desktop Entry"]["Exec"].split()[0]
    faults = []
    launched = set()
    for path in metainfos:
        name = os.path.basename(path)
        root = ET.parse(path).getroot()
        component_id = root.findtext("id")
        if name != f"{component_id}.metainfo.xml":
            faults.append(f"{name}: the file is not named after its id {component_id}")
        desktop_id = root.findtext("launchable[@type='desktop-id']")
        if desktop_id not in programs:
            faults.append(f"{name}: launchable {desktop_id} is none of the desktop entries {sorted(programs)}")
            continue
        launched.add(desktop_id)
        binary = root.findtext("provides/binary")
        if binary != programs[desktop_id]:
            faults.append(f"{name}: provides the binary {binary}, but {desktop_id} starts {programs[desktop_id]}")
        release = root.find("releases/release")
        if release is None or release.get("version") != version:
            faults.append(f"{name}: the newest release is not {version}")
        for element in ("summary", "description", "categories/category", "content_rating"):
            if root.find(element) is None:
                faults.append(f"{name}: no {element}")
        print(f"{name}: {desktop_id}, {binary}")
    for entry in sorted(set(programs) - launched):
        faults.append(f"{entry} has no metainfo file")
    for fault in faults:
        print("FAULT: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
