#!/usr/bin/env bash
#SBATCH --job-name=veltrane-render
#SBATCH --cpus-per-task=1
#
# One task of a Slurm job array renders its share of a list of files:
#
#   sbatch --array=0-31 tools/cluster/render-array.sbatch RENDERER LIST OUT_DIR RESULTS_DIR [OPTION...]
#
# Task K of N takes the list's files at positions K, K+N, K+2N, ... and appends one JSON line per
# file to RESULTS_DIR/results-K.jsonl. The OPTIONs (a preset, --set, --format, ...) go to every
# task's renderer. Submitting the same array again renders only what failed or never started:
# an output that exists is whole, so it is skipped. The array must be one range without a step
# (0-31, or 0-31%8 to run at most 8 at once); VELTRANE_SHARDS overrides the number of tasks N.
# Each task renders as many files at once as it has CPUs (--cpus-per-task).
set -euo pipefail

if [ "$#" -lt 4 ]; then
    echo "usage: sbatch --array=0-N tools/cluster/render-array.sbatch RENDERER LIST OUT_DIR RESULTS_DIR [OPTION...]" >&2
    exit 2
fi
renderer=$1
list=$2
outputs=$3
results=$4
shift 4

id=${SLURM_ARRAY_TASK_ID:?not run as a task of a job array}
first=${SLURM_ARRAY_TASK_MIN:-0}
# Only digits reach the arithmetic, which would otherwise evaluate whatever the variables hold.
for number in "$id" "$first"; do
    case $number in
        '' | *[!0-9]*)
            echo "render-array: '$number' is not a task index" >&2
            exit 2
            ;;
    esac
done
index=$((10#$id - 10#$first))
count=${VELTRANE_SHARDS:-${SLURM_ARRAY_TASK_COUNT:?}}

mkdir -p -- "$results"
exec "$renderer" --quiet --jobs "${SLURM_CPUS_PER_TASK:-1}" "$@" \
    --files-from "$list" --shard "$index/$count" --results "$results/results-$index.jsonl" -o "$outputs"
