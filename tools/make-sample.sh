#!/usr/bin/env bash
# Builds the sample installer "QOR Tools": the suite's command-line tools,
# their documentation and samples, packed behind the installer stub.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$build/sample"
stage="$out/stage"

rm -rf "$out"
mkdir -p "$stage/bin" "$stage/doc" "$stage/samples"
cp "$build/tools/qorpack/qorpack" "$build/tools/qor-reg/qor-reg" "$build/tools/qor-expand/qor-expand" "$stage/bin/"
cp "$root/README.md" "$stage/doc/README.md"
cp "$root/sample/install.qis" "$root/sample/hello.txt" "$stage/samples/"
tar -czf "$out/qortools.tar.gz" -C "$stage" bin doc samples
cp "$root/sample/install.qis" "$out/install.qis"
cp "$build/tools/qor-expand/qor-expand" "$out/expand.exe"

"$build/tools/qorpack/qorpack" build --sfx "$build/sfx/sfx" -o "$out/setup" \
  "$out/install.qis" "$out/qortools.tar.gz" "$out/expand.exe"
echo "$out/setup"
