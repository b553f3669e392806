#!/usr/bin/env python3
"""The control of a rate test: wakes on 10 ms deadlines, as a frame timer does (each deadline a
period after the last, a missed one laid a period after now, no catch-up), for SECONDS, and prints
the deadlines it kept a second. On a machine with time for a 10 ms sleeper that is about 100; a
figure well below says the machine, not the program under test, missed its wake-ups.
  tickControl.py SECONDS       the rate over its own SECONDS
  tickControl.py --ticks N     N ticks, then ends, for timing from outside as the program is"""
import sys
import time

PERIOD = 10_000_000


def main():
    count = int(sys.argv[2]) if sys.argv[1:2] == ["--ticks"] else None
    seconds = float(sys.argv[1]) if count is None else 1e9
    start = time.monotonic_ns()
    end = start + int(seconds * 1e9)
    due = start + PERIOD
    ticks = 0
    while True:
        now = time.monotonic_ns()
        if now >= end or ticks == count:
            break
        if now < due:
            time.sleep(min(due, end) / 1e9 - now / 1e9)
            continue
        ticks += 1
        due += PERIOD
        if due <= now:
            due = now + PERIOD
    print(f"{ticks * 1e9 / (time.monotonic_ns() - start):.1f}")


if __name__ == "__main__":
    main()
