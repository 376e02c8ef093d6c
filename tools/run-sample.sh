#!/usr/bin/env bash
# The main job: builds the sample installer "QOR Tools" and starts it. With a
# display the wizard opens (on its maintenance page once QOR Tools is
# installed); without one the same installer runs unattended into the prefix.
set -euo pipefail
build=${1:-build}
setup=$(tools/make-sample.sh "$build" | tail -n 1)
prefix=${QOR_PREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/qor}
record='HKEY_CLASSES_ROOT\Qor Installer\Installed Apps\QOR Tools'

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the installer $setup (prefix: $prefix)"
  exec "$setup"
fi

echo "No display found: running the installer unattended into $prefix."
if "$build/tools/qor-reg/qor-reg" export "$record" >/dev/null 2>&1; then
  echo "QOR Tools is installed already. To remove it: $setup --silent --remove"
  exit 0
fi
"$setup" --silent --accept-license --type normal
echo
echo "Installed files (C:\\Program Files\\QOR Tools = $prefix/drive_c/Program Files/QOR Tools):"
find "$prefix/drive_c/Program Files/QOR Tools" -type f | sed "s|^$prefix/||"
echo
echo "Shortcuts:"
find "$prefix/drive_c/Documents and Settings" -name '*.lnk' | sed "s|^$prefix/||"
echo
echo "The record in the registry ($prefix/registry.db):"
"$build/tools/qor-reg/qor-reg" export "$record"
echo "To remove QOR Tools again: $setup --silent --remove"
