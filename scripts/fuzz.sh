#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build for SECONDS each (default 60), from its committed
# seed corpus (fuzz/corpus/<target>), keeping what it finds in out/fuzz/<target>. Prints, per
# target, the inputs run, the corpus size and whether it failed; a failing input is kept in
# out/fuzz/failures/ and the script exits 1.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (targets without the fuzz_ prefix)
# FUZZ_SEED fixes libFuzzer's seed and FUZZ_RUNS the number of inputs (CI), so that a run tries the
# same inputs on every machine, however fast; SECONDS then only caps the time.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
bin=build/fuzz/fuzz
[ -d "$bin" ] || { echo "fuzz: no fuzz build in build/fuzz (cmake --preset fuzz && cmake --build --preset fuzz)"; exit 2; }
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$bin"/fuzz_*; do targets+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi
mkdir -p out/fuzz/failures
failed=0
for t in "${targets[@]}"; do
  work=out/fuzz/$t
  mkdir -p "$work"
  log=out/fuzz/$t.log
  # One process, bounded in time and memory; a slow input (10 s) counts as a failure.
  seed=()
  [ -n "${FUZZ_SEED:-}" ] && seed=(-seed="$FUZZ_SEED")
  [ -n "${FUZZ_RUNS:-}" ] && seed+=(-runs="$FUZZ_RUNS")
  "$bin/fuzz_$t" "${seed[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=out/fuzz/failures/"$t"- "$work" "fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  corpus=$(ls "$work" | wc -l)
  if [ $rc -eq 0 ]; then
    echo "fuzz: $t: ${runs:-0} inputs in at most ${seconds} s, corpus of $corpus, no failure"
  else
    failed=$((failed + 1))
    echo "fuzz: $t: FAILED after ${runs:-?} inputs (exit $rc); see $log and out/fuzz/failures/"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5
  fi
done
echo "fuzz: ${#targets[@]} target(s), $failed failing"
[ $failed -eq 0 ]
