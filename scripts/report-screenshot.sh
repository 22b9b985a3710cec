#!/usr/bin/env bash
# Makes docs/tovamo-run-report.png, the README's picture of a report: the bundled
# example scripts plus one image check whose template is the example window's OK
# button in another colour scheme, run with `tovamo-run --xvfb --report`, and the page
# rendered by headless Chromium. Needs a build in build/ (./run.sh makes one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" chromium
bin="$root/build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
target="$bin/tovamo-example-target --timeout 120"

# The OK button as the window shows it, taken from a screenshot of a first run.
mkdir -p "$work/shot" "$work/suite/Images"
printf 'WAIT 1500\r\n' >"$work/shot/wait.dat"
(cd "$work/shot" && "$bin/tovamo-run" --xvfb --before "$target" --screenshots always --report r wait.dat >/dev/null 2>&1)
convert "$work/shot/r/001-screen.png" -crop 120x50+280+250 +repage -negate -fill '#3060c0' -opaque black \
  BMP3:"$work/suite/Images/1.bmp"

cp "$root"/examples/scripts/*.dat "$work/suite/"
printf '; the OK button in the new dark theme\r\nIMG_F 1,0,0,1920,1080,90\r\nCLK\r\n' >"$work/suite/04-click-ok.dat"
printf 'CHK_WIND Tovamo\r\n' >"$work/suite/05-window-still-there.dat"
(cd "$work/suite" && "$bin/tovamo-run" --xvfb --before "$target" --report "$work/report" >/dev/null 2>&1) || true

chromium --headless --no-sandbox --disable-gpu --disable-background-networking --no-first-run --hide-scrollbars \
  --window-size=1100,1460 --screenshot="$root/docs/tovamo-run-report.png" "file://$work/report/index.html" 2>/dev/null
echo "wrote docs/tovamo-run-report.png"
