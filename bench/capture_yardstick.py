#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The yardstick for Dravon's download speed: the plainest capture that still does the same job.

No window, no event loop: open the serial device, raw mode, send the download command BA 05 16, read until the
scanner has been silent for 2 s, cut the stream into records at CR (NUL bytes dropped, as Dravon does), and
append each record followed by "|" and CR LF to the output file, opening and closing the file for every line.
Whatever Dravon does beyond this (the window, the raw copy, the checks) should cost little next to it.

Usage: capture_yardstick.py DEVICE OUTPUT [--silence SECONDS]
Prints one line: "yardstick records=N transfer_s=T records_per_s=R" (T from the first byte to the last record).
"""

import argparse
import os
import select
import sys
import termios
import time
import tty

DOWNLOAD_FRAME = bytes([0xBA, 0x05, 0x16])


def append_line(path, line):
    fd = os.open(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o666)
    try:
        os.write(fd, line)
    finally:
        os.close(fd)


def capture(device, output, silence=2.0):
    fd = os.open(device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        tty.setraw(fd)
        termios.tcflush(fd, termios.TCIOFLUSH)
        # Start from an empty file, like Dravon's overwrite mode.
        os.close(os.open(output, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666))
        os.write(fd, DOWNLOAD_FRAME)

        poller = select.poll()
        poller.register(fd, select.POLLIN)
        current = bytearray()
        records = 0
        first_byte = None
        last_record = None
        last_byte = time.monotonic()
        while True:
            left = silence - (time.monotonic() - last_byte)
            if left <= 0:
                break
            if not poller.poll(left * 1000):
                continue
            try:
                chunk = os.read(fd, 65536)
            except BlockingIOError:
                continue
            if not chunk:
                break  # the other side hung up
            now = time.monotonic()
            last_byte = now
            if first_byte is None:
                first_byte = now
            pieces = chunk.split(b"\r")
            for piece in pieces[:-1]:
                current += piece
                append_line(output, bytes(current.replace(b"\0", b"")) + b"|\r\n")
                current.clear()
                records += 1
            current += pieces[-1]
            if len(pieces) > 1:
                last_record = time.monotonic()
        transfer = (last_record - first_byte) if records and last_record else 0.0
        return records, transfer
    finally:
        os.close(fd)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("device")
    parser.add_argument("output")
    parser.add_argument("--silence", type=float, default=2.0)
    args = parser.parse_args()
    records, transfer = capture(args.device, args.output, args.silence)
    rate = records / transfer if transfer > 0 else 0.0
    print(f"yardstick records={records} transfer_s={transfer:.4f} records_per_s={rate:.0f}")
    return 0 if records else 1


if __name__ == "__main__":
    sys.exit(main())
