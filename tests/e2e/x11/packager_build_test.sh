#!/usr/bin/env bash
# A distribution's build of plx from a copy of the sources: warnings not errors, no tests and
# GoogleTest hidden, so that nothing of the tests is needed; installed into a staging folder
# under umask 077, for /usr/local with Debian's folders, for another prefix given at install
# time, and for /usr with Arch's hack folder and no link on the PATH. Each time the menu entry
# and MATE's screensaver entry run the hack installed beside it, the man page names that hack,
# and every folder is rwxr-xr-x.
#   packager_build_test.sh PLX HOST DIST
source "$(dirname "$0")/../../support/check.sh"
TOP=$(cd "$(dirname "$0")/../../.." && pwd)
NATIVE=$(dirname "$(realpath "$1")")
work=$(mktemp -d "${TMPDIR:-/tmp}/plx-packager.XXXXXX")
trap 'rm -rf "$work"' EXIT
src=$work/src
mkdir -p "$src"
(cd "$TOP" && git ls-files -z -co --exclude-standard | xargs -0 cp --parents -t "$src")
build=$work/build
t0=$(date +%s)
if cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPLX_WERROR=OFF -DPLX_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_INSTALL_PREFIX=/usr/local >"$work/configure.log" 2>&1 &&
  cmake --build "$build" -j2 >"$work/build.log" 2>&1; then
  ok "configured and built with PLX_WERROR=OFF, PLX_TESTS=OFF and GoogleTest hidden ($(($(date +%s) - t0)) s)"
else
  tail -n 30 "$work/configure.log" "$work/build.log"
  not_ok "configured and built with PLX_WERROR=OFF, PLX_TESTS=OFF and GoogleTest hidden"
  finish
fi
check "plx is built" test -x "$build/plx"
check "no test program is" bash -c "! ls '$build' | grep -qE 'plx_unit_tests|plxsim|x11_plxhost|plx_bench'"
check "ctest finds no tests there" bash -c "! ctest --test-dir '$build' -N 2>/dev/null | grep -qE 'Total Tests: [1-9]'"
check "compile_commands.json is written" test -s "$build/compile_commands.json"
check "no -Werror in it" bash -c "! grep -q -- '-Werror' '$build/compile_commands.json'"
if [[ -s $NATIVE/compile_commands.json ]]; then
  check "while the default build has -Werror" grep -q -- '-Werror' "$NATIVE/compile_commands.json"
fi

# CMake's own switch does the same.
if cmake -S "$src" -B "$work/build-bt" -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  >"$work/configure-bt.log" 2>&1; then
  check "BUILD_TESTING=OFF turns PLX_TESTS off" grep -qx 'PLX_TESTS:BOOL=OFF' "$work/build-bt/CMakeCache.txt"
else
  tail -n 20 "$work/configure-bt.log"
  not_ok "configured with BUILD_TESTING=OFF and GoogleTest hidden"
fi

# staged ROOT PREFIX HACK [GAMES]: the staged install in ROOT of PREFIX has its hack at HACK,
# the menu entry and the man page name it, the link GAMES (if given) leads to it, and every
# folder in ROOT is rwxr-xr-x.
staged() {
  local root=$1 prefix=$2 hack=$3 games=${4:-} desktop exec_line
  desktop=$root$prefix/share/applications/plx.desktop
  exec_line=$(sed -n 's/^Exec=//p' "$desktop" 2>/dev/null)
  check_eq "$prefix: the menu entry runs $hack" "$hack" "$exec_line"
  check "$prefix: which is installed there" test -x "$root$exec_line"
  check "$prefix: the menu entry is valid" desktop-file-validate "$desktop"
  check_eq "$prefix: MATE's screensaver entry runs $hack --root" "$hack --root" \
    "$(sed -n 's/^Exec=//p' "$root$prefix/share/applications/screensavers/plx.desktop" 2>/dev/null)"
  check "$prefix: the man page names it" bash -c "zcat '$root$prefix/share/man/man6/plx.6x.gz' | grep -qF '$hack'"
  if [[ -n $games ]]; then
    check_eq "$prefix: $games leads to it" "$(realpath -m "$root$hack")" "$(realpath -m "$root$games")"
  else
    check "$prefix: no link on the PATH" bash -c "! find '$root' -name plx -type l | grep -q ."
  fi
  check_eq "$prefix: every folder rwxr-xr-x under umask 077" "" \
    "$(find "$root" -mindepth 1 -type d ! -perm 755 -printf '%m %P\n')"
  check_eq "$prefix: every file rw-r--r-- but the hack" "" \
    "$(find "$root" -type f ! -perm 644 ! -path "*$hack" -printf '%m %P\n')"
}
(umask 077 && DESTDIR=$work/stage1 cmake --install "$build") >"$work/install1.log" 2>&1
staged "$work/stage1" /usr/local /usr/local/libexec/xscreensaver/plx /usr/local/games/plx
# The prefix given at install time wins over the configured one.
(umask 077 && DESTDIR=$work/stage2 cmake --install "$build" --prefix /opt/plx) >"$work/install2.log" 2>&1
staged "$work/stage2" /opt/plx /opt/plx/libexec/xscreensaver/plx /opt/plx/games/plx
# Arch: hacks in /usr/lib/xscreensaver, no /usr/games.
if cmake -S "$src" -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DPLX_HACKDIR=lib/xscreensaver -DPLX_GAMESDIR= \
  >"$work/configure3.log" 2>&1 && (umask 077 && DESTDIR=$work/stage3 cmake --install "$build") >"$work/install3.log" 2>&1; then
  staged "$work/stage3" /usr /usr/lib/xscreensaver/plx
  check "and nothing in libexec" test ! -e "$work/stage3/usr/libexec"
else
  tail -n 20 "$work/configure3.log" "$work/install3.log"
  not_ok "configured and installed with PLX_HACKDIR=lib/xscreensaver"
fi
finish
