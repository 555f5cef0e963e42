#!/usr/bin/env python3
"""Start-up benchmark: from starting Kestrum to its window being mapped on a real X server without a window manager.

The moment is taken from the X server itself: this script listens for MapNotify on the root window through
libX11 (ctypes, no extra package), so it sees the wizard's top-level window appear exactly when the server does.
Each run starts Kestrum in a fresh folder holding the wizard's reset values as kovwiz.cfg (so no message box
comes first), waits for the map and ends it. One run to warm the disk cache is not counted.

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
        """The monotonic time at which a top-level window (not a popup) was mapped."""
        event = XEvent()
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, ctypes.byref(event))
                if event.type == MAP_NOTIFY and not event.xmap.override_redirect:
                    return time.monotonic()
            if proc.poll() is not None:
                raise benchlib.BenchError(f"Kestrum ended with {proc.returncode} before showing its window")
            select.select([self.fd], [], [], 0.05)
        raise benchlib.BenchError("Kestrum showed no window within 10 s")

    def close(self):
        self.x.XCloseDisplay(self.dpy)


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
                        shown = watcher.wait_for_top_level_map(proc)
                    finally:
                        benchlib.stop_process(proc)
                    if n > 0:
                        times.append(shown - started)
                    if sorted(os.listdir(folder)) != ["kovwiz.cfg"]:
                        raise benchlib.BenchError(f"Kestrum left files in its folder: {os.listdir(folder)}")
            finally:
                watcher.close()
        result = {"median_s": benchlib.median(times), "times": times}
        log("wizard start-up to window shown: " + ", ".join(f"{t * 1000:.0f}" for t in times)
            + f" ms; median {result['median_s'] * 1000:.0f} ms")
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
