#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Robustness, measured: every fault scenario end to end, then the memory bound; prints Markdown tables.

Faults: robustness_driver runs the real windows of Dravon and TK4-MX offscreen against scanner-sim, answers their
message boxes as the tests do and keeps lock files in a folder of its own; this script prepares what a scenario
needs around it (a small file system, a read-only one, a folder without the right to write) and judges nothing
itself: a row shows PROBLEM when the driver found one, or when the driver ended badly (crash, hang).

Memory bound: ingest_bench (Dravon on a private X server) and manager_bench (TK4-MX's memory window), each with
100,000 records.

Run as root for the file-system rows: the small and the read-only file systems are tmpfs mounts made inside a
mount namespace of their own (unshare), so they vanish with the run. Without that right the full disk is played
by a file size limit (RLIMIT_FSIZE) and the read-only file system row is left out.

Usage: robustness.py --bin BUILD/bin [--seed 9] [--records 100000] [--only TEXT] [--no-memory]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no caches in the source folder

import benchlib  # noqa: E402
import ingest_bench  # noqa: E402
import run_benchmarks  # noqa: E402

SMALL_DISK_KIB = 64
SCENARIO_TIMEOUT_S = 600

# (program, scenario, options for the driver, what the run needs around it)
SCENARIOS = [
    ("dravon", "link-cut", [], None),
    ("dravon", "full-disk", [], "small-disk"),
    ("dravon", "read-only", [], "read-only-fs"),
    ("dravon", "read-only", [], "no-write-right"),
    ("dravon", "flock-at-start", [], None),
    ("dravon", "fcntl-at-start", [], None),
    ("dravon", "flock-mid-run", [], None),
    ("dravon", "fcntl-mid-run", [], None),
    ("dravon", "truncated-mid-run", [], None),
    ("dravon", "port-uucp-lock", [], None),
    ("dravon", "port-flock", [], None),
    ("dravon", "port-stale-lock", [], None),
    ("dravon", "no-cr", [], None),
    ("dravon", "noise", [], None),
    ("dravon", "noise-version", [], None),
    ("dravon", "noise-count", [], None),
    ("dravon", "pieces", ["--gap", "1900"], None),
    ("dravon", "pieces", ["--gap", "2100"], None),
    ("manager", "idle-cut", [], None),
    ("manager", "idle-noise", [], None),
    ("manager", "idle-no-cr", [], None),
    ("manager", "wait-cut", ["--command", "Total Records"], None),
    ("manager", "wait-cut", ["--command", "Version"], None),
    ("manager", "wait-noise", ["--command", "Version"], None),
    ("manager", "wait-no-cr", ["--command", "Version"], None),
    ("manager", "wait-no-cr", ["--command", "Total Records"], None),
    ("manager", "wait-pieces", ["--command", "Version", "--gap", "1900"], None),
    ("manager", "wait-pieces", ["--command", "Total Records", "--gap", "2100"], None),
    ("manager", "live-cut", [], None),
    ("manager", "live-noise", [], None),
    ("manager", "live-no-cr", [], None),
    ("manager", "live-pieces", ["--gap", "1900"], None),
    ("manager", "live-pieces", ["--gap", "2100"], None),
    ("manager", "memory-cut", [], None),
    ("manager", "memory-noise", [], None),
    ("manager", "memory-no-cr", [], None),
    ("manager", "memory-pieces", ["--gap", "1900"], None),
    ("manager", "memory-pieces", ["--gap", "2100"], None),
]


def log(text):
    print(text, file=sys.stderr, flush=True)


def private_environment(work):
    """Offscreen, and a home and XDG folders of the run's own, as ctest gives the tests."""
    env = dict(os.environ)
    env.pop("WAYLAND_DISPLAY", None)
    env["QT_QPA_PLATFORM"] = "offscreen"
    home = os.path.join(work, "home")
    for sub in ("config", "data", "state", "runtime"):
        os.makedirs(os.path.join(home, sub), mode=0o700, exist_ok=True)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_STATE_HOME=os.path.join(home, "state"), XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
    return env


def can_use_namespaces():
    if os.geteuid() != 0 or not shutil.which("unshare"):
        return False
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True)
    return probe.returncode == 0


def wrapped(command, need, folder, namespaces):
    """The driver's command line inside whatever the scenario needs; None when it cannot be had here."""
    if need is None:
        return command, []
    if need in ("small-disk", "read-only-fs"):
        if not namespaces:
            if need == "small-disk":
                return command, ["--dir", folder, "--fsize-limit", str(SMALL_DISK_KIB * 1024)]
            return None, []
        options = f"size={SMALL_DISK_KIB}k,mode=0755" + (",ro" if need == "read-only-fs" else "")
        mount = f'mount -t tmpfs -o {options} robustness "$0" && exec "$@"'
        return ["unshare", "--mount", "--propagation", "private", "sh", "-c", mount, folder, *command], \
            ["--dir", folder]
    if need == "no-write-right":
        os.chmod(folder, 0o555)
        if os.geteuid() == 0:
            # Root writes anywhere: take away the rights that let it, as for an operator's own account.
            caps = "-dac_override,-dac_read_search"
            command = ["setpriv", f"--inh-caps={caps}", f"--bounding-set={caps}", "--", *command]
        return command, ["--dir", folder]
    raise ValueError(need)


def run_scenario(driver, program, scenario, options, need, seed, namespaces):
    work = tempfile.mkdtemp(prefix="robustness-")
    folder = os.path.join(work, "target")
    os.makedirs(folder)
    try:
        base = [driver, program, scenario, "--seed", str(seed), *options]
        command, extra = wrapped(base, need, folder, namespaces)
        if command is None:
            return [{"program": "Dravon", "scenario": f"{scenario} ({need})", "skipped": True}]
        try:
            done = subprocess.run(command + extra, cwd=work, env=private_environment(work), capture_output=True,
                                  text=True, timeout=SCENARIO_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            return [{"program": program, "scenario": f"{scenario} {' '.join(options)}",
                     "problems": [f"HANG: no end within {SCENARIO_TIMEOUT_S} s"]}]
        rows = [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]
        if done.returncode != 0 or not rows:
            rows.append({"program": program, "scenario": f"{scenario} {' '.join(options)}",
                         "problems": [f"the driver ended with status {done.returncode}: {done.stderr.strip()[-400:]}"]})
        return rows
    finally:
        os.chmod(folder, 0o755)
        shutil.rmtree(work, ignore_errors=True)


def cell(text):
    """A table cell: scanner bytes and texts such as "<EOT>" must neither end the cell nor read as markup."""
    text = str(text).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("\n", " ")
    for mark in "\\|*_`[]":
        text = text.replace(mark, "\\" + mark)
    return text


def fault_tables(rows):
    out = []
    for program in ("Dravon", "TK4-MX"):
        mine = [r for r in rows if r.get("program") == program]
        if not mine:
            continue
        out += [f"### `{program}`", "",
                "| Scenario | What the operator sees | Exit status | File bytes / list | Memory cleared | Verdict |",
                "|---|---|---|---|---|---|"]
        for r in mine:
            if r.get("skipped"):
                out.append(f"| {cell(r['scenario'])} | not run: needs root (mount) | | | | |")
                continue
            problems = r.get("problems") or []
            verdict = ("**PROBLEM**: " + "; ".join(problems)) if problems else r.get("verdict", "")
            cleared = {"cleared": "yes", "kept": "no"}.get(r.get("memory"), r.get("memory", ""))
            out.append("| " + " | ".join(cell(x) for x in (r.get("scenario", ""), r.get("sees", ""),
                                                           r.get("exit", ""), r.get("content", ""), cleared,
                                                           verdict)) + " |")
        out.append("")
    return "\n".join(out)


def memory_bound(binaries, records):
    run_benchmarks.log = log  # its figures go to the progress, not into the table
    dravon = ingest_bench.run(binaries, runs=1, records=records, log=log)["runs"][0]
    manager = run_benchmarks.manager(binaries, records, 10, 1)["memory"]
    manager_ok = manager["listed"] == "yes" and manager["data_txt_exact"] == "yes"
    return "\n".join([
        "| Program | Download | Everything arrived | Transfer | Peak memory (RSS) |",
        "|---|---|---|---|---|",
        f"| `Dravon` | {records:,} records into the output file, window on Xvfb | "
        f"{'yes, line by line against a plain capture' if dravon['verified'] else 'NO: ' + '; '.join(dravon['problems'])}"
        f" | {dravon['transfer_s']:.2f} s | {dravon['peak_mib']:.1f} MiB |",
        f"| `TK4-MX` | {records:,} records into the memory window (RX1), on Xvfb | "
        f"{'yes, the list and DATA.TXT byte for byte' if manager_ok else 'NO'} | {float(manager['transfer_s']):.2f} s | "
        f"{float(manager['peak_mib']):.1f} MiB (before the download {float(manager['rss_before_mib']):.1f} MiB) |",
        ""])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="folder with robustness_driver, Dravon, scanner-sim, "
                                                     "manager_bench")
    parser.add_argument("--seed", type=int, default=9, help="chooses the cut points and the noise")
    parser.add_argument("--records", type=int, default=100000, help="records for the memory bound")
    parser.add_argument("--only", default="", help="run only the scenarios whose name contains this text")
    parser.add_argument("--no-memory", action="store_true", help="leave out the memory bound")
    args = parser.parse_args()
    binaries = os.path.abspath(args.bin)
    driver = os.path.join(binaries, "robustness_driver")
    namespaces = can_use_namespaces()
    if not namespaces:
        log("robustness: no mount namespace (needs root): the full disk is a file size limit, "
            "and the read-only file system is left out")

    rows = []
    for program, scenario, options, need in SCENARIOS:
        if args.only not in f"{program} {scenario}":
            continue
        log(f"robustness: {program} {scenario} {' '.join(options)} {need or ''}".rstrip())
        rows += run_scenario(driver, program, scenario, options, need, args.seed, namespaces)

    print("## Faults end to end\n")
    print(fault_tables(rows))
    problems = sum(1 for r in rows if r.get("problems"))
    print(f"{len(rows)} runs, {problems} with a problem (seed {args.seed}).\n")
    if not args.no_memory:
        print("## Memory bound\n")
        print(memory_bound(binaries, args.records))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
