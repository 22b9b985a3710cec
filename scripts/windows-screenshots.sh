#!/usr/bin/env bash
# Takes the README's pictures of tovamo.exe and plotwick.exe under Wine: on a private
# Xvfb with openbox, in a throw-away Wine prefix that has the Japanese dialog fonts,
# with winui-screens.exe posing each program. Needs the Windows build:
#   cmake --preset windows && cmake --build build-windows -j2
#   scripts/windows-screenshots.sh [BIN-FOLDER]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build-windows/bin}
[ -x "$bin/winui-screens.exe" ] || { echo "no $bin/winui-screens.exe: build the windows preset first" >&2; exit 1; }

if [ -z "${TOVAMO_SHOTS_ON_DISPLAY:-}" ]; then
  TOVAMO_SHOTS_ON_DISPLAY=1 exec "$root/tests/tools/with-xvfb.sh" --size 1280x1024 -- "$0" "$bin"
fi

state=$(mktemp)
wine_env=("$root/tests/tools/with-wine.sh" --state "$state")
trap '"${wine_env[@]}" --shutdown; rm -f "$state"' EXIT
"${wine_env[@]}" --boot >/dev/null
WINEPREFIX=$(cat "$state") WINEDEBUG=-all wine reg import "$root/tests/tools/wine-fonts.reg" 2>/dev/null

shoot() {
  local what=$1 picture=$2 done out geometry
  done=$(mktemp -u)
  out=$(mktemp)
  "${wine_env[@]}" -- "$bin/winui-screens.exe" "$what" "Z:${done//\//\\}" >"$out" 2>&1 &
  for _ in $(seq 300); do
    grep -q '^ready' "$out" && break
    sleep 0.1
  done
  geometry=$(sed -n 's/^ready \(.*\)$/\1/p' "$out" | tr -d '\r')
  [ -n "$geometry" ] || { cat "$out" >&2; echo "$what did not get ready" >&2; exit 1; }
  sleep 0.5
  import -window root "$out.png"
  convert "$out.png" -crop "$geometry" +repage "$root/docs/$picture"
  touch "$done"
  wait
  rm -f "$done" "$out" "$out.png"
  echo "docs/$picture"
}

shoot tovamo tovamo-windows.png
shoot plotwick plotwick-windows-main.png
shoot plotwick-step plotwick-windows-step.png
