#!/usr/bin/env bash
# Builds the workstation (gradix, gradix-tool, libmensura only) and starts it. The working
# folder is GRADIX_HOME when set, else the per-user data folder ~/.local/share/Gradix (the
# folder an installed Gradix uses); an empty one is seeded with a demo standard.
# Arguments go to the program (a project file to open).
set -euo pipefail
# A project named relative to where the command was typed.
args=()
for a in "$@"; do
  case "$a" in /*) args+=("$a") ;; *) args+=("$PWD/$a") ;; esac
done
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: start Gradix from a desktop session, or as: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi

bash scripts/build.sh gradix gradix-tool mensura

# The same folder as the program's own fallback, QStandardPaths::AppDataLocation.
home="${GRADIX_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/Gradix}"
mkdir -p "$home"
home="$(cd "$home" && pwd)"
echo "Working folder: $home"

if [ -z "$(ls -A "$home/Stencil" 2>/dev/null)" ]; then
  if ! demo_error="$(build/bin/gradix-tool make-demo "$home" 2>&1 >/dev/null)"; then
    echo "The demo could not be set up (${demo_error%%$'\n'*}); Gradix starts without it." >&2
  fi
fi

GRADIX_HOME="$home" exec build/bin/gradix "${args[@]}"
