#!/usr/bin/env bash
# Instructions the engine spends per stereo sample in each engine benchmark, counted by
# callgrind: unlike timings they do not move with the machine's load.
# Usage: engine-instructions.sh [benchmark filter, default: every engine benchmark]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
filter="${1:-engineOnDemo|everyStageOnAllBandsCutting}"
blockLength=512 # the benchmark's block

"$root/tools/build.sh" veltrane_bench
bench="$root/build/bench/veltrane_bench"
work="$root/build/engine-instructions"
mkdir -p "$work"

for name in $("$bench" --benchmark_list_tests --benchmark_filter="$filter"); do
    # Only the measured blocks count: the material is made and the grid settles outside measure().
    valgrind --tool=callgrind --toggle-collect='*LoopedEngine::measure*' --callgrind-out-file="$work/callgrind.out" \
        "$bench" --benchmark_filter="^${name}\$" --benchmark_min_time=0.05 > /dev/null 2>&1
    # The engine's inclusive count under measure() and how many blocks it ran there.
    callgrind_annotate --tree=calling "$work/callgrind.out" > "$work/calls.txt" 2> /dev/null
    line=$(sed -n '/\* .*LoopedEngine::measure/,$p' "$work/calls.txt" | grep '> .*ZaduvidaEngine::process(float\*' | head -1)
    count=$(echo "$line" | awk '{ gsub (",", "", $1); print $1 }')
    calls=$(echo "$line" | sed -E 's/.*\(([0-9,]+)x\).*/\1/' | tr -d ,)
    awk -v c="$count" -v k="$calls" -v b="$blockLength" -v n="$name" \
        'BEGIN { printf "%-50s %8.0f instructions per stereo sample\n", n, c / (k * b) }'
done
