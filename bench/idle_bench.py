#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Idle benchmark: Dravon waiting for a scanner that never answers, its window on a real X server.

Dravon asks for the scanner about every 2 s and never ends by itself while nobody answers, so it is stopped
with SIGTERM after the measured span. Reported: Dravon's CPU time (utime + stime from /proc/<pid>/stat) after
the whole span, the part of it spent after the first few seconds of start-up, and the X server's CPU time
over the same span (every blink of "Off Line" is a repaint there).

Usage: idle_bench.py --bin BUILD/bin [--seconds 60]
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no caches in the source folder

import benchlib  # noqa: E402

SETTLE_S = 5.0


def run(binaries, seconds=60.0, log=print):
    binaries = os.path.abspath(binaries)
    work = benchlib.new_temp_dir("idle-")
    try:
        benchlib.write_config(work)
        ports = os.path.join(work, "ports")
        with benchlib.XServer() as x, benchlib.ScannerSim(os.path.join(binaries, "scanner-sim"), ports, "--silent"):
            env = benchlib.dravon_environment(x.display, ports, work)
            x_cpu_before = benchlib.cpu_seconds_of(x.proc.pid)
            with open(os.path.join(work, "stderr.txt"), "wb") as err:
                proc = subprocess.Popen([os.path.join(binaries, "Dravon")], cwd=work, env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
                try:
                    started = time.monotonic()
                    time.sleep(SETTLE_S)
                    settled_cpu = benchlib.cpu_seconds_of(proc.pid)
                    time.sleep(max(0.0, started + seconds - time.monotonic()))
                    if proc.poll() is not None:
                        raise benchlib.BenchError(f"Dravon ended by itself with {proc.returncode} while waiting")
                    total_cpu = benchlib.cpu_seconds_of(proc.pid)
                    x_cpu = benchlib.cpu_seconds_of(x.proc.pid) - x_cpu_before
                    elapsed = time.monotonic() - started
                finally:
                    benchlib.stop_process(proc)
        result = {
            "seconds": elapsed,
            "cpu_s": total_cpu,
            "steady_cpu_s": total_cpu - settled_cpu,
            "steady_seconds": elapsed - SETTLE_S,
            "xvfb_cpu_s": x_cpu,
        }
        log(f"idle: Dravon used {total_cpu:.2f} s CPU in {elapsed:.1f} s waiting "
            f"({result['steady_cpu_s']:.2f} s after the first {SETTLE_S:.0f} s); Xvfb {x_cpu:.2f} s")
        return result
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="folder with Dravon and scanner-sim")
    parser.add_argument("--seconds", type=float, default=60.0)
    args = parser.parse_args()
    run(args.bin, args.seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
