#!/usr/bin/env bash
# The zip's readme is for Windows users: README.txt with Windows line ends, the version filled
# in, the topics a user needs (install, the unsigned-file warning, play, settings and reset,
# uninstall, licence), no developer commands or paths, and no file named that the zip does not
# hold.
source "$(dirname "$0")/../../support/common.sh"
DIST=$(realpath "$WIN_BUILD/../dist")
zip=$(compgen -G "$DIST/PLX-*-win64.zip" | head -n 1) || zip=
check "the zip is there" test -f "$zip"
version=${zip##*/PLX-}
version=${version%-win64.zip}
dir=$(mktemp -d "${TMPDIR:-/tmp}/plx-zip.XXXXXX")
trap 'rm -rf "$dir"' EXIT
"$PLX_PYTHON" -m zipfile -e "$zip" "$dir"
readme=$dir/README.txt
not_in() { [[ $2 != *"$1"* ]]; }
check_eq "the zip holds PLX.scr, README.txt and LICENSE.txt" "LICENSE.txt PLX.scr README.txt" \
  "$(cd "$dir" && LC_ALL=C ls | tr '\n' ' ' | sed 's/ $//')"
check "every line of README.txt ends in CR LF" "$PLX_PYTHON" -c '
import sys
d = open(sys.argv[1], "rb").read()
sys.exit(not d or d.count(b"\n") != d.count(b"\r\n") or not d.endswith(b"\r\n"))' "$readme"
text=$(tr -d '\r' <"$readme")
check "it names this version" grep -qF "PLX $version" <<<"$text"
check "and has no placeholder left" not_in '@' "$text"
for topic in 'Install' 'More info' 'Run anyway' 'Unblock' 'Left drag' 'Right drag' 'Double-click' \
  'Settings...' 'reg delete "HKCU\Software\VESK\PLX" /f' 'Uninstall' 'System32' 'MIT'; do
  check "it tells about: $topic" grep -qF -- "$topic" <<<"$text"
done
# Developer material: shell commands, build folders, tools of the build.
bad=$(grep -noiE '\b(bash|sudo|apt(-get)?|cmake|ctest|make|git|wine|xvfb|debian|linux|mingw|scripts/|build/|tests/|\.sh)\b' <<<"$text" | head -n 8 | tr '\n' ' ' || true)
check_eq "no developer commands or paths" "" "$bad"
# Links and file names: no markdown or web links, and each FILE.EXT named is in the zip.
check_eq "no markdown links" "" "$(grep -noE '\]\(|!\[' <<<"$text" || true)"
check_eq "no web links" "" "$(grep -noiE 'https?://' <<<"$text" || true)"
missing=
for f in $(grep -oiE '\b[A-Za-z0-9_.-]+\.(txt|md|png|jpe?g|scr|exe|zip|html?|pdf)\b' <<<"$text" | sort -u); do
  [[ -e $dir/$f ]] || missing+=" $f"
done
check_eq "every file it names is in the zip" "" "$missing"
finish
