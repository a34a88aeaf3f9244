#!/usr/bin/env python3
"""The main job as a new user runs it: scripts/run.sh with a fresh home, configuration and
runtime folder and no display, over an existing build.

Usage: run_main_job.py SOURCE_DIR BUILD_DIR [--offline]
Online: the demo account is printed, every peer printed READY and listens on the port its
shipped file names, the login window's screenshot is not blank; offline: no shipped port
listens. In both, a TERM to the script leaves no process of it behind. Prints
"N passed, N failed"."""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

SRC, BUILD = sys.argv[1], sys.argv[2]
OFFLINE = "--offline" in sys.argv[3:]
sys.path.insert(0, os.path.join(SRC, "scripts"))
import shipped_ports  # noqa: E402

checks = []


def check(name, ok, detail=""):
    checks.append(ok)
    print("%s: %s%s" % ("ok" if ok else "FAILED", name, "" if ok or not detail else " (%s)" % detail))


def listening(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=2):
            return True
    except OSError:
        return False


def group_alive(pgid):
    out = subprocess.run(["ps", "-o", "pid=", "-g", str(pgid)], capture_output=True, text=True).stdout
    return [p for p in out.split() if p.strip()]


def main():
    home = tempfile.mkdtemp(prefix="zy_runjob_")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "ZY_HEADLESS", "WAYLAND_DISPLAY")}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=os.path.join(home, "run"),
               BUILD_DIR=BUILD, RUN_SCREENSHOT_DELAY="10")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    shot = os.path.join(BUILD, "run-screenshot.png")
    if os.path.exists(shot):
        os.remove(shot)
    args = ["bash", os.path.join(SRC, "scripts", "run.sh")] + (["--offline"] if OFFLINE else [])
    proc = subprocess.Popen(args, cwd=SRC, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, start_new_session=True)
    lines = []
    done = threading.Event()

    def reader():
        for line in proc.stdout:
            lines.append(line.rstrip("\n"))
            print("  | " + lines[-1])
            if "screenshot of display" in line or "could not take a screenshot" in line:
                done.set()
        done.set()

    threading.Thread(target=reader, daemon=True).start()
    done.wait(300)
    text = "\n".join(lines)
    ports = shipped_ports.ports(os.path.join(BUILD, "dist", "Setting"))
    if OFFLINE:
        check("no peer started", "offline: no peer started" in text)
        for kind, port in ports:
            check("%s port %d does not listen" % (kind, port), not listening(port))
    else:
        check("the demo account is printed", re.search(r"demo account: login id \S+, password \S+", text) is not None)
        for kind, port in ports:
            check("%s peer listens on its shipped port %d" % (kind, port), listening(port))
        for log in ("exchange_sim.log", "bulletin_server.log"):
            path = os.path.join(BUILD, log)
            check("%s has READY" % log, os.path.exists(path) and "READY" in open(path, errors="replace").read())
    colours = 0
    if os.path.exists(shot):
        out = subprocess.run(["identify", "-format", "%k", shot], capture_output=True, text=True).stdout
        colours = int(out) if out.strip().isdigit() else 0
    check("the login window's screenshot is not blank", colours > 16, "%d colours" % colours)
    pgid = proc.pid
    os.kill(proc.pid, signal.SIGTERM)
    try:
        proc.wait(60)
    except subprocess.TimeoutExpired:
        pass
    left = []
    for _ in range(100):
        left = group_alive(pgid)
        if not left:
            break
        time.sleep(0.1)
    check("a TERM leaves no process of the script behind", not left, " ".join(left))
    for p in left:
        try:
            os.kill(int(p), signal.SIGKILL)
        except (OSError, ValueError):
            pass
    subprocess.run(["rm", "-rf", home])
    passed = sum(1 for c in checks if c)
    print("%d passed, %d failed" % (passed, len(checks) - passed))
    return 0 if passed == len(checks) else 1


sys.exit(main())
