#!/usr/bin/env python3
"""Prints the port of the news service that frame entry 13 of a frame.cfg (GBK) names: the port
of the first category's list address."""
import sys
import urllib.parse

for line in open(sys.argv[1], "rb").read().decode("gbk").splitlines():
    parts = line.strip().split(";")
    if len(parts) < 3 or parts[1] != "13":
        continue
    for value in parts[2:]:
        pieces = value.split(",")
        if len(pieces) >= 3:
            print(urllib.parse.urlsplit(pieces[1]).port or 80)
            sys.exit(0)
sys.exit(1)
