#!/usr/bin/env bash
# Runs a Windows program under Wine in the Wine prefix of this test run.
#   with-wine.sh --state FILE --boot        make a prefix in a temporary folder, boot it
#                                           once, and write its path into FILE
#   with-wine.sh --state FILE -- PROGRAM.exe [args...]
#                                           run the program in that prefix, then stop
#                                           the prefix's processes
#   with-wine.sh --state FILE --script -- COMMAND [args...]
#                                           run a (Linux) command that starts Wine
#                                           programs itself, with WINEPREFIX set, then
#                                           stop the prefix's processes
#   with-wine.sh --state FILE --shutdown    stop the prefix's Wine server, remove it
# Wine's own diagnostics are silenced (WINEDEBUG=-all) unless WINEDEBUG is set.
set -u
state=
action=run
while [ $# -gt 0 ]; do
  case "$1" in
    --state) state=$2; shift 2 ;;
    --boot) action=boot; shift ;;
    --shutdown) action=shutdown; shift ;;
    --script) action=script; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ -n "$state" ] || { echo "usage: with-wine.sh --state FILE (--boot | --shutdown | -- program [args...])" >&2; exit 2; }
export WINEDEBUG=${WINEDEBUG:--all}
# No menu entries, file associations or Mono/Gecko installers in a throw-away prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe,mscoree,mshtml=}

case "$action" in
  boot)
    if [ -s "$state" ] && [ -d "$(cat "$state")" ]; then
      WINEPREFIX=$(cat "$state") wineserver -k 2>/dev/null
      rm -rf "$(cat "$state")"
    fi
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/tovamo-wine.XXXXXX")
    # wineboot wants to own the folder it fills.
    rmdir "$prefix"
    export WINEPREFIX=$prefix
    # No display while booting: nothing is shown, and the prefix does not depend on one.
    if ! env -u DISPLAY wineboot --init >"${prefix}.boot.log" 2>&1; then
      cat "${prefix}.boot.log" >&2
      echo "with-wine: wineboot failed" >&2
      exit 1
    fi
    rm -f "${prefix}.boot.log"
    # The desktop process that booting started has no display; the next program must
    # start its own on the display it is given.
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    echo "$prefix" >"$state"
    echo "Wine prefix $prefix booted ($(wine --version))"
    ;;
  shutdown)
    [ -s "$state" ] || exit 0
    prefix=$(cat "$state")
    WINEPREFIX=$prefix wineserver -k 2>/dev/null
    WINEPREFIX=$prefix wineserver -w 2>/dev/null
    case "$prefix" in */tovamo-wine.*) rm -rf "$prefix" ;; esac
    rm -f "$state"
    ;;
  run | script)
    [ $# -gt 0 ] || { echo "with-wine.sh: no program given" >&2; exit 2; }
    [ -s "$state" ] || { echo "with-wine.sh: no Wine prefix booted (run the windows.wine-boot test first)" >&2; exit 2; }
    export WINEPREFIX=$(cat "$state")
    if [ "$action" = run ]; then
      wine "$@"
    else
      "$@"
    fi
    status=$?
    # Wine's desktop process belongs to the display of the program that started it and
    # would outlive this one; stop the server so that the next test, on another display
    # or none, starts afresh. (The tests of a run take turns: RESOURCE_LOCK wine.)
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    exit "$status"
    ;;
esac
