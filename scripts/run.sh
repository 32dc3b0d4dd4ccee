#!/usr/bin/env bash
# Builds vexo, lays out a run folder with working defaults and starts vexo in it.
# Usage: scripts/run.sh [RUN_FOLDER]   (default: ./run beside the sources)
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
RUN=${1:-$SRC/run}
source "$SRC/scripts/packages.sh"
# shellcheck disable=SC2086
install_missing $BUILD_PACKAGES $RUN_PACKAGES

cmake -S "$SRC" -B "$SRC/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXO_TESTS=OFF
cmake --build "$SRC/build" --target vexo
bash "$SRC/scripts/layout-run-folder.sh" "$SRC/build/vexo" "$RUN"

# Without a display Qt would only abort; say what is missing instead.
if [ -z "${DISPLAY:-}" ]; then
  echo "vexo is built in $RUN, but it needs a graphical desktop session (X11) and DISPLAY is not set: run this command again from a terminal of the desktop." >&2
  exit 1
fi
cd "$RUN"
exec ./vexo
