#!/usr/bin/env python3
"""Prints the ports that the shipped settings of a program folder's Setting/ name, one
"<kind> <port>" a line (or only the ports of one kind):
  quote     every server of quote_server.xml
  trade     config.ini's trade_svr
  push      config.ini's broadcast_svr
  bulletin  Other.xml item 3
  news      frame.cfg entry 13 (the first category's list address)
Usage: shipped_ports.py SETTING_FOLDER [KIND]"""
import os
import re
import sys
import urllib.parse
import xml.etree.ElementTree as ET


def xml_items(path):
    text = open(path, "rb").read().decode("gbk")
    text = re.sub(r"^<\?xml[^>]*\?>", "", text.lstrip())
    return ET.fromstring("<root>" + text + "</root>")


def ini_value(path, key):
    for line in open(path, "rb").read().decode("gbk").splitlines():
        k, sep, v = line.partition("=")
        if sep and k.strip().lower() == key.lower():
            return v.strip()
    return ""


def url_port(text):
    m = re.search(r":(\d+)/?$", text)
    return int(m.group(1)) if m else None


def ports(folder):
    out = []
    for lst in xml_items(os.path.join(folder, "quote_server.xml")):
        for server in lst:
            if server.get("port"):
                out.append(("quote", int(server.get("port"))))
    config = os.path.join(folder, "config.ini")
    for kind, key in (("trade", "trade_svr"), ("push", "broadcast_svr")):
        port = url_port(ini_value(config, key))
        if port:
            out.append((kind, port))
    for item in xml_items(os.path.join(folder, "Other.xml")):
        if item.get("id") == "3" and item.get("port"):
            out.append(("bulletin", int(item.get("port"))))
    port = news_port(os.path.join(folder, "frame.cfg"))
    if port:
        out.append(("news", port))
    return out


def news_port(path):
    for line in open(path, "rb").read().decode("gbk").splitlines():
        parts = line.strip().split(";")
        if len(parts) < 3 or parts[1] != "13":
            continue
        for value in parts[2:]:
            pieces = value.split(",")
            if len(pieces) >= 3:
                return urllib.parse.urlsplit(pieces[1]).port or 80
    return None


if __name__ == "__main__":
    kind = sys.argv[2] if len(sys.argv) > 2 else None
    for k, p in ports(sys.argv[1]):
        if kind is None:
            print(k, p)
        elif k == kind:
            print(p)
