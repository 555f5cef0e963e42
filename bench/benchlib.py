# SPDX-License-Identifier: GPL-3.0-or-later
"""Shared pieces of the benchmark drivers: a private X server, the scanner simulator, Dravon's work folder.

Standard library only, so the benchmarks run on any machine that can build the suite.
"""

import os
import signal
import statistics
import subprocess
import tempfile
import time

# The wizard's reset values: output to OUTPUT.TXT, "|" after each record, "<EOT>" as the last line,
# COM1 at 9600, overwrite, clear the scanner afterwards, no splash window, no quantities.
KOVWIZ_CFG_LINES = [
    '"OUTPUT.TXT"',
    '"0",""',
    '"NONE","124","124","124","124"',
    '"0",""',
    '1,"<EOT>"',
    '"Com-1","9600"',
    '"0"',
    '"1"',
    '"0"',
    '"0"',
    '"VARIABLE","NONE","VARIABLE","NONE"',
    '"N","N"',
    '"0"',
    '"0"',
]
OUTPUT_NAME = "OUTPUT.TXT"
END_MESSAGE_LINE = b"<EOT>"


class BenchError(RuntimeError):
    """Something failed that makes a figure meaningless (not a slow result: those are only reported)."""


def write_config(folder):
    with open(os.path.join(folder, "kovwiz.cfg"), "wb") as cfg:
        cfg.write(b"".join(line.encode("ascii") + b"\r\n" for line in KOVWIZ_CFG_LINES))


def stop_process(proc, sig=signal.SIGTERM, grace=5.0):
    """Ends one process we started, by its own id, and reaps it."""
    if proc is None or proc.poll() is not None:
        return
    try:
        os.kill(proc.pid, sig)
    except ProcessLookupError:
        return
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        os.kill(proc.pid, signal.SIGKILL)
        proc.wait()


class XServer:
    """Xvfb on the first free display number, without a window manager, as a bare desktop would be."""

    def __init__(self, first_display=90, last_display=400):
        self.proc = None
        self.display = None
        for number in range(first_display, last_display):
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            proc = subprocess.Popen(
                ["Xvfb", f":{number}", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if self._wait_until_up(proc, number):
                self.proc, self.display = proc, f":{number}"
                return
            stop_process(proc)  # lost a race for this number to someone else: take the next one
        raise BenchError("no free X display number for Xvfb")

    @staticmethod
    def _wait_until_up(proc, number, limit=10.0):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                return False
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return True
            time.sleep(0.02)
        return False

    def close(self):
        stop_process(self.proc)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class ScannerSim:
    """scanner-sim on a fresh folder; the link is <ports>/COM1 once it printed its ready line."""

    def __init__(self, binary, ports_dir, *options):
        self.ports_dir = ports_dir
        self.proc = subprocess.Popen([binary, "--dir", ports_dir, *options], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = self.proc.stdout.readline().decode(errors="replace").strip()
        if not line.startswith("ready "):
            stop_process(self.proc)
            raise BenchError(f"scanner-sim did not come up (said {line!r})")
        self.link = line[len("ready "):]

    def close(self):
        stop_process(self.proc)
        self.proc.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def dravon_environment(display, ports_dir, work_dir):
    env = dict(os.environ)
    # A real X server, never the offscreen platform: repainting is part of what a download costs.
    for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    env["DISPLAY"] = display
    env["SPP_PORTS_DIR"] = ports_dir
    env["XDG_DATA_HOME"] = os.path.join(work_dir, "data")
    runtime = os.path.join(work_dir, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env["XDG_RUNTIME_DIR"] = runtime
    return env


def new_temp_dir(prefix):
    return tempfile.mkdtemp(prefix=prefix)


def cpu_seconds_of(pid):
    """utime + stime of a running process, from /proc/<pid>/stat."""
    with open(f"/proc/{pid}/stat", "rb") as stat:
        text = stat.read().decode()
    # The command name may hold blanks and parentheses: the fields start after its last ')'.
    fields = text[text.rindex(")") + 2:].split()
    ticks = int(fields[11]) + int(fields[12])  # fields 14 and 15 of the whole line
    return ticks / os.sysconf("SC_CLK_TCK")


def median(values):
    return statistics.median(values)
