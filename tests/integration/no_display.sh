#!/usr/bin/env bash
# Started without a display (an ssh login, a text console), the program says in one line that it
# needs a graphical desktop session and ends with status 1, instead of Qt's abort (status 134).
set -u
VEXO=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
# A display number that no X server on this machine holds.
free=200
while [ -e /tmp/.X11-unix/X$free ] || [ -e /tmp/.X$free-lock ]; do free=$((free + 1)); done

status=0
# Each case: the DISPLAY value ("-" for none) and the words the line must hold.
while IFS='|' read -r display words; do
  if [ "$display" = - ]; then
    env -u DISPLAY -u QT_QPA_PLATFORM timeout 120 "$VEXO" >out.txt 2>err.txt
  else
    env -u QT_QPA_PLATFORM DISPLAY="$display" timeout 120 "$VEXO" >out.txt 2>err.txt
  fi
  rc=$?
  if [ $rc -ne 1 ] || [ "$(wc -l <err.txt)" -ne 1 ] || ! grep -qF "$words" err.txt; then
    echo "FAIL: DISPLAY=$display: status $rc (want 1), stderr:" >&2
    cat err.txt out.txt >&2
    status=1
  else
    echo "ok: DISPLAY=$display: $(cat err.txt)"
  fi
done <<CASES
-|needs a graphical desktop session (X11), and DISPLAY is not set
|needs a graphical desktop session (X11), and DISPLAY is not set
:$free|the display ":$free" that DISPLAY names cannot be opened
CASES
exit $status
