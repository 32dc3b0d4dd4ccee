#!/usr/bin/env bash
# Lays out a folder that vexo runs in (it is both the program folder and the current
# directory): the program, the factory settings file, the settings file made from it, the clip
# library, the database. A user's existing settings file, clips and database are kept.
# A file of the sources that is missing stops the script, and cp or bash names it.
# Usage: layout-run-folder.sh PATH_OF_BUILT_VEXO RUN_FOLDER
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
VEXO=$1
RUN=$2
mkdir -p "$RUN"
# (One command a line: set -e does not stop at a failed command before && .)
cp -f "$VEXO" "$RUN/vexo.new"
mv -f "$RUN/vexo.new" "$RUN/vexo"
cp -f "$SRC/forms/defaults/capesnpnbak.dll" "$RUN/capesnpnbak.dll"
[ -e "$RUN/catsrvps.dll" ] || cp "$RUN/capesnpnbak.dll" "$RUN/catsrvps.dll"
[ -f "$RUN/sound/真人语音/A.wav" ] || bash "$SRC/scripts/make_clips.sh" "$RUN"
# The database, vexo.mdb (an SQLite file): made empty from the schema on the first run only.
if [ ! -e "$RUN/vexo.mdb" ]; then
  rm -f "$RUN/vexo.mdb.new"
  sqlite3 "$RUN/vexo.mdb.new" < "$SRC/database/schema.sql"
  mv -f "$RUN/vexo.mdb.new" "$RUN/vexo.mdb"
fi
echo "Run folder ready: $RUN"
