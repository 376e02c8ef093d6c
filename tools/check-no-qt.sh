#!/usr/bin/env bash
# Fails when a program needs a Qt library, directly or through the libraries
# it loads: the layers below the windows must run where no Qt is installed.
set -euo pipefail
program=$1
if ldd "$program" | grep -q 'libQt'; then
  echo "$program needs Qt:" >&2
  ldd "$program" | grep 'libQt' >&2
  exit 1
fi
