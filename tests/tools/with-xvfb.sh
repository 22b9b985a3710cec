#!/usr/bin/env bash
# Runs a command on a private X server: Xvfb on a free display number, with openbox as
# window manager unless --no-wm is given. Stops both afterwards; exits with the
# command's status.
#   with-xvfb.sh [--size WxH] [--no-wm] -- command [args...]
set -u
size=1920x1080
wm=1
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --no-wm) wm=0; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: with-xvfb.sh [--size WxH] [--no-wm] -- command..." >&2; exit 2; }

tmp=$(mktemp -d)
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# -noreset: without it the server rebuilds its keymap every time its last client leaves.
exec 3>"$tmp/displayfd"
Xvfb -displayfd 3 -screen 0 "${size}x24" -noreset -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$tmp/displayfd" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
display=":$(head -n1 "$tmp/displayfd")"
export DISPLAY=$display

if [ "$wm" = 1 ]; then
  openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
  wm_pid=$!
  # Wait until the window manager owns the screen's WM selection.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  # Openbox drops map requests that arrive while it is still starting, so a test
  # window mapped too early never appears. Map throwaway windows until one is shown.
  for _ in $(seq 20); do
    xmessage -title tovamo-wm-probe -geometry +0+0 probe >/dev/null 2>&1 &
    probe_pid=$!
    shown=0
    for _ in $(seq 10); do
      if xwininfo -name tovamo-wm-probe 2>/dev/null | grep -q IsViewable; then shown=1; break; fi
      sleep 0.05
    done
    kill "$probe_pid" 2>/dev/null
    wait "$probe_pid" 2>/dev/null
    [ "$shown" = 1 ] && break
  done
  # Wait until the probe's window is gone, so that it is never found by a test.
  for _ in $(seq 40); do
    xwininfo -name tovamo-wm-probe >/dev/null 2>&1 || break
    sleep 0.05
  done
fi

"$@"
