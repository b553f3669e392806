#!/usr/bin/env bash
# Installs the Debian packages needed to build PLX natively and for Windows,
# to run its tests under Wine in Xvfb, and to build the fuzz targets with clang's libFuzzer. Does nothing (and prints nothing)
# when every package is already installed.
set -euo pipefail

packages=(
  cmake g++ make
  libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix
  wine wine64
  xvfb xauth xdotool imagemagick x11-utils
  # two monitors for the end-to-end tests: Xorg with the dummy video driver, and xrandr
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  # the window managers the own window is tested under (xfwm4 over a session bus of its own)
  openbox icewm xfwm4 dbus-daemon
  # the screen locker whose saver module runs the hack from ~/.xscreensaver through a shell
  xsecurelock
  python3 python3-yaml
  # the peer of tools/peer-measure.sh (fluidballs), its frame count and the CPU of plx
  xscreensaver-data-extra strace linux-perf
  nsis zip git
  clang libclang-rt-14-dev
  # the Linux program plx, its Debian package and its tests under the real xscreensaver
  libx11-dev libxinerama-dev libxext-dev dpkg-dev xscreensaver lintian desktop-file-utils libxml2-utils man-db
  # its RPM (rpmbuild, rpmlint), its AppStream metainfo, the shell scripts' lint, and a
  # locale to build the packages under in the reproducibility test (localedef)
  rpm rpmlint cpio appstream shellcheck locales
)

# Prints the subset of the given packages that is not fully installed.
missing_of() {
  local -A ok=()
  local name status
  # One dpkg-query call for all; unknown names are simply absent from its output.
  while read -r name status; do
    if [[ $status == ii* ]]; then ok[${name%%:*}]=1; fi
  done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "$@" 2>/dev/null || true)
  for name in "$@"; do
    [[ -n ${ok[$name]:-} ]] || echo "$name"
  done
}

mapfile -t missing < <(missing_of "${packages[@]}")

if ((${#missing[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "install-deps: root is needed to install: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]} (a minute or two)"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q "${missing[@]}"

# Verify, so a partial install fails here rather than in a later build step.
mapfile -t still < <(missing_of "${missing[@]}")
if ((${#still[@]} > 0)); then
  echo "install-deps: still not installed: ${still[*]}" >&2
  exit 1
fi
