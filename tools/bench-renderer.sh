#!/usr/bin/env bash
# Compares the offline renderer with the engine alone on the demo track at the default settings.
#
# The figure to decide by is the engine's share of the instructions the renderer spends on one
# file (callgrind): it does not move with the machine's load. It is taken on the demo looped
# four times, about as long as a short song, so that opening the file and preparing the
# processor weigh in as they would on real material; the demo alone is shown beside it. The timings confirm it: the best
# renderer CPU time over a longer file against the engine benchmark's best speed on the same
# material. The callgrind file stays in build/bench-renderer/ for callgrind_annotate.
# Usage: bench-renderer.sh [timing runs, default 5; 0 skips the timings]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-5}"
repeats=8

"$root/tools/build.sh" veltrane-render veltrane_bench
render="$root/build/renderer/veltrane-render"
bench="$root/build/bench/veltrane_bench"
work="$root/build/bench-renderer"
mkdir -p "$work"
demoSeconds=$("$render" --make-demo "$work/demo.wav" 2>&1 | grep -o ': [0-9.]* s at' | tr -dc '0-9.')

inclusiveInstructions() {
    callgrind_annotate --inclusive=yes --threshold=100 "$work/callgrind.out" 2>/dev/null \
        | awk -v name="$1" '! found && index ($0, name) { gsub (",", "", $1); print $1; found = 1 }'
}

engineShare() {
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$render" --quiet \
        --report "$work/report.json" "$1" "$work/out.wav" 2>/dev/null
    local engine whole
    engine=$(inclusiveInstructions ":velt::ZaduvidaEngine::process(float*")
    # Everything done for the one file, without process start-up and library initialisation:
    # the set-up, the opening and the finishing (the report, the commit) on the main thread,
    # the render itself on a pool thread.
    whole=$(($(inclusiveInstructions "Executor::run()") + $(inclusiveInstructions "RenderJob::render(")))
    awk -v e="$engine" -v w="$whole" -v name="$2" 'BEGIN {
        printf "instructions, %s: engine %.0f of the renderer'"'"'s %.0f, engine share %.2f %%\n", name, e, w, 100 * e / w }'
}
python3 "$root/tools/wav-repeat.py" "$work/demo.wav" "$work/looped.wav" 4
engineShare "$work/demo.wav" "demo"
engineShare "$work/looped.wav" "demo four times"

[ "$runs" -gt 0 ] || exit 0
python3 "$root/tools/wav-repeat.py" "$work/demo.wav" "$work/long.wav" "$repeats"
best=""
for _ in $(seq "$runs"); do
    /usr/bin/time -f "%U %S" -o "$work/time.txt" "$render" --quiet --report "$work/report.json" \
        "$work/long.wav" "$work/out.wav" 2>/dev/null
    seconds=$(awk '{ print $1 + $2 }' "$work/time.txt")
    best=$(awk -v a="$seconds" -v b="${best:-$seconds}" 'BEGIN { print (a < b ? a : b) }')
done
speed=$("$bench" --benchmark_filter='defaults_f0_344Hz$' --benchmark_repetitions="$runs" \
            --benchmark_report_aggregates_only=false 2>/dev/null \
        | grep -o 'audio_s_per_cpu_s=[0-9.]*' | cut -d= -f2 | sort -g | tail -1)
awk -v r="$best" -v s="$speed" -v len="$(awk -v d="$demoSeconds" -v n="$repeats" 'BEGIN { print d * n }')" 'BEGIN {
    printf "timing: renderer %.2f s CPU for %d s of audio, engine alone %.2f s (%.1f x real time), renderer at %.1f %% of the engine\n",
        r, len, len / s, s, 100 * len / s / r }'
