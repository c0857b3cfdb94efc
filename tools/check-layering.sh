#!/usr/bin/env bash
# Every #include of our own code points down the tree: a file may include its own folder's headers and those of
# the floors below it, never a floor above it or a sibling on the same floor. tests/, bench/ and tools/ stand
# above everything and are not checked. Exit status 1 lists each include that points the wrong way.
set -euo pipefail
cd "$(dirname "$0")/.."

# Floors, bottom first; folders on one line are siblings that must not include each other. A file belongs to the
# longest folder that holds it.
floors='
platform/vst2 platform/vst3 platform/aax platform/au
core/text
core/log
presets/record
core/messaging
core/undo
core/targets
core/parameters
core/framework
core/shell
core/product
presets
widgets
displays
editor
editor/product
shells/common
shells/gui
shells/vst2 shells/vst3 shells/aax
mac
'

git ls-files -co --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.mm' '*.m' \
  | grep -Ev '^(tests|bench|tools|build)/' \
  | while read -r file; do
      grep -Ho '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/[^"]*"' "$file" \
        | sed -E 's/^([^:]*):.*"([^"]*)"/\1 \2/' || true
    done \
  | awk -v floors="$floors" '
      BEGIN {
        n = split(floors, rows, "\n"); rank = 0
        for (i = 1; i <= n; i++) {
          if (rows[i] == "") continue
          rank++; m = split(rows[i], names, " ")
          for (j = 1; j <= m; j++) floorRank[names[j]] = rank
        }
      }
      function floorOf(path,   best, f) {
        best = ""
        for (f in floorRank)
          if (index(path, f "/") == 1 && length(f) > length(best)) best = f
        return best
      }
      {
        from = floorOf($1); to = floorOf($2)
        if (from == "") { printf "%s: not on any floor\n", $1; bad = 1; next }
        if (to == from) next
        if (to == "" || floorRank[to] >= floorRank[from]) {
          printf "%s (%s) includes %s (%s)\n", $1, from, $2, (to == "" ? "no floor" : to); bad = 1
        }
      }
      END { exit bad }'
