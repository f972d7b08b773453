#!/usr/bin/env bash
# The instructions of a callgrind count file (korvian_vs_picocom with
# KORVIAN_BENCH_CALLGRIND) by layer of the program: the virtual PC's rooms, the program's
# modules, ncurses and the C library. Each function's own instructions, not what it calls;
# with a byte count, also per byte. The frames that were running when the counts were
# written out (main and the like) show the whole count as their own and are left out.
#   bench/callgrind_layers.sh callgrind.KORVIAN.0.1 [bytes]
set -euo pipefail
file="$1"
bytes="${2:-0}"
callgrind_annotate --inclusive=no --threshold=100 --auto=no "$file" 2>/dev/null |
  awk -v bytes="$bytes" '
    /PROGRAM TOTALS/ { all = $1; gsub(",", "", all); next }
    /^ *[0-9,]+ \(/ {
      n = $1; gsub(",", "", n)
      # The frames on the stack when the counts were written show all of them as their own.
      if (n == all) next
      where = $0; sub(/^ *[0-9,]+ \([^)]*\) +/, "", where)
      layer = "other"
      if (match(where, /src\/platform\/[a-z_]+\//)) layer = substr(where, RSTART, RLENGTH - 1)
      else if (match(where, /src\/[a-z_]+\//)) layer = substr(where, RSTART, RLENGTH - 1)
      else if (where ~ /libncursesw|libtinfo/) layer = "ncurses"
      else if (where ~ /libc\.so|libstdc\+\+|libm\.so|ld-linux/) layer = "C and C++ library"
      sum[layer] += n; total += n
    }
    END {
      for (layer in sum) {
        if (bytes > 0) printf "%-28s %14d %8.1f%% %10.0f/byte\n", layer, sum[layer], 100 * sum[layer] / total, sum[layer] / bytes
        else printf "%-28s %14d %8.1f%%\n", layer, sum[layer], 100 * sum[layer] / total
      }
      if (bytes > 0) printf "%-28s %14d %8.1f%% %10.0f/byte\n", "total", total, 100, total / bytes
      else printf "%-28s %14d\n", "total", total
    }' | sort -k2 -n -r
