#!/usr/bin/env bash
# A long fuzz campaign over every target, in parallel jobs, with the corpus
# it grows merged back into the seeds.
#
# usage: campaign.sh [JOBS] [READER_RUNS] [RUN_RUNS] [TARGET...]
#   JOBS         parallel libFuzzer jobs per target (default: cores - 1)
#   READER_RUNS  executions per reader target in all (default 10,000,000)
#   RUN_RUNS     executions of the whole-run target in all (default 1,000,000)
#   TARGET       the targets to fuzz (default: all five)
#
# Per target it prints the executions and the coverage libFuzzer reports
# (cov: edges, ft: features) and keeps every finding in
# build/fuzz/campaign/<date-time>/<target>/; it exits 1 if there is any.
# New inputs of at most 4 KiB that add coverage are merged into
# tests/fuzz/corpus/<target>/ (commit them). The whole-run target's
# leagues go to /dev/shm when it exists, where a flush costs nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
jobs=${1:-$(($(nproc) - 1))}
reader_runs=${2:-10000000}
run_runs=${3:-1000000}
shift $(($# < 3 ? $# : 3))
targets=${*:-text_file roster value_settings info_notes run}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

out="$root/build/fuzz/campaign/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out"
[ -d /dev/shm ] && export TMPDIR=/dev/shm
failed=0
for target in $targets; do
  runs=$reader_runs
  [ "$target" = run ] && runs=$run_runs
  binary="$root/build/fuzz/tests/fuzz/fuzz_$target"
  work="$out/$target"
  mkdir -p "$work/corpus" "$work/findings" "$work/logs"
  per_job=$(((runs + jobs - 1) / jobs))
  # Each job runs in the logs folder, where libFuzzer puts fuzz-<n>.log.
  (cd "$work/logs" && "$binary" -jobs="$jobs" -workers="$jobs" \
      -runs="$per_job" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/findings/" \
      "$work/corpus" "$root/tests/fuzz/corpus/$target" >/dev/null 2>&1) || true
  executed=$(cat "$work"/logs/fuzz-*.log |
             sed -n 's/^stat::number_of_executed_units: *//p' |
             awk '{ total += $1 } END { print total + 0 }')
  coverage=$(cat "$work"/logs/fuzz-*.log |
             sed -n -E 's/^#[0-9]+.*cov: ([0-9]+) ft: ([0-9]+).*/\1 \2/p' |
             sort -n | tail -n 1)
  echo "fuzz_$target: $executed executions, cov/ft $coverage"

  # Only small inputs go back into the seeds, and only those that add
  # coverage to them.
  mkdir -p "$work/small"
  find "$work/corpus" -type f -size -4097c -exec cp -t "$work/small" {} +
  "$binary" -merge=1 "$root/tests/fuzz/corpus/$target" "$work/small" \
      >"$work/merge.log" 2>&1 || true
  grep -E "MERGE-OUTER: [0-9]+ new files" "$work/merge.log" || true

  for finding in "$work"/findings/*; do
    [ -f "$finding" ] || continue
    failed=1
    echo "finding: $finding ($(stat -c %s "$finding") bytes)"
    od -A d -t x1z -N 512 "$finding"
  done
done
exit "$failed"
