#!/usr/bin/env bash
# Configures and builds the project into build/ (the targets named as arguments, or everything).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ $# -eq 0 ]; then
    cmake --build "$root/build" --parallel "$(nproc)"
else
    cmake --build "$root/build" --parallel "$(nproc)" --target "$@"
fi
