#!/usr/bin/env bash
# Builds the suite and runs the main job headless: Braxenol inverts the
# bundled example survey (examples/README.md) in a copy under the build
# folder and prints where its outputs are; then the survey line runs end to
# end (scripts/run-survey-line.sh) in build/survey-line.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
build=${TEM_BUILD_DIR:-$here/build}
out=$build/example-run
rm -rf "$out"
mkdir -p "$out"
cp "$here"/examples/*.ivx "$out/"
export QT_QPA_PLATFORM=offscreen
unset TEM_KIT_SCRIPT
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
status=0
for ivx in "$out"/*.ivx; do
  echo "Inverting $(basename "$ivx") ..."
  "$build/programs/braxenol" "$ivx" || status=$?
  base=${ivx%.ivx}
  for ext in ivx m1d obs log png; do
    if [ -f "$base.$ext" ]; then echo "  $base.$ext"; fi
  done
done
echo "Example run finished; outputs are in $out"
echo
TEM_BUILD_DIR=$build bash "$here/scripts/run-survey-line.sh" --no-build "$build/survey-line" || status=$?
exit $status
