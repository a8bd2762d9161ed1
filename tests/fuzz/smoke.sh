#!/usr/bin/env bash
# Builds the libFuzzer targets and fuzzes each for a fixed time, starting
# from its seed corpus; any finding fails. Usage: smoke.sh [seconds-each]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-30}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in text_file roster value_settings info_notes run; do
  echo "== fuzz_$target for ${seconds}s"
  mkdir -p "$work/$target"
  # New inputs go to the scratch corpus; the seeds in the tree stay as they are.
  log="$work/$target.log"
  if ! "build/fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/$target/" "$work/$target" "tests/fuzz/corpus/$target" \
      >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz_$target found a failure"
    exit 1
  fi
  grep -E "^(Done|stat::number_of_executed_units)" "$log"
done
