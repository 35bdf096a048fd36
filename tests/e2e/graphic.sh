#!/usr/bin/env bash
# End-to-end test of the graphic view: a GIF and a large PNG made by ImageMagick in a
# temporary tree mapped as drive T: are tagged and viewed; F shows the GIF as a picture,
# s stretches it, + changes the background and d draws the border; N shows the PNG, s
# brings it back to its natural size, larger than the window, and a drag with the mouse
# moves it; Esc goes back to the file list. The background colour and the border are
# found in corvane.ini after Q. Every step waits for what it must change on the screen,
# never for a fixed time.
# Usage: graphic.sh PATH_TO_CORVANE [ARTIFACT_DIR]
# On failure a screenshot of the screen is kept in ARTIFACT_DIR (viewer-graphic.png).
set -euo pipefail
corvane=$(realpath "${1:?usage: graphic.sh PATH_TO_CORVANE [ARTIFACT_DIR]}")
artifacts=${2:-}
artifact=viewer-graphic.png
source "$(dirname "$0")/lib.sh"

# The drive: T:\ with a small GIF and a PNG larger than any window of the test's screen.
tree=$work/tree
mkdir -p "$tree"
convert-im6.q16 -size 60x40 -seed 3 plasma:fractal +dither -colors 16 "$tree/a-small.gif"
convert-im6.q16 -size 2000x1500 gradient:red-blue -depth 8 "$tree/b-large.png"

use_private_folders
printf '[Drives]\nT=%s\n' "$tree" >"$CORVANE_HOME/corvane.ini"
start_display 1024x768x24
start_program "$corvane" "$tree"

listed=$(press_and_wait Return "Enter")
press_and_wait shift+t "tagging the GIF" >/dev/null
browsing=$(press_and_wait shift+t "tagging the PNG")

text=$(press_and_wait ctrl+v "Ctrl+V")
picture=$(press_and_wait shift+f "F")
[[ "$picture" != "$text" ]] || fail "F showed the text again"
press_and_wait s "s (stretched)" >/dev/null
press_and_wait plus "+ (background)" >/dev/null
press_and_wait d "d (border)" >/dev/null
press_and_wait shift+n "N (the large PNG, stretched)" >/dev/null
large=$(press_and_wait s "s (natural size)")

# A drag from the middle of the screen moves the picture with the mouse.
eval "$(xdotool getwindowgeometry --shell "$frame")"
xdotool mousemove --window "$frame" $((WIDTH / 2 + 100)) $((HEIGHT / 2))
xdotool mousedown 1
for step in 1 2 3 4 5; do xdotool mousemove_relative -- -20 -15; sleep 0.05; done
xdotool mouseup 1
wait_for_change "$large" 10 >/dev/null || fail "dragging did not move the picture"
screenshot

xdotool key --clearmodifiers Escape
wait_for_screen "$browsing" 10 || fail "Esc did not bring back the file list as it was"
[[ "$browsing" != "$listed" ]] || fail "tagging did not show"
kill -0 "$program" 2>/dev/null || fail "the program ended while viewing"

keys shift+q
wait_for_exit "$program" 15 || fail "Q did not end the program"
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status"
ini=$CORVANE_HOME/corvane.ini
grep -q '^\[GraphicViewer\]' "$ini" || fail "corvane.ini has no [GraphicViewer] section"
grep -q '^BackgroundColor=128$' "$ini" || fail "the background colour was not kept: $(cat "$ini")"
grep -q '^DrawBorder=1$' "$ini" || fail "the border was not kept: $(cat "$ini")"
echo "e2e graphic: passed"
