#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The manual pages against the programs' --help, so that the two cannot drift apart.

Usage: check_manpages.py PAGE_DIR BIN_DIR PROGRAM...

For each program, every option that its --help lists (each name of it: -h, -?, --help) and every verb (a line of
the help that begins with two blanks and a lower-case word, as zorvalinex-ports lists list, assign, remove, test)
must be named in its page PAGE_DIR/PROGRAM.1. The check goes one way only: a page may name an option that --help
does not list yet. Each page must also have the sections a Debian user looks for, and point to the other pages and
to the guide.
"""
import os
import re
import subprocess
import sys

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES", "ENVIRONMENT", "SEE ALSO"]


def page_text(path):
    """The page's words as a reader sees them: troff's escapes for minus and fonts taken out."""
    with open(path, encoding="utf-8") as f:
        source = f.read()
    text = source.replace("\\-", "-").replace("\\(aq", "'").replace("\\(dq", '"')
    text = re.sub(r"\\f[BIRP]", "", text)
    text = text.replace("\\e", "\\")
    return source, text


def help_names(help_text):
    """The option names and verbs of a --help text, as Qt's QCommandLineParser lays it out."""
    options, verbs = set(), set()
    for line in help_text.splitlines():
        match = re.match(r"^  (-\S.*?)(?:\s{2,}|$)", line)
        if match:
            for name in match.group(1).split(", "):
                name = name.split(" ")[0]
                if name.startswith("-"):
                    options.add(name)
            continue
        match = re.match(r"^  ([a-z][a-z-]+)(?: [A-Z][A-Z-]*)*\s{2,}\S", line)
        if match:
            verbs.add(match.group(1))
    return options, verbs


def named(text, name):
    return re.search(r"(?<![\w-])" + re.escape(name) + r"(?![\w-])", text) is not None


def main():
    page_dir, bin_dir, programs = sys.argv[1], sys.argv[2], sys.argv[3:]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    faults = []
    for program in programs:
        page = os.path.join(page_dir, program + ".1")
        source, text = page_text(page)
        result = subprocess.run([os.path.join(bin_dir, program), "--help"], env=env, capture_output=True, text=True,
                                timeout=60, stdin=subprocess.DEVNULL)
        if result.returncode != 0 or not result.stdout:
            faults.append(f"{program} --help: status {result.returncode}, {len(result.stdout)} characters")
            continue
        options, verbs = help_names(result.stdout)
        if not options:
            faults.append(f"{program} --help: no options found in\n{result.stdout}")
        for name in sorted(options):
            if not named(text, name):
                faults.append(f"{program}.1 does not name the option {name} that --help lists")
        for verb in sorted(verbs):
            if not re.search(r"^\.(B|BI|BR) " + re.escape(verb) + r"\b", source, re.M):
                faults.append(f"{program}.1 does not name the verb {verb} that --help lists")
        headings = re.findall(r"^\.SH (.*)$", source, re.M)
        for section in SECTIONS:
            if section not in headings:
                faults.append(f"{program}.1 has no section {section}")
        see_also = text.split(".SH SEE ALSO", 1)[-1]
        for other in programs:
            if other != program and not named(see_also, other):
                faults.append(f"{program}.1 does not point to {other}(1) under SEE ALSO")
        if "guide.md" not in see_also and "reference.md" not in see_also:
            faults.append(f"{program}.1 does not point to the guide under SEE ALSO")
        if not re.search(r"^\.TH " + re.escape(program) + r" 1 ", source, re.M):
            faults.append(f"{program}.1: its .TH line does not name {program} in section 1")
        print(f"{program}: {len(options)} options, {len(verbs)} verbs, all named in {program}.1")
    for fault in faults:
        print("FAULT: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
