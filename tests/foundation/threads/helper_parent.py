#!/usr/bin/env python3
"""A parent of `-exe` helpers: starts a helper, decodes its byte stream with struct and checks
what it says. Usage: helper_parent.py CHECK HELPER [ARGS...]; exits 0 when the check holds and
prints what differed otherwise. CHECK is one of texts, progress, cancel, closed, unknown, flood."""
import os
import struct
import subprocess
import sys
import time

TEXT_TYPES = {0x80: "error", 0x81: "status0", 0x82: "status1", 0x83: "status2"}


class Stream:
    def __init__(self, pipe):
        self.pipe = pipe

    def read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.pipe.read(n - len(data))
            if not chunk:
                raise EOFError("the stream ended inside a message")
            data += chunk
        return data

    def message(self, data_lengths=None):
        """The next message as (kind, value), or None at the end of the stream."""
        head = self.pipe.read(1)
        if not head:
            return None
        t = head[0]
        if t in TEXT_TYPES:
            (n,) = struct.unpack("<H", self.read(2))
            return TEXT_TYPES[t], self.read(n)
        if t == 0x10:
            (value,) = struct.unpack("<d", self.read(8))
            return "progress", value
        if t in (0x11, 0x12, 0x13):
            return {0x11: "indeterminate", 0x12: "determinate", 0x13: "heartbeat"}[t], None
        if t in (0x00, 0x01):
            return ("data" if t == 0x01 else "otherdata"), self.read(data_lengths.pop(0))
        if t == 0x02:
            return "data1", None
        raise ValueError("unknown message type 0x%02x" % t)


failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def start(helper, name):
    return subprocess.Popen(helper + ["-exe", name], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            bufsize=0)


def check_texts(helper):
    p = start(helper, "texts")
    s = Stream(p.stdout)
    got = []
    lengths = [3, 1]  # the data messages' lengths, as the task and its parent agree
    while True:
        m = s.message(data_lengths=lengths)
        if m is None:
            break
        got.append(m)
    expect(p.wait(10) == 0, "exit status")
    kinds = [k for k, _ in got]
    expect(kinds == ["status0", "status1", "status2", "error", "indeterminate", "determinate", "data",
                     "data1", "otherdata"], "kinds %r" % kinds)
    values = dict(got[:4])
    expect(values["status0"] == b"a" * 65535, "65535 bytes are written whole")
    expect(values["status1"] == b"b" * 65535, "65536 bytes are cut to 65535: %d" % len(values["status1"]))
    expect(values["status2"] == "\u00e9".encode() * 32767, "a cut at a character boundary: %d" %
           len(values["status2"]))
    values["status2"].decode("utf-8")
    expect(values["error"] == b"The file could not be read.", "error text")
    expect(got[6][1] == b"abc" and got[8][1] == b"q", "data bytes")


def check_progress(helper):
    p = start(helper, "progress")
    s = Stream(p.stdout)
    progress, beats, times = [], [], []
    began = time.monotonic()
    while True:
        m = s.message()
        if m is None:
            break
        if m[0] == "progress":
            progress.append(m[1])
        if m[0] == "heartbeat":
            beats.append(time.monotonic() - began)
    expect(p.wait(10) == 0, "exit status")
    # 100 reports at once: the first is written, then only the final 1.0.
    expect(progress == [0.0, 1.0], "progress %r" % progress)
    # A 2.5 s sleep checks Idle every 300 ms: a heartbeat at its start and one a second after.
    expect(3 <= len(beats) <= 4, "heartbeats at %r" % beats)
    gaps = [b - a for a, b in zip(beats, beats[1:])]
    # Read times jitter on a busy machine; beats a second apart never read closer than half that.
    expect(all(g >= 0.5 for g in gaps), "heartbeats a second apart: %r" % gaps)


def check_cancel(helper):
    p = start(helper, "sleeper")
    s = Stream(p.stdout)
    expect(s.message() == ("status0", b"sleeping"), "sleeping")
    expect(s.message() == ("heartbeat", None), "a heartbeat from the sleep's first Idle")
    time.sleep(0.1)
    closed = time.monotonic_ns()
    p.stdin.close()
    rest = []
    while True:
        m = s.message()
        if m is None:
            break
        rest.append(m)
    # The helper says when its sleep ended on the same (monotonic) clock.
    ended = [int(v.split(b" ")[1]) for k, v in rest if k == "status0" and v.startswith(b"cancelled ")]
    expect(len(ended) == 1, "cancelled: %r" % rest)
    if ended:
        took = (ended[0] - closed) / 1e9
        expect(took < 0.3, "the sleep ended %.3f s after standard input closed" % took)
    expect(p.wait(10) == 1, "a result other than 0 exits 1")


def check_closed(helper):
    # The parent stops reading and closes both pipes: the helper is not killed by SIGPIPE, it
    # sees the cancel at its next Idle and ends with its own result.
    p = start(helper, "chatter")
    Stream(p.stdout).message()
    p.stdout.close()
    p.stdin.close()
    status = p.wait(10)
    expect(status == 1, "exit status %r" % status)


def check_unknown(helper):
    p = subprocess.run(helper + ["-exe", "nosuchtask"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=10)
    expect(p.returncode == 1, "exit status %r" % p.returncode)
    expect(p.stdout == b"", "nothing written: %r" % p.stdout[:40])


def check_flood(helper):
    began = time.monotonic()
    p = start(helper, "flood")
    s = Stream(p.stdout)
    count = 0
    while True:
        m = s.message()
        if m is None:
            break
        if m[0] == "status0":
            count += 1
    took = time.monotonic() - began
    expect(p.wait(10) == 0 and count == 100000, "%d messages" % count)
    print("flood: 100000 status messages in %.3f s" % took)


def main():
    check, helper = sys.argv[1], sys.argv[2:]
    globals()["check_" + check](helper)
    for f in failures:
        print("FAILED:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
