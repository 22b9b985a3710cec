#!/usr/bin/env bash
# Takes the README's screenshots (docs/*.png) on a private 1366x768 Xvfb with openbox:
# Tovamo after running three scripts in order, Plotwick's step list and its step
# dialog. Uses the programs in build/bin (./run.sh or cmake --build build builds them).
#   scripts/screenshots.sh [OUTPUT_FOLDER]      (default: docs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(cd "${1:-$root/docs}" && pwd)
if [ -z "${SCREENSHOTS_ON_DISPLAY:-}" ]; then
  "$root/scripts/setup.sh" xdotool
  SCREENSHOTS_ON_DISPLAY=1 exec "$root/tests/tools/with-xvfb.sh" --size 1366x768 -- "$0" "$out"
fi

bin=$root/build/bin
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The window's frame on the root window, as WIDTHxHEIGHT+X+Y for a crop.
frame_of() {
  local id=$1 x y w h extents l r t b
  eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/{print "x=" $4} /Absolute upper-left Y/{print "y=" $4}
                                     /Width:/{print "w=" $2} /Height:/{print "h=" $2}')"
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r l r t b <<<"${extents:-0,0,0,0}"
  echo "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))"
}

shoot() {  # window id, file
  sleep 0.5
  import -window root -crop "$(frame_of "$1")" +repage "$2"
}

# Clicks at a point of a window's client area.
click() {  # window id, x, y [repeat]
  xdotool mousemove --window "$1" "$2" "$3" click --repeat "${4:-1}" --delay 80 1
}

# ---------------------------------------------------------------- Tovamo
mkdir "$work/tovamo"
printf 'MOV 200,200\nCLK\nSTR HELLO\nWAIT 300\n' >"$work/tovamo/login.dat"
printf 'CLK\n' >"$work/tovamo/Report.dat"
printf 'OPE ESC\nWAIT 200\n' >"$work/tovamo/settings.dat"
(cd "$work/tovamo" && exec "$bin/tovamo" >/dev/null 2>&1) &
pids+=($!)
tovamo=$(xdotool search --sync --onlyvisible --name '^Tovamo$' | head -n1)
sleep 1
# Dialog units at 9 pt are 7 px wide and 12 px high: 順番に実行 at 121,221, 開始 at 7,248.
click "$tovamo" 218 338
click "$tovamo" 55 382
# The run ends with the message "成功しました!!" in a box of its own.
for _ in $(seq 100); do
  [ "$(xdotool search --onlyvisible --name '^Tovamo$' | wc -l)" -ge 2 ] && break
  sleep 0.1
done
sleep 0.5
xdotool key Return
sleep 0.5
# Choose Report.dat in the script list (26,217).
click "$tovamo" 100 335
sleep 0.3
xdotool key Down Return
shoot "$tovamo" "$out/tovamo.png"
kill "${pids[0]}"

# ---------------------------------------------------------------- Plotwick
mkdir "$work/plotwick"
{
  printf 'MOVE 120,45\nCLK\nCLK\nWAIT 300\nCHK_WIND 設定\nWAIT 1000\n; 設定を開く\n'
  printf 'IMG_CLK 7,0,0,9999,9999,90.0\n\n\nWAIT 500\nCHK_IMG 8,0,0,9999,9999,90.0\nWAIT 0\n; 保存ボタン\n'
  printf 'STR HELLO\n\n\nWAIT 5\nCHK_WIND 完了\nWAIT 6\n; 挨拶\n'
  printf 'OPE ESC\n\n\nWAIT 0\n\nWAIT 0\n; \n'
} | iconv -f UTF-8 -t CP932 >"$work/plotwick/case.dat"
(cd "$work/plotwick" && exec "$bin/plotwick" >/dev/null 2>&1) &
pids+=($!)
plotwick=$(xdotool search --sync --onlyvisible --name 'テストケースの編集' | head -n1)
sleep 1
# 読み込み at 185,17; the file dialog opens in the current folder.
click "$plotwick" 366 35
sleep 1.5
xdotool type --delay 50 case.dat
sleep 0.3
shoot "$(xdotool getactivewindow)" "$work/file-dialog.png"
[ -n "${SCREENSHOTS_KEEP:-}" ] && cp "$work/file-dialog.png" "$SCREENSHOTS_KEEP/"
xdotool key Return
sleep 1
shoot "$plotwick" "$out/plotwick-main.png"
# The first row of the step list (26,54).
click "$plotwick" 120 112 2
step=$(xdotool search --sync --onlyvisible --name '^Dialog$' | head -n1)
shoot "$step" "$out/plotwick-step.png"
if [ -n "${SCREENSHOTS_KEEP:-}" ]; then import -window root "$SCREENSHOTS_KEEP/root-step.png"; fi
