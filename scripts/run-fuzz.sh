#!/usr/bin/env bash
# Runs every fuzz target of BUILD for SECONDS each, from a scratch copy of its seeds
# (fuzz/corpus/NAME/, kept small in the repository; what a run adds stays in the copy).
# Prints libFuzzer's summary per target; fails when any target found a fault, whose input
# is kept in BUILD/fuzz-artifacts/NAME/.
set -uo pipefail
build=${1:?build folder}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvian-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=()
summary=()
for source in "$root"/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" _fuzz.cpp)
  binary="$build/fuzz/${name}_fuzz"
  corpus="$scratch/$name"
  artifacts="$build/fuzz-artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$corpus/"
  echo "=== $name: $seconds s"
  log="$scratch/$name.log"
  # A run that takes more than 10 s is a hang; the scratch folder is the working directory.
  (cd "$scratch" && TMPDIR="$scratch" "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus") >"$log" 2>&1
  status=$?
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)|^#[0-9]+.*DONE' "$log"
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log")
  if [ $status -ne 0 ]; then
    failed+=("$name")
    tail -n 60 "$log"
    echo "=== $name FAILED (exit $status); input kept in $artifacts/"
    summary+=("$name: FAILED")
  else
    summary+=("$name: ${runs:-?} runs in $seconds s")
  fi
done
echo "=== fuzz summary"
printf '  %s\n' "${summary[@]}"
[ ${#failed[@]} -eq 0 ]
