#!/usr/bin/env python3
"""Every port that a shipped file names is different, and the main job starts a peer on each
kind of them from the same file (never from a number of its own).
Usage: shipped_ports_check.py SOURCE_DIR. Prints "N passed, N failed"."""
import os
import re
import sys

SRC = sys.argv[1]
sys.path.insert(0, os.path.join(SRC, "scripts"))
import shipped_ports  # noqa: E402

checks = []


def check(name, ok):
    checks.append(ok)
    print("%s: %s" % ("ok" if ok else "FAILED", name))


ports = shipped_ports.ports(os.path.join(SRC, "bundle", "Setting"))
numbers = [p for _, p in ports]
check("the shipped files name ports (%s)" % ", ".join("%s %d" % kp for kp in ports), len(ports) >= 5)
check("every shipped port is different", len(set(numbers)) == len(numbers))
run = open(os.path.join(SRC, "scripts", "run.sh")).read()
for kind in sorted({k for k, _ in ports}):
    started = ('shipped_ports.py "$BUILD/dist/Setting" %s)' % kind) in run
    check("run.sh starts the %s peer on its shipped port" % kind, started)
for p in numbers:
    check("run.sh names no port %d of its own" % p, re.search(r"\b%d\b" % p, run) is None)
passed = sum(checks)
print("%d passed, %d failed" % (passed, len(checks) - passed))
sys.exit(0 if passed == len(checks) else 1)
