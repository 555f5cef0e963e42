#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs every benchmark against one build and prints a short table. bench/run.sh builds first and calls this.

The figures are for reading, not for passing: nothing here fails on a slow result. The exit status is non-zero
only when a benchmark could not do its job (a program failed, records went missing), since then its figures
mean nothing.

Usage: run_benchmarks.py --bin BUILD/bin [--ingest-runs 3] [--idle-seconds 60] [--wait-ms 10000]
                         [--manager-records 100000] [--live-lines 10000]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # no caches in the source folder

import benchlib  # noqa: E402
import idle_bench  # noqa: E402
import ingest_bench  # noqa: E402
import wizard_start_bench  # noqa: E402

FORMATTER_LINE = re.compile(r"^(.*?)\s+\d+ records in [0-9.]+ s: (\d+) records/s", re.M)
KEY_VALUES = re.compile(r"(\w+)=(\S+)")


def log(text):
    print(text, flush=True)


def formatter(binaries):
    out = subprocess.run([os.path.join(binaries, "formatter_bench")], check=True, capture_output=True,
                         text=True).stdout
    log(out.rstrip())
    return {label.strip(): int(rate) for label, rate in FORMATTER_LINE.findall(out)}


def appends(binaries, lines):
    out = subprocess.run([os.path.join(binaries, "append_bench"), str(lines)], check=True, capture_output=True,
                         text=True).stdout
    log(out.rstrip())
    rows = {}
    for line in out.splitlines():
        label = line[len("append "):].split(" lines=")[0].strip()
        rows[label] = dict(KEY_VALUES.findall(line))
    return rows


def waits(binaries, ms):
    work = benchlib.new_temp_dir("waits-")
    try:
        ports = os.path.join(work, "ports")
        with benchlib.ScannerSim(os.path.join(binaries, "scanner-sim"), ports, "--silent"):
            env = dict(os.environ, SPP_PORTS_DIR=ports)
            out = subprocess.run([os.path.join(binaries, "wait_bench"), str(ms)], env=env, check=True,
                                 capture_output=True, text=True).stdout
    finally:
        shutil.rmtree(work, ignore_errors=True)
    log(out.rstrip())
    rows = {}
    for line in out.splitlines():
        fields = line.split()
        rows[fields[1]] = dict(KEY_VALUES.findall(line))
    return rows


def wizard(binaries):
    """Save on the disk and in RAM (the difference is the disk's sync), the preview and a change in the window."""
    work = benchlib.new_temp_dir("wizard-")
    folders = [work] + (["/dev/shm"] if os.path.isdir("/dev/shm") else [])
    try:
        out = subprocess.run([os.path.join(binaries, "wizard_bench"), *folders], check=True, capture_output=True,
                             text=True).stdout
    finally:
        shutil.rmtree(work, ignore_errors=True)
    log(out.rstrip())
    rows = {}
    for line in out.splitlines():
        fields = line.split()
        if fields[1] == "save":
            label = "save on disk" if fields[2] == f"in={work}" else "save in RAM"
        elif fields[1] == "change":
            label = f"change {fields[2]}"
        else:
            label = fields[1]
        rows[label] = dict(KEY_VALUES.findall(line))
    return rows


def charts(binaries):
    """Chart drawing times, and the peak memory of a program with the chart windows open (offscreen)."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    program = os.path.join(binaries, "chart_bench")
    out = subprocess.run([program], env=env, check=True, capture_output=True, text=True).stdout
    out += subprocess.run([program, "--window"], env=env, check=True, capture_output=True, text=True).stdout
    log(out.rstrip())
    drawn = {}
    peak = None
    for line in out.splitlines():
        fields = line.split()
        values = dict(KEY_VALUES.findall(line))
        if fields[0] == "chart":
            drawn[fields[1]] = values
        elif "peak_rss_mib" in values:
            peak = float(values["peak_rss_mib"])
    if not drawn or peak is None:
        raise benchlib.BenchError("chart_bench printed no figures")
    return drawn, peak


def manager(binaries, records, live_lines, idle_seconds):
    """manager_bench on a private X server: the real windows, repainting included."""
    work = benchlib.new_temp_dir("manager-")
    try:
        with benchlib.XServer() as x:
            env = benchlib.dravon_environment(x.display, os.path.join(work, "ports"), work)
            out = subprocess.run([os.path.join(binaries, "manager_bench"), "--records", str(records), "--live-lines",
                                  str(live_lines), "--idle-seconds", str(int(idle_seconds))], cwd=work, env=env,
                                 check=True, capture_output=True, text=True).stdout
    finally:
        shutil.rmtree(work, ignore_errors=True)
    log(out.rstrip())
    return {line.split()[0]: dict(KEY_VALUES.findall(line)) for line in out.splitlines() if line.strip()}


BLUETOOTH_LATENCY = re.compile(r"^(.*?): median ([0-9.]+) ms, max ([0-9.]+) ms", re.M)
BLUETOOTH_WAIT = re.compile(r"out of reach, (.*?): .* = ([0-9.]+) % of a core \((\d+) connection attempts", re.M)


def bluetooth(binaries, seconds):
    """The Bluetooth port against the tests' fake bluetoothd: hand-over latency, the ports list, Dravon waiting."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([os.path.join(binaries, "bluetooth_bench")], env=env, check=True, capture_output=True,
                         text=True).stdout
    out += subprocess.run([os.path.join(binaries, "bluetooth_wait_bench"), str(int(seconds))], env=env, check=True,
                          capture_output=True, text=True).stdout
    log(out.rstrip())
    return BLUETOOTH_LATENCY.findall(out), BLUETOOTH_WAIT.findall(out)


def table(rows):
    widths = [max(len(r[i]) for r in rows) for i in range(3)]
    lines = []
    for n, row in enumerate(rows):
        lines.append("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)).rstrip())
        if n == 0:
            lines.append("  ".join("-" * w for w in widths))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="folder with Dravon, scanner-sim and the bench programs")
    parser.add_argument("--ingest-runs", type=int, default=3)
    parser.add_argument("--records", type=int, default=20000)
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    parser.add_argument("--wait-ms", type=int, default=10000)
    parser.add_argument("--manager-records", type=int, default=100000)
    parser.add_argument("--live-lines", type=int, default=10000)
    args = parser.parse_args()
    binaries = os.path.abspath(args.bin)

    # Other work on the machine skews every figure here; say how busy it was.
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    log(f"load average before the runs: {load} on {os.cpu_count()} cores")

    log("\n== formatter ==")
    formats = formatter(binaries)
    log("\n== output line append ==")
    append_rows = appends(binaries, args.records)
    log("\n== ingest ==")
    ingest = ingest_bench.run(binaries, args.ingest_runs, args.records, log=log)
    log("\n== waits ==")
    wait_rows = waits(binaries, args.wait_ms)
    log("\n== wizard ==")
    wizard_rows = wizard(binaries)
    wizard_start = wizard_start_bench.run(binaries, log=log)
    log("\n== charts ==")
    chart_rows, chart_peak = charts(binaries)
    log("\n== idle ==")
    idle = idle_bench.run(binaries, args.idle_seconds, log=log)
    log("\n== manager ==")
    mgr = manager(binaries, args.manager_records, args.live_lines, min(args.idle_seconds, 30))
    log("\n== bluetooth ==")
    bt_latency, bt_wait = bluetooth(binaries, min(args.idle_seconds, 20))

    runs = ingest["runs"]
    rates = [r["rate"] for r in runs]
    outside = [r["outside_rate"] for r in runs if r["outside_rate"]]
    verified = sum(1 for r in runs if r["verified"])
    rows = [("benchmark", "result", "target")]
    rows.append((f"ingest, Dravon's transfer time ({len(runs)} runs)",
                 f"{benchlib.median(rates):,.0f} records/s median ("
                 + ", ".join(f"{r:,.0f}" for r in rates) + ")", ">= 150,000 records/s"))
    if outside:
        rows.append(("ingest, measured on the file", f"{benchlib.median(outside):,.0f} records/s median ("
                     + ", ".join(f"{r:,.0f}" for r in outside) + ")", ""))
    busy = [r["busy"] for r in runs if r["busy"] is not None]
    if busy:
        rows.append(("ingest, Dravon's CPU share in the transfer", f"{benchlib.median(busy) * 100:.0f}% median", ""))
    rows.append(("ingest, peak RSS", f"{max(r['peak_mib'] for r in runs):.1f} MiB (highest run)", "< 60 MB"))
    rows.append(("ingest, records in the file", f"{verified} of {len(runs)} runs complete and in order", "all"))
    rows.append(("yardstick (plain capture script)", f"{ingest['yardstick_rate']:,.0f} records/s", ""))
    for label, rate in formats.items():
        rows.append((f"formatter, {label}", f"{rate:,} records/s", ""))
    for label in ("OutputFileWriter", "open+write+close"):
        if label in append_rows:
            rows.append((f"append, {label}", f"{float(append_rows[label]['lines_per_s']):,.0f} lines/s "
                         f"({append_rows[label]['us_per_line']} us/line)", ""))
    for label, row in wait_rows.items():
        rows.append((f"{label} {args.wait_ms / 1000:g} s", f"{float(row['cpu_s']):.4f} s CPU "
                     f"(wall {row['wall_s']} s)", "< 0.1 s CPU per 10 s"))
    for name, row in chart_rows.items():
        rows.append((f"chart {name}, encode + screen paint / PDF page",
                     f"{float(row['encode_ms']) + float(row['screen_paint_ms']):.2f} ms / {row['pdf_page_ms']} ms", ""))
    rows.append(("chart windows open (offscreen), peak RSS", f"{chart_peak:.1f} MiB", "< 60 MB"))
    rows.append((f"Dravon idle {args.idle_seconds:g} s, no scanner", f"{idle['cpu_s']:.2f} s CPU "
                 f"({idle['steady_cpu_s']:.2f} s after start-up; Xvfb {idle['xvfb_cpu_s']:.2f} s)", "< 0.5 s CPU"))

    rows.append(("Kestrum start to window shown (Xvfb, 10 runs)",
                 f"{wizard_start['median_s'] * 1000:.0f} ms median", "< 0.3 s"))
    rows.append(("Kestrum with the Command Barcodes chart open (Xvfb), peak RSS",
                 f"{wizard_start['chart_peak_mib']:.1f} MiB", "< 60 MB"))
    for label in ("save on disk", "save in RAM"):
        if label in wizard_rows:
            rows.append((f"Kestrum {label}, four copies", f"{float(wizard_rows[label]['ms_median']):.2f} ms median",
                         "< 20 ms apart from sync"))
    rows.append(("Kestrum preview line per change", f"{float(wizard_rows['preview']['us_median']):.1f} us median",
                 "< 1 ms"))
    for label in ("change list", "change box"):
        rows.append((f"Kestrum window, {label} (rule + preview)",
                     f"{float(wizard_rows[label]['us_median']):.1f} us median", ""))

    memory, live, still = mgr["memory"], mgr["live"], mgr["idle"]
    rows.append((f"TK4-MX memory download, {memory['records']} records",
                 f"listed {memory['listed']}, DATA.TXT exact {memory['data_txt_exact']}, shown "
                 f"{memory['shown_after_silence_ms']} ms after the 2 s silence", "all; < 1000 ms"))
    rows.append(("TK4-MX memory download, peak RSS / list repaints",
                 f"{memory['peak_mib']} MiB / {memory['list_paints_during_transfer']} in the transfer", "< 100 MB"))
    rows.append((f"TK4-MX live burst, {live['lines']} lines",
                 f"in order {live['all_in_order']}, shown {live['shown_after_last_byte_ms']} ms after the last "
                 f"byte, worst event wait {live['worst_event_wait_ms']} ms", "all; < 1000 ms; < 100 ms"))
    rows.append((f"TK4-MX connected and idle {still['seconds']} s",
                 f"{still['main_window_core_pct']}% of a core (live window open: "
                 f"{still['live_window_core_pct']}%)", "< 1%"))

    for label, median, worst in bt_latency:
        rows.append((f"Bluetooth, {label}", f"{median} ms median, {worst} ms max", ""))
    for label, share, attempts in bt_wait:
        rows.append((f"Dravon waiting for a Bluetooth scanner, {label}", f"{share}% of a core ({attempts} attempts)",
                     "< 1%"))

    log("\n" + table(rows))
    ok = memory["listed"] == "yes" and memory["data_txt_exact"] == "yes" and live["all_in_order"] == "yes"
    return 0 if verified == len(runs) and ok else 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (benchlib.BenchError, subprocess.CalledProcessError) as error:
        print(f"benchmark failed: {error}", file=sys.stderr)
        sys.exit(1)
