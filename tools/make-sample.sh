#!/usr/bin/env bash
# Builds the sample installer "QOR Tools": the suite's command-line tools,
# their documentation and samples, from the manifest sample/qortools.manifest.
# The installer is portable unless QOR_SAMPLE_RUNTIME=system.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$build/sample"
stage="$out/stage"

rm -rf "$out"
mkdir -p "$stage/bin" "$stage/doc" "$stage/samples"
cp "$build/tools/qorpack/qorpack" "$build/tools/qor-reg/qor-reg" "$build/tools/qor-expand/qor-expand" "$stage/bin/"
cp "$root/README.md" "$stage/doc/README.md"
cp "$root/sample/qortools.manifest" "$root/sample/hello.txt" "$stage/samples/"
cp "$root/sample/qortools.manifest" "$root/sample/LICENSE.txt" "$stage/"

# Portable: the static launcher and the wizard's runtime, so the installer
# runs where no Qt is installed (QOR_SAMPLE_RUNTIME=system for stub + package).
"$build/tools/qorpack/qorpack" installer -o "$out/setup" --runtime "${QOR_SAMPLE_RUNTIME:-portable}" \
  "$stage/qortools.manifest" >&2
echo "$out/setup"
