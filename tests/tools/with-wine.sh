#!/usr/bin/env bash
# Runs a Windows program under Wine in the Wine prefix of this test run.
#   with-wine.sh --state FILE --boot        make a prefix in a temporary folder, boot it
#                                           once, and write its path into FILE
#   with-wine.sh --state FILE -- PROGRAM.exe [args...]
#                                           run the program in a private copy of that
#                                           prefix, then stop its processes and remove it
#   with-wine.sh --state FILE --script -- COMMAND [args...]
#                                           run a (Linux) command that starts Wine
#                                           programs itself, with WINEPREFIX set to a
#                                           private copy, then stop and remove it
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
    booted=$(cat "$state")
    # Every run gets a private copy of the booted prefix, and with it a Wine server,
    # desktop, pointer and focus of its own: runs on different displays do not wait for
    # each other. The DLLs (nearly all of the prefix's 700 MB) are hard links, as Wine
    # only reads them; the registry files are real copies, as the server rewrites them.
    # Across file systems, where links cannot be made, the copy is whole (into an emptied
    # folder: copying over a link would write into the booted prefix).
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/tovamo-wine-run.XXXXXX")
    copied() {
      cp -al "$booted/." "$prefix/" 2>/dev/null ||
        { rm -rf "$prefix" && mkdir "$prefix" && cp -a "$booted/." "$prefix/"; }
    }
    if ! copied || ! cp --remove-destination "$booted"/*.reg "$prefix/"; then
      rm -rf "$prefix"
      echo "with-wine.sh: cannot copy the Wine prefix $booted" >&2
      exit 2
    fi
    export WINEPREFIX=$prefix
    if [ "$action" = run ]; then
      wine "$@"
    else
      "$@"
    fi
    status=$?
    # The copy's server and desktop process would outlive the program.
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    rm -rf "$prefix"
    exit "$status"
    ;;
esac
