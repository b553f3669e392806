#!/usr/bin/env bash
# Prints the time stamp that the packages and PLX.scr carry: SOURCE_DATE_EPOCH when it is set,
# else the time of the commit checked out in DIR (default: this repository), else 1980-01-01
# (the earliest time a zip can hold).
#   packaging/source-date-epoch.sh [DIR]
set -euo pipefail
dir=${1:-$(cd "$(dirname "$0")/.." && pwd)}
if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
  echo "$SOURCE_DATE_EPOCH"
elif t=$(git -C "$dir" log -1 --format=%ct 2>/dev/null) && [[ $t =~ ^[0-9]+$ ]]; then
  echo "$t"
else
  echo 315532800
fi
