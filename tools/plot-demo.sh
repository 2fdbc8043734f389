#!/usr/bin/env bash
# Cleans the demo track with the grid on its 375 Hz comb and draws the README's picture of it:
# demo/in.wav -> demo/out.wav, with demo/report.json and docs/demo-plot.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/tools/demo.sh" --plot "$root/docs/demo-plot.png"
