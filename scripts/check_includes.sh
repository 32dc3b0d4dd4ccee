#!/usr/bin/env bash
# The program's folders include only downwards: a folder may include its own headers and those
# of the folders before it in this order, never one after it, so that no two folders include
# each other. Prints every include that breaks the order and fails when there is one.
# Usage: scripts/check_includes.sh [source dir]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
ORDER=(common platform database window voice callserver schedule staff app)
rank() {
  local i
  for i in "${!ORDER[@]}"; do [ "${ORDER[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}
bad=0
for folder in "${ORDER[@]}"; do
  [ -d "$folder" ] || { echo "check_includes.sh: no folder $folder" >&2; exit 1; }
  own=$(rank "$folder")
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([a-z_]+)\/.*/\1/' <<<"$text")
    r=$(rank "$target")
    [ "$r" -lt 0 ] && continue  # not one of the program's folders (forms' generated headers)
    if [ "$r" -gt "$own" ]; then
      echo "$file:$line: $folder/ includes $target/, which comes after it"
      bad=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' "$folder" --include='*.cpp' --include='*.h' || true)
done
[ "$bad" -eq 0 ] && echo "includes go only downwards: ${ORDER[*]}"
exit "$bad"
