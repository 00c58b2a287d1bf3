#!/usr/bin/env bash
# Builds the suite and runs the main job headless on the bundled example;
# prints where its outputs are.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
build=${TEM_BUILD_DIR:-$here/build}
out=$build/example-run
rm -rf "$out"
mkdir -p "$out"
cp -r "$here/examples/." "$out/"
export QT_QPA_PLATFORM=offscreen
cd "$out"
args=()
[ -f "$out/line1.ivx" ] && args=("$out/line1.ivx")
"$build/programs/braxenol" "${args[@]}"
echo "Example run finished; outputs are in $out:"
ls -1 "$out"
