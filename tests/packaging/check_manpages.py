#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The manual pages against the programs' --help, and the reference's table of command lines against both, so that
none of them can drift apart.

Usage: check_manpages.py [--reference REFERENCE_MD] PAGE_DIR BIN_DIR PROGRAM...

For each program, every option that its --help lists (each name of it: -h, -?, --help) and every verb (a line of
the help that begins with two blanks and a lower-case word, as zorvalinex-ports lists list, assign, remove, test)
must be named in its page PAGE_DIR/PROGRAM.1. The check goes one way only: a page may name an option that --help
does not list yet. Each page must also have the sections a Debian user looks for, and point to the other pages and
to the guide.

A page that lists "the sections" of a report (zorvalinex-check's) must have each of them named in --help too.

Exit statuses: every status that --help names must be one the page's EXIT STATUS lists, and a program whose page
lists "Wrong command line" must end with that status when given an option it does not know.

With --reference, the table under "## Command lines" in the reference must name each program once: its options
exactly those of --help (or, where the row says the others are the ones "--help lists", only options of --help),
and its exit statuses exactly those of the page.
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


def page_statuses(source):
    """The exit statuses a page lists under EXIT STATUS, each with the first line of its meaning."""
    section = re.search(r"^\.SH EXIT STATUS\n(.*?)(?=^\.SH )", source, re.M | re.S)
    if not section:
        return {}
    return {int(number): meaning for number, meaning in
            re.findall(r"^\.TP\n\.B (\d+)\n(.*)$", section.group(1), re.M)}


def report_sections(source):
    """The report's sections a page lists after "Its report has these sections:", as .TP/.B entries."""
    listed = re.search(r"report has these sections:\n(.*?)(?=^\.PP|^\.SH )", source, re.M | re.S)
    return re.findall(r"^\.TP\n\.B (.+)$", listed.group(1), re.M) if listed else []


def help_statuses(help_text):
    """The exit statuses a --help text names: a list under "Exit status:", "Exit status: 0 done; 1 ...", or
    "exit status N" in its prose."""
    statuses = set()
    lines = help_text.splitlines()
    for i, line in enumerate(lines):
        if line.strip() == "Exit status:":
            for item in lines[i + 1:]:
                match = re.match(r"^  (\d+)  ", item)
                if match:
                    statuses.add(int(match.group(1)))
                elif not item.startswith("     ") or not item.strip():
                    break
    paragraph = re.search(r"Exit status: (.*?)(?:\n\n|$)", help_text, re.S)
    if paragraph:
        statuses.update(int(n) for n in re.findall(r"(?:^|; )(\d+) ", paragraph.group(1).replace("\n", " ")))
    statuses.update(int(n) for n in re.findall(r"exit status (\d+)", help_text))
    return statuses


def numbers(spec):
    """"0-7" (with an en dash) or "0" into the numbers it names."""
    match = re.match(r"^(\d+)(?:–(\d+))?", spec.strip())
    if not match:
        return None
    first = int(match.group(1))
    return set(range(first, int(match.group(2) or first) + 1))


def reference_rows(path):
    """The rows of the table under "## Command lines": program -> (options, whether --help lists more, statuses)."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"^## Command lines\n(.*?)(?=^## )", text, re.M | re.S)
    rows = {}
    if not section:
        return rows
    for line in section.group(1).splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) != 3 or not cells[0].startswith("`"):
            continue
        program = cells[0].strip("`")
        options = set(re.findall(r"`(-[^`]*)`", cells[1]))
        rows[program] = (options, "`--help` lists" in cells[1], numbers(cells[2]))
    return rows


def main():
    arguments = sys.argv[1:]
    reference = None
    if arguments[:1] == ["--reference"]:
        reference, arguments = arguments[1], arguments[2:]
    page_dir, bin_dir, programs = arguments[0], arguments[1], arguments[2:]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    faults = []
    rows = reference_rows(reference) if reference else {}
    if reference and not rows:
        faults.append(f"{reference}: no table of programs under '## Command lines'")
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
        for section in report_sections(source):
            if not re.search(r"^  " + re.escape(section) + r"\s{2,}", result.stdout, re.M):
                faults.append(f"{program} --help does not name the report's section {section} that {program}.1 lists")
        statuses = page_statuses(source)
        if not statuses:
            faults.append(f"{program}.1 lists no exit status")
        for status in sorted(help_statuses(result.stdout) - set(statuses)):
            faults.append(f"{program} --help names exit status {status}, which {program}.1 does not list")
        wrong = [status for status, meaning in statuses.items() if meaning.startswith("Wrong command line")]
        if wrong:
            refused = subprocess.run([os.path.join(bin_dir, program), "--no-such-option"], env=env,
                                     capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
            if refused.returncode != wrong[0]:
                faults.append(f"{program} --no-such-option ends with {refused.returncode}, but {program}.1 says "
                              f"{wrong[0]} for a wrong command line")
        if reference:
            if program not in rows:
                faults.append(f"{reference} names no command line of {program}")
            else:
                listed, more, row_statuses = rows[program]
                for name in sorted(listed - options):
                    faults.append(f"{reference} names the option {name} of {program}, which --help does not list")
                if not more:
                    for name in sorted(options - listed):
                        faults.append(f"{reference} does not name the option {name} that {program} --help lists")
                if row_statuses != set(statuses):
                    faults.append(f"{reference} gives {program} the exit statuses {sorted(row_statuses or [])}, "
                                  f"{program}.1 lists {sorted(statuses)}")
        print(f"{program}: {len(options)} options, {len(verbs)} verbs, all named in {program}.1")
    for fault in faults:
        print("FAULT: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
