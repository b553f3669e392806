#!/usr/bin/env bash
# The winget manifest the build makes beside the setup (build/dist/winget): each of its three
# files follows the rules of winget's manifest schema 1.10.0, and together they describe this
# setup (its version and SHA-256, /S, /ALLUSERS and /CURRENTUSER, 3010, the names in Apps).
# winget's schema files cannot be fetched here; tests/support/wingetManifest.py checks their
# rules for every field the manifest may use, and validates against the files themselves when
# PLX_WINGET_SCHEMAS names a folder holding them.
source "$(dirname "$0")/../../support/common.sh"
SETUP=$(setup_exe)
version=${SETUP##*/PLX-}
version=${version%-setup.exe}
rc=0 failures=0
"$PLX_PYTHON" "$E2E_LIB/wingetManifest.py" "$(dirname "$SETUP")" "$version" >"${TMPDIR:-/tmp}/winget.$$" || rc=$?
while IFS= read -r line; do
  case $line in
    ok:*) ok "${line#ok: }" ;;
    FAIL:*) not_ok "${line#FAIL: }"; failures=$((failures + 1)) ;;
  esac
done <"${TMPDIR:-/tmp}/winget.$$"
rm -f "${TMPDIR:-/tmp}/winget.$$"
# A check that stopped without saying why (a file it could not read as YAML says so itself).
((rc == 0 || failures > 0)) || not_ok "the manifest check ran (exit $rc)"
finish
