#!/usr/bin/env bash
# Installs the Debian packages the suite builds and tests with.
# Quick when everything is present: apt is only called for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-tools-dev qt6-l10n-tools libgl-dev libsqlite3-dev libarchive-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wine fonts-dejavu-core libfontconfig-dev xvfb xdotool liblnk-utils
  sqlite3 zip unzip xz-utils zstd python3 desktop-file-utils
  clang libclang-rt-14-dev
  libxxhash-dev libssl-dev
  libzstd-dev libacl1-dev liblz4-dev zlib1g-dev libbz2-dev liblzma-dev nettle-dev
  patchelf file fontconfig mmdebstrap lintian icu-devtools x11-apps
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
