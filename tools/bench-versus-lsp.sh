#!/usr/bin/env bash
# Speed through the renderer, in audio seconds per CPU second, beside Debian's LSP parametric
# equaliser x32 stereo (32 bells of the steepest slope, x4, on the comb's first 32 harmonics,
# 6 dB down at a Q of 8) in ffmpeg's LV2 host, net of ffmpeg (the same ffmpeg command with the
# plug-in left out). Material: a steady comb over pink noise (tools/comb-over-pink.py). Every
# command runs on one pinned core, each in turn in every round, so that the machine's load falls
# on all alike; the range over the rounds is printed. Given other renderers (an older build's,
# say), each is measured in the same rounds, in turn with the rest.
# Usage: bench-versus-lsp.sh [rounds, default 3] [core, default the last] [renderer...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds="${1:-3}"
core="${2:-$(($(nproc) - 1))}"
shift $(($# < 2 ? $# : 2))
seconds=240
lsp=http://lsp-plug.in/plugins/lv2/para_equalizer_x32_stereo

"$root/tools/build.sh" veltrane-render
renderers=("$@")
[ ${#renderers[@]} -gt 0 ] || renderers=("$root/build/renderer/veltrane-render")
work="$root/build/bench-versus-lsp"
mkdir -p "$work"
"$root/tools/comb-over-pink.py" "$work/comb-48k.wav" 48000 44100/128 "$seconds"
"$root/tools/comb-over-pink.py" "$work/comb-86Hz-44k1.wav" 44100 44100/512 "$seconds"

lspControls=""
for band in $(seq 0 31); do
    frequency=$(awk -v k=$((band + 1)) 'BEGIN { printf "%.3f", k * 44100 / 128 }')
    lspControls+="${lspControls:+|}ft_$band=1|f_$band=$frequency|g_$band=0.5|q_$band=8|s_$band=3"
done
allBandsSettings=(--set deClip=1 --set gridF0=2 --set eqLowGain=2 --set eqHighGain=-1.5 --set restoreOn=1)

cpuSeconds() { # command...: user + system CPU seconds of one run on the pinned core
    /usr/bin/time -f "%U %S" -o "$work/time.txt" taskset -c "$core" "$@" > /dev/null 2> "$work/errors.txt" \
        || { echo "failed: $*" >&2; cat "$work/errors.txt" >&2; exit 1; }
    awk '{ print $1 + $2 }' "$work/time.txt"
}
ffmpegWith() { # filter graph
    cpuSeconds ffmpeg -nostdin -hide_banner -loglevel error -y -i "$work/comb-48k.wav" -af "$1" -f null -
}
speedOf() { # CPU seconds [, CPU seconds taken off]
    awk -v s="$seconds" -v t="$1" -v b="${2:-0}" 'BEGIN { print s / (t - b) }'
}

declare -A speeds
for round in $(seq "$rounds"); do
    bare=$(ffmpegWith aformat=sample_fmts=fltp)
    withLsp=$(ffmpegWith "aformat=sample_fmts=fltp,lv2=p=${lsp//:/\\\\:}:c=$lspControls")
    lspSpeed=$(speedOf "$withLsp" "$bare")
    speeds[lsp]+="$lspSpeed "
    for i in "${!renderers[@]}"; do
        defaults=$(speedOf "$(cpuSeconds "${renderers[$i]}" --quiet "$work/comb-48k.wav" "$work/out.wav")")
        speeds[defaults$i]+="$defaults "
        speeds[ratio$i]+="$(awk -v a="$defaults" -v b="$lspSpeed" 'BEGIN { print a / b }') "
        speeds[allBands$i]+="$(speedOf "$(cpuSeconds "${renderers[$i]}" --quiet "${allBandsSettings[@]}" \
                                   "$work/comb-86Hz-44k1.wav" "$work/out.wav")") "
    done
    echo "round $round of $rounds done" >&2
done

range() { # values, decimals
    tr ' ' '\n' <<< "$1" | grep . | sort -g \
        | awk -v d="${2:-1}" 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.*f-%.*f", d, lo, d, hi }'
}
printf '%-56s %s x real time\n' "LSP para equaliser x32 stereo, 48 kHz, net of ffmpeg:" "$(range "${speeds[lsp]}")"
for i in "${!renderers[@]}"; do
    echo "${renderers[$i]}:"
    printf '  %-54s %s x real time\n' "default preset, 48 kHz, comb on 344.53 Hz:" "$(range "${speeds[defaults$i]}")"
    printf '  %-54s %s x real time\n' "every stage, all bands cutting, 86.13 Hz at 44.1 kHz:" "$(range "${speeds[allBands$i]}")"
    printf '  %-54s %s (each against LSP in its round)\n' "default preset / LSP:" "$(range "${speeds[ratio$i]}" 2)"
done
