#!/usr/bin/env bash
# Builds Gradix and starts the workstation. The working folder is GRADIX_HOME when set,
# else build/bin (beside the program); an empty one is seeded with a demo standard.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ ! -x build/bin/gradix ]; then
  exec build/bin/gradix-tool --help
fi
home="${GRADIX_HOME:-$PWD/build/bin}"
if [ ! -d "$home/Stencil" ] || [ -z "$(ls -A "$home/Stencil" 2>/dev/null)" ]; then
  build/bin/gradix-tool make-demo "$home" >/dev/null 2>&1 || true
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: start Gradix from a desktop session (or under xvfb-run)." >&2
  exit 1
fi
GRADIX_HOME="$home" exec build/bin/gradix "$@"
