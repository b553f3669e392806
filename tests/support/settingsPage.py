#!/usr/bin/env python3
"""The options of an xscreensaver settings page (plx.xml), as the settings tool adds them to
the command line: one line per option, "KIND|TEXT|COLOUR" (numbers at their ends, their
default and their middle; each choice; each box set and unset). COLOUR is a background
choice's colour as RRGGBB, else empty. The last line changes every widget at once (to each
choice's last one).

  settingsPage.py PAGE
"""
import sys, xml.etree.ElementTree as ET
page = ET.parse(sys.argv[1]).getroot()
every = []
last_colour = ""
def out(kind, text, colour=""):
    print(f"{kind}|{text}|{colour}")
for w in page.iter():
    if w.tag == "number":
        lo, hi, d = w.get("low"), w.get("high"), w.get("default")
        for v in (lo, hi, d, str((int(lo) + int(hi)) // 2)):
            out("number " + w.get("id"), w.get("arg").replace("%", v))
        every.append(w.get("arg").replace("%", hi))
    elif w.tag == "select":
        for o in w.findall("option"):
            text, colour = o.get("arg-set", ""), ""
            if w.get("id") == "background":
                v = text.split()[-1] if text else "16711680"  # the default: blue
                if v.isdigit():
                    value = int(v)
                    colour = "%02x%02x%02x" % (value & 255, value >> 8 & 255, value >> 16 & 255)
                elif v.startswith("#") and len(v) == 7:
                    colour = v[1:].lower()
            out("option " + o.get("id"), text, colour)
            if text:
                last, last_colour = text, colour
        every.append(last)
    elif w.tag == "boolean":
        for a in ("arg-set", "arg-unset"):
            if w.get(a):
                out("boolean " + w.get("id"), w.get(a))
                every.append(w.get(a))
out("every widget", " ".join(every), last_colour if "background" in " ".join(every) else "")
