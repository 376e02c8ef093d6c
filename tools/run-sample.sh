#!/usr/bin/env bash
# The main job: starts the installer. Without a display it runs headless.
set -euo pipefail
build=${1:-build}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running headless (QT_QPA_PLATFORM=offscreen)."
  export QT_QPA_PLATFORM=offscreen
fi

echo "Starting $build/sfx/sfx (prefix: ${QOR_PREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/qor})"
"$build/sfx/sfx" "${@:2}"
echo "sfx ended with exit code $?"
