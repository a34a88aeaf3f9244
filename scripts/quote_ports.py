#!/usr/bin/env python3
"""Prints the port of every server in a quote-server list file (GBK XML), one a line."""
import re
import sys
import xml.etree.ElementTree as ET

text = open(sys.argv[1], "rb").read().decode("gbk")
text = re.sub(r"^<\?xml[^>]*\?>", "", text.lstrip())
root = ET.fromstring("<root>" + text + "</root>")
for lst in root:
    for server in lst:
        port = server.get("port")
        if port:
            print(int(port))
