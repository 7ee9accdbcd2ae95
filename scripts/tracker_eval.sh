#!/bin/sh
# The tracker's evaluation: for each seed (default 1 and 2) generates the evaluation set and runs
# `arbook targets eval` on it, beside the textbook pipeline, on one core. Sets and results go to
# out/tracker-eval/.
#   scripts/tracker_eval.sh [ARBOOK_BINARY [SEED...]]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
arbook=${1:-$root/build/release/apps/arbook/arbook}
[ $# -gt 0 ] && shift
seeds=${*:-1 2}
out=$root/out/tracker-eval
mkdir -p "$out"
core=$(($(nproc) - 1))
for seed in $seeds; do
    "$root/scripts/make_tracker_eval.sh" "$seed" "$out/set-$seed"
    taskset -c "$core" "$arbook" targets eval "$out/set-$seed" --views-json "$out/views-$seed.jsonl" | tee "$out/results-$seed.txt"
done
