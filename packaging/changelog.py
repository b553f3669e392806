#!/usr/bin/env python3
"""The packages' changelogs and release data, made from CHANGELOG.md (Keep a Changelog).

  changelog.py CHANGELOG latest                 the newest released version
  changelog.py CHANGELOG date VERSION           that version's date (YYYY-MM-DD)
  changelog.py CHANGELOG debian NAME MAINTAINER  a Debian changelog of every released version
  changelog.py CHANGELOG rpm PACKAGER           an RPM %changelog of every released version
  changelog.py CHANGELOG metainfo               AppStream <release> elements

The [Unreleased] section goes into none of them. A malformed release heading, an entry outside
a release or a release without entries stops it with status 1, naming the line.
"""
import datetime
import email.utils
import re
import sys
import textwrap

RELEASE = re.compile(r"^## \[(\d+\.\d+\.\d+)\] - (\d{4}-\d{2}-\d{2})$")


def fail(message):
    sys.stderr.write("changelog.py: %s\n" % message)
    sys.exit(1)


def releases(path):
    """[(version, date, [entry text, ...]), ...], newest first, as written."""
    out, current, skipping = [], None, False
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for n, line in enumerate(lines, 1):
        if line.startswith("## "):
            if line == "## [Unreleased]":
                current, skipping = None, True
                continue
            m = RELEASE.match(line)
            if not m:
                fail("line %d: a release heading is '## [X.Y.Z] - YYYY-MM-DD': %r" % (n, line))
            try:
                date = datetime.date.fromisoformat(m.group(2))
            except ValueError:
                fail("line %d: no such date %s" % (n, m.group(2)))
            current, skipping = (m.group(1), date, []), False
            out.append(current)
        elif skipping or line.startswith("#") or line.startswith("[") and "]:" in line:
            continue
        elif line.startswith("- "):
            if current is None:
                fail("line %d: an entry outside a release" % n)
            current[2].append(line[2:].strip())
        elif line.startswith("  ") and line.strip() and current is not None and current[2]:
            current[2][-1] += " " + line.strip()
    for version, _, entries in out:
        if not entries:
            fail("release %s has no entries" % version)
    return out


def plain(text):
    """Markdown's code marks and links as plain text."""
    text = re.sub(r"`([^`]*)`", r"\1", text)
    return re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)


def debian(rels, name, maintainer):
    parts = []
    for version, date, entries in rels:
        when = datetime.datetime(date.year, date.month, date.day, tzinfo=datetime.timezone.utc)
        body = "\n".join(textwrap.fill(plain(e), 78, initial_indent="  * ",
                                       subsequent_indent="    ") for e in entries)
        parts.append("%s (%s) unstable; urgency=medium\n\n%s\n\n -- %s  %s\n"
                     % (name, version, body, maintainer, email.utils.format_datetime(when)))
    return "\n".join(parts)


DAYS = "Mon Tue Wed Thu Fri Sat Sun".split()
MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()


def rpm(rels, packager):
    parts = []
    for version, date, entries in rels:
        # English names whatever the locale, as rpm reads them.
        when = "%s %s %02d %d" % (DAYS[date.weekday()], MONTHS[date.month - 1], date.day, date.year)
        body = "\n".join(textwrap.fill(plain(e), 78, initial_indent="- ",
                                       subsequent_indent="  ") for e in entries)
        parts.append("* %s %s - %s-1\n%s\n" % (when, packager, version, body))
    return "\n".join(parts)


def metainfo(rels):
    return "\n".join('    <release version="%s" date="%s"/>' % (v, d.isoformat()) for v, d, _ in rels)


def main(argv):
    if len(argv) < 3:
        fail(__doc__.strip().split("\n\n")[1])
    rels = releases(argv[1])
    if not rels:
        fail("no released version in %s" % argv[1])
    what, args = argv[2], argv[3:]
    if what == "latest":
        print(rels[0][0])
    elif what == "date" and len(args) == 1:
        dates = [d.isoformat() for v, d, _ in rels if v == args[0]]
        if not dates:
            fail("no release %s" % args[0])
        print(dates[0])
    elif what == "debian" and len(args) == 2:
        sys.stdout.write(debian(rels, args[0], args[1]))
    elif what == "rpm" and len(args) == 1:
        sys.stdout.write(rpm(rels, args[0]))
    elif what == "metainfo":
        print(metainfo(rels))
    else:
        fail("unknown request: %s" % " ".join(argv[2:]))


if __name__ == "__main__":
    main(sys.argv)
