#!/usr/bin/env bash
# Builds the libFuzzer targets and fuzzes each for a fixed time, starting
# from its seed corpus. Usage: smoke.sh [seconds-each]
#
# Every crash, leak, timeout, out-of-memory and failed check is kept in
# build/fuzz/findings/<date-time>/<target>/, one folder per run that is
# never deleted by this script; its path is printed with a hex dump of its
# first bytes, and the script exits 1.
# Replay a finding as an ordinary test with the replay build, e.g.
#   build/release/tests/fuzz/fuzz_run build/fuzz/findings/run/crash-...
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-30}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

findings=build/fuzz/findings/$(date +%Y%m%d-%H%M%S)
# New inputs go to a scratch corpus; the seeds in the tree stay as they are.
scratch=build/fuzz/scratch-corpus
failed=0
for target in text_file roster value_settings info_notes run; do
  echo "== fuzz_$target for ${seconds}s"
  mkdir -p "$findings/$target" "$scratch/$target"
  log="$findings/$target.log"
  if ! "build/fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$target/" \
      "$scratch/$target" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz_$target found a failure; its log: $log"
    failed=1
  else
    grep -E "^(Done|stat::number_of_executed_units)" "$log"
  fi
done

for finding in "$findings"/*/*; do
  [ -f "$finding" ] || continue
  failed=1
  echo "finding: $finding ($(stat -c %s "$finding") bytes)"
  od -A d -t x1z -N 512 "$finding"
done
exit "$failed"
