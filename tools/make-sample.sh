#!/usr/bin/env bash
# Builds the sample installer "QOR Tools": the suite's command-line tools,
# their documentation and samples, from the manifest sample/qortools.manifest.
# The installer is portable unless QOR_SAMPLE_RUNTIME=system.
#
#   make-sample.sh [BUILD [OUT]]     OUT: build/sample by default
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$build/sample}
suite="$out/suite"
stage="$out/stage"

rm -rf "$out"
mkdir -p "$stage/bin" "$stage/doc" "$stage/samples"
# The tools as `cmake --install` lays them out: the programs in bin/ and what
# installers are made of in lib/qor/, so the installed qorpack works from
# its installed place.
cmake --install "$build" --prefix "$suite" >/dev/null
cp "$suite/bin/qorpack" "$suite/bin/qor-reg" "$suite/bin/qor-expand" "$stage/bin/"
cp -r "$suite/lib" "$stage/lib"
cp "$root/README.md" "$stage/doc/README.md"
cp "$root/sample/qortools.manifest" "$root/sample/hello.txt" "$stage/samples/"
cp "$root/sample/qortools.manifest" "$root/sample/LICENSE.txt" "$stage/"

# Portable: the static launcher and the wizard's runtime, so the installer
# runs where no Qt is installed (QOR_SAMPLE_RUNTIME=system for stub + package).
"$suite/bin/qorpack" installer -o "$out/setup" --runtime "${QOR_SAMPLE_RUNTIME:-portable}" \
  "$stage/qortools.manifest" >&2
echo "$out/setup"
