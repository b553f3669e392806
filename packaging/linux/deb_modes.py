#!/usr/bin/env python3
"""Sets the mode of every member of .deb files (ar archives) to 100644, as dpkg-deb writes it.

  deb_modes.py DEB...

CPack's DEB generator gives each member the mode of the file it wrote, which follows the
builder's umask (100600 under umask 077), so the same package would differ in those bytes.
The member contents are left as they are; only the fixed-width mode field of each header
changes. A file that is not an ar archive, or a damaged one, stops it with status 1.
"""
import sys

MAGIC = b"!<arch>\n"
HEADER = 60
MODE = slice(40, 48)


def fix(path):
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        if not data.startswith(MAGIC):
            raise ValueError("not an ar archive")
        at = len(MAGIC)
        while at < len(data):
            header = data[at:at + HEADER]
            if len(header) < HEADER or header[58:60] != b"`\n":
                raise ValueError("damaged member header at byte %d" % at)
            size = int(header[48:58].decode("ascii"))
            data[at + MODE.start:at + MODE.stop] = b"100644  "
            at += HEADER + size + (size & 1)
        f.seek(0)
        f.write(data)


def main(paths):
    status = 0
    for path in paths:
        try:
            fix(path)
        except (OSError, ValueError) as e:
            sys.stderr.write("deb_modes.py: %s: %s\n" % (path, e))
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
