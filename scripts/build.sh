#!/usr/bin/env bash
# Configures and builds Gradix into build/ (binaries in build/bin, libraries in build/lib).
# With target names, builds only those (scripts/run.sh builds just what it starts).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build --parallel "$(nproc)" "${targets[@]}"
