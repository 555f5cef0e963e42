#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up benchmark: from starting Kestrum to its window being mapped on a real X server without a window manager;
then its peak memory with the "Command Barcodes" chart window open.

The moment is taken from the X server itself: this script listens for MapNotify on the root window through
libX11 (ctypes, no extra package), so it sees the wizard's top-level window appear exactly when the server does.
Each run starts Kestrum in a fresh folder holding the wizard's reset values as kovwiz.cfg (so no message box
comes first), waits for the map and ends it. One run to warm the disk cache is not counted. The last run
clicks "Command Barcodes" through XTest, waits for the chart window and reads the peak resident size (VmHWM).

Usage: wizard_start_bench.py --bin BUILD/bin [--runs 10]
"""

import argparse
import ctypes
import os
import select
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no caches in the source folder

import benchlib  # noqa: E402

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
MAP_NOTIFY = 19
# The middle of "Command Barcodes" (twips 4500, 60, 1815 x 435) in the wizard's window, in pixels.
COMMAND_BARCODES = (300 + 60, 4 + 14)


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent), ("pad", ctypes.c_long * 24)]


class MapWatcher:
    """A client of the X server that hears about every window mapped on the root window."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise benchlib.BenchError(f"cannot open X display {display}")
        self.x.XSelectInput(self.dpy, self.x.XDefaultRootWindow(self.dpy), SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XFlush(self.dpy)
        self.fd = self.x.XConnectionNumber(self.dpy)

    def drain(self):
        event = XEvent()
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, ctypes.byref(event))

    def wait_for_top_level_map(self, proc, limit=10.0):
        """The monotonic time at which a top-level window (not a popup) was mapped, and that window."""
        event = XEvent()
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, ctypes.byref(event))
                if event.type == MAP_NOTIFY and not event.xmap.override_redirect:
                    return time.monotonic(), event.xmap.window
            if proc.poll() is not None:
                raise benchlib.BenchError(f"Kestrum ended with {proc.returncode} before showing its window")
            select.select([self.fd], [], [], 0.05)
        raise benchlib.BenchError("Kestrum showed no window within 10 s")

    def click(self, window, x, y):
        """A left click at (x, y) inside the window, as the pointer would make it."""
        xtst = ctypes.CDLL("libXtst.so.6")
        xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                              ctypes.c_ulong]
        xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                                 ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        root_x, root_y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x.XTranslateCoordinates(self.dpy, window, self.x.XDefaultRootWindow(self.dpy), x, y,
                                     ctypes.byref(root_x), ctypes.byref(root_y), ctypes.byref(child))
        xtst.XTestFakeMotionEvent(self.dpy, -1, root_x.value, root_y.value, 0)
        xtst.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        xtst.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        self.x.XFlush(self.dpy)

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def peak_resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    raise benchlib.BenchError("no VmHWM in /proc/<pid>/status")


def chart_peak(watcher, proc, window):
    """Opens the chart from the wizard's window and gives the wizard's peak memory once it has been drawn."""
    time.sleep(0.3)  # the wizard paints and starts listening before the click
    watcher.drain()
    watcher.click(window, *COMMAND_BARCODES)
    watcher.wait_for_top_level_map(proc)
    time.sleep(1.0)  # drawn and settled
    return peak_resident_mib(proc.pid)


def run(binaries, runs=10, log=print):
    binaries = os.path.abspath(binaries)
    work = benchlib.new_temp_dir("wizard-start-")
    try:
        with benchlib.XServer() as x:
            watcher = MapWatcher(x.display)
            env = benchlib.dravon_environment(x.display, os.path.join(work, "ports"), work)
            env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
            times = []
            try:
                for n in range(runs + 1):
                    folder = os.path.join(work, f"run{n}")
                    os.makedirs(folder)
                    benchlib.write_config(folder)
                    watcher.drain()
                    started = time.monotonic()
                    proc = subprocess.Popen([os.path.join(binaries, "Kestrum")], cwd=folder, env=env,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
                    try:
                        shown, window = watcher.wait_for_top_level_map(proc)
                        if n == runs:
                            peak_mib = chart_peak(watcher, proc, window)
                    finally:
                        benchlib.stop_process(proc)
                    if n > 0:
                        times.append(shown - started)
                    if sorted(os.listdir(folder)) != ["kovwiz.cfg"]:
                        raise benchlib.BenchError(f"Kestrum left files in its folder: {os.listdir(folder)}")
            finally:
                watcher.close()
        result = {"median_s": benchlib.median(times), "times": times, "chart_peak_mib": peak_mib}
        log("wizard start-up to window shown: " + ", ".join(f"{t * 1000:.0f}" for t in times)
            + f" ms; median {result['median_s'] * 1000:.0f} ms")
        log(f"wizard peak memory with the Command Barcodes chart open: {peak_mib:.1f} MiB")
        return result
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="folder with Kestrum")
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    run(args.bin, args.runs)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (benchlib.BenchError, subprocess.CalledProcessError) as error:
        print(f"benchmark failed: {error}", file=sys.stderr)
        sys.exit(1)
