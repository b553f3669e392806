#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture, from a real run: PLX.scr "/s" under Wine in a
# private 1024x768 Xvfb with the default settings; one red ball launched with a right-drag and
# a left-drag's rubber band on screen. Run it again when the look changes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
echo "screenshot: building"
bash scripts/build.sh >/dev/null
export PLX_WINE_TEMPLATE=$PWD/build/wine-template
source tests/support/wine-env.sh
plx_session_start
echo "screenshot: running PLX.scr /s"
plx_wine_bg "$PLX_SESSION_DIR/scr.log" build/win64/PLX.scr /s
painted() { [[ $(plx_pixel 3 3 2>/dev/null || true) == 0000ff ]]; }
plx_poll 20 painted || true
sleep 1
# Right-drag: the ring pulses at the press point; the release flings a red ball away from it.
xdotool mousemove 760 300 mousedown 3
sleep 1.1
xdotool mousemove 800 260
sleep 0.1
xdotool mousemove 830 230
sleep 0.1
xdotool mouseup 3
sleep 0.4
# Left-drag, held: the red dotted rubber band around the balls it would remove.
xdotool mousemove 90 420 mousedown 1
sleep 0.1
xdotool mousemove 250 560
sleep 0.1
xdotool mousemove 380 700
sleep 0.3
plx_screenshot "$PLX_SESSION_DIR/shot.png"
xdotool mouseup 1
mkdir -p docs
# A handful of exact colours: a palette PNG keeps it small.
convert "$PLX_SESSION_DIR/shot.png" -strip +dither -colors 16 PNG8:docs/screenshot.png
echo "screenshot: docs/screenshot.png ($(stat -c %s docs/screenshot.png) bytes)"
