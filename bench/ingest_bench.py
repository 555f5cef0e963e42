#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Ingest benchmark: 20,000 records pushed at full pseudo-terminal speed into Dravon, its window on a real X server.

Each run: a fresh scanner-sim with --generate N, a fresh work folder holding only kovwiz.cfg, Xvfb without a
window manager, and Dravon left to end by itself (about 10 s of fixed protocol pauses plus the transfer).
Per run it reports
  - Dravon's own transfer time from its summary line (first byte to last complete record),
  - the same span measured from outside, by watching the output file grow (first line to the N-th line),
  - peak resident memory (/usr/bin/time -v, else VmHWM sampled from /proc),
  - whether every record reached the file, in order, as "<record>|", compared with a plain capture of what the
    same simulator sends (capture_yardstick.py), and the "<EOT>" end line.

Usage: ingest_bench.py --bin BUILD/bin [--runs 3] [--records 20000]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no caches in the source folder

import benchlib  # noqa: E402
import capture_yardstick  # noqa: E402

SUMMARY = re.compile(rb"Dravon: done: \d+ of (\d+) records received, (\d+) lines written to .* \(transfer ([0-9.]+) s\)")
POLL_INTERVAL_S = 0.002


def reference_capture(binaries, records):
    """What the simulator sends for --generate N, captured by the yardstick; also its own rate."""
    work = benchlib.new_temp_dir("yardstick-")
    try:
        with benchlib.ScannerSim(os.path.join(binaries, "scanner-sim"), os.path.join(work, "ports"),
                                 "--generate", str(records)) as sim:
            output = os.path.join(work, "capture.txt")
            count, transfer = capture_yardstick.capture(sim.link, output)
        with open(output, "rb") as f:
            lines = f.read().split(b"\r\n")
        if count != records or lines[-1] != b"" or len(lines) != records + 1:
            raise benchlib.BenchError(f"the yardstick captured {count} records, not {records}")
        return lines[:-1], count / transfer
    finally:
        shutil.rmtree(work, ignore_errors=True)


class FileWatcher:
    """Counts the output file's lines as they appear, reading only what was added since the last look."""

    def __init__(self, path, cpu_clock):
        self.path = path
        self.cpu_clock = cpu_clock
        self.offset = 0
        self.lines = 0
        self.first_line_at = None
        self.target_at = None
        self.first_line_cpu = None
        self.target_cpu = None

    def look(self, target):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                added = f.read()
        except FileNotFoundError:
            return
        now = time.monotonic()
        if not added:
            return
        self.offset += len(added)
        self.lines += added.count(b"\n")
        if self.lines >= 1 and self.first_line_at is None:
            self.first_line_at = now
            self.first_line_cpu = self.cpu_clock()
        if self.lines >= target and self.target_at is None:
            self.target_at = now
            self.target_cpu = self.cpu_clock()


class DravonCpu:
    """Dravon's own CPU time in seconds (/proc/<pid>/schedstat, nanoseconds), also when /usr/bin/time runs it."""

    def __init__(self, proc, wrapped):
        self.proc = proc
        self.wrapped = wrapped
        self.pid = None if wrapped else proc.pid

    def _find_pid(self):
        if self.pid is None:
            try:
                with open(f"/proc/{self.proc.pid}/task/{self.proc.pid}/children") as children:
                    found = children.read().split()
                self.pid = int(found[0]) if found else None
            except (FileNotFoundError, ProcessLookupError):
                pass
        return self.pid

    def __call__(self):
        pid = self._find_pid()
        if pid is None:
            return None
        try:
            with open(f"/proc/{pid}/schedstat") as stat:
                return int(stat.read().split()[0]) / 1e9
        except (FileNotFoundError, ProcessLookupError):
            return None


def vm_hwm_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return None


def one_run(binaries, display, records, reference):
    work = benchlib.new_temp_dir("ingest-")
    try:
        benchlib.write_config(work)
        ports = os.path.join(work, "ports")
        with benchlib.ScannerSim(os.path.join(binaries, "scanner-sim"), ports, "--generate", str(records)):
            env = benchlib.dravon_environment(display, ports, work)
            time_report = os.path.join(work, "time.txt")
            stderr_path = os.path.join(work, "stderr.txt")
            dravon = os.path.join(binaries, "Dravon")
            use_time = os.access("/usr/bin/time", os.X_OK)
            command = ["/usr/bin/time", "-v", "-o", time_report, dravon] if use_time else [dravon]
            peak_kib = 0
            started = time.monotonic()
            with open(stderr_path, "wb") as err:
                proc = subprocess.Popen(command, cwd=work, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=err)
                watcher = FileWatcher(os.path.join(work, benchlib.OUTPUT_NAME), DravonCpu(proc, use_time))
                try:
                    deadline = started + 120
                    next_hwm = 0.0
                    while proc.poll() is None:
                        if time.monotonic() > deadline:
                            raise benchlib.BenchError("Dravon did not end within 120 s")
                        watcher.look(records)
                        if not use_time and time.monotonic() >= next_hwm:
                            peak_kib = max(peak_kib, vm_hwm_kib(proc.pid) or 0)
                            next_hwm = time.monotonic() + 0.05
                        time.sleep(POLL_INTERVAL_S)
                finally:
                    benchlib.stop_process(proc)
            wall = time.monotonic() - started
            watcher.look(records)

        with open(stderr_path, "rb") as f:
            stderr = f.read()
        match = SUMMARY.search(stderr)
        if proc.returncode != 0 or not match:
            raise benchlib.BenchError(f"Dravon ended with {proc.returncode}: {stderr.decode(errors='replace')}")
        total, written, transfer = int(match.group(1)), int(match.group(2)), float(match.group(3))

        dravon_cpu = None
        if use_time:
            with open(time_report) as f:
                report = f.read()
            peak_kib = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", report).group(1))
            user = float(re.search(r"User time \(seconds\): ([0-9.]+)", report).group(1))
            system = float(re.search(r"System time \(seconds\): ([0-9.]+)", report).group(1))
            dravon_cpu = user + system

        with open(os.path.join(work, benchlib.OUTPUT_NAME), "rb") as f:
            lines = f.read().split(b"\r\n")
        problems = []
        if lines[-1] != b"":
            problems.append("the file does not end with CR LF")
        lines = lines[:-1]
        if len(lines) != records + 1:
            problems.append(f"{len(lines)} lines instead of {records} records and the end line")
        if lines[:records] != reference:
            wrong = next((i for i, (a, b) in enumerate(zip(lines, reference)) if a != b), min(len(lines), records))
            problems.append(f"record line {wrong + 1} differs from what the simulator sent")
        if not lines or lines[-1] != benchlib.END_MESSAGE_LINE:
            problems.append("the last line is not <EOT>")
        if written != records or total != records:
            problems.append(f"Dravon says {written} of {total}")

        outside = None
        busy = None
        if watcher.first_line_at is not None and watcher.target_at is not None:
            outside = watcher.target_at - watcher.first_line_at
            if outside > 0 and watcher.first_line_cpu is not None and watcher.target_cpu is not None:
                busy = (watcher.target_cpu - watcher.first_line_cpu) / outside
        return {
            "transfer_s": transfer,
            "rate": records / transfer if transfer > 0 else 0.0,
            "outside_s": outside,
            "outside_rate": (records - 1) / outside if outside else None,
            "peak_mib": peak_kib / 1024,
            "cpu_s": dravon_cpu,
            "busy": busy,  # Dravon's CPU share while the lines appeared: near 1.0 means it is the bottleneck
            "wall_s": wall,
            "verified": not problems,
            "problems": problems,
        }
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run(binaries, runs=3, records=20000, log=print):
    binaries = os.path.abspath(binaries)  # Dravon runs in its own work folder
    reference, yardstick_rate = reference_capture(binaries, records)
    log(f"yardstick: plain capture of {records} records at {yardstick_rate:.0f} records/s")
    results = []
    with benchlib.XServer() as x:
        for n in range(runs):
            r = one_run(binaries, x.display, records, reference)
            outside = (f"{r['outside_rate']:.0f} records/s outside ({r['outside_s']:.3f} s)"
                       if r["outside_rate"] else "outside: not seen")
            cpu = f", CPU {r['cpu_s']:.2f} s" if r["cpu_s"] is not None else ""
            if r["busy"] is not None:
                cpu += f" ({r['busy'] * 100:.0f}% busy during the transfer)"
            log(f"ingest run {n + 1}: {r['rate']:.0f} records/s (transfer {r['transfer_s']:.3f} s), {outside}, "
                f"peak RSS {r['peak_mib']:.1f} MiB{cpu}, wall {r['wall_s']:.1f} s, "
                f"{'all records verified' if r['verified'] else 'PROBLEMS: ' + '; '.join(r['problems'])}")
            results.append(r)
    return {"runs": results, "yardstick_rate": yardstick_rate, "records": records}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="folder with Dravon and scanner-sim")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--records", type=int, default=20000)
    args = parser.parse_args()
    result = run(args.bin, args.runs, args.records)
    rates = [r["rate"] for r in result["runs"]]
    print(f"ingest median: {benchlib.median(rates):.0f} records/s over {len(rates)} runs")
    return 0 if all(r["verified"] for r in result["runs"]) else 1


if __name__ == "__main__":
    sys.exit(main())
