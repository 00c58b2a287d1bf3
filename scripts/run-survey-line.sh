#!/usr/bin/env bash
# The bundled survey line end to end, headless, in a copy under the build
# folder: each step a program reading the files the step before it wrote,
# with the answers a user would give read from examples/scripts/.
#
#   scripts/run-survey-line.sh [--no-build] [OUTPUT_FOLDER]
#
# Builds the suite first unless --no-build is given (the programs are then
# taken from TEM_BUILD_DIR, default build/). OUTPUT_FOLDER defaults to
# <build>/survey-line and is emptied first. A step that fails stops the job
# with the program's own message and a non-zero status.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_first=1
if [ "${1:-}" = "--no-build" ]; then
  build_first=0
  shift
fi
if [ $build_first = 1 ]; then
  bash "$here/scripts/setup.sh" || exit $?
  bash "$here/scripts/build.sh" || exit $?
fi
build=$(cd "${TEM_BUILD_DIR:-$here/build}" 2>/dev/null && pwd) || build=${TEM_BUILD_DIR:-$here/build}
bin=$build/programs
out=${1:-$build/survey-line}
answers=$here/examples/scripts
name=line10_inloop

rm -rf "$out"
mkdir -p "$out/logs" || exit 1
out=$(cd "$out" && pwd)
cd "$out" || exit 1
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY TEM_KIT_SCRIPT TEM_KIT_RECORD
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
trap 'rm -rf "$runtime"' EXIT

t_job=$(date +%s)
t_step=$t_job
step_no=""
step_title=""

# Starts a step: prints its number, the clock and what it does.
step() {
  step_no=$1
  step_title=$2
  t_step=$(date +%s)
  echo "[$(date +%H:%M:%S)] Step $step_no: $step_title"
}

done_step() {
  echo "           done in $(($(date +%s) - t_step)) s${1:+: $1}"
}

# Stops the job: what the step was, the program's own messages, status.
fail() {
  local status=$1 prog=$2 why=$3
  echo "[$(date +%H:%M:%S)] Step $step_no ($step_title) FAILED: $why" >&2
  for f in "logs/$prog.stderr" "$prog.err"; do
    if [ -s "$f" ]; then
      echo "---- $f" >&2
      cat "$f" >&2
    fi
  done
  [ "$status" -eq 0 ] && status=1
  exit "$status"
}

# run PROGRAM SCRIPT-OR-- ARGS...: runs a program in the output folder with
# the scripted answers (none for --); the status is left in $rc.
run() {
  local prog=$1 script=$2
  shift 2
  if [ ! -x "$bin/$prog" ]; then
    rc=127
    echo "$bin/$prog: no such program (build it first)" >"logs/$prog.stderr"
    return
  fi
  if [ "$script" = "--" ]; then
    env -u TEM_KIT_SCRIPT TEM_KIT_RECORD="logs/$prog.records" "$bin/$prog" "$@" \
      >"logs/$prog.stdout" 2>"logs/$prog.stderr"
  else
    TEM_KIT_SCRIPT="$answers/$script" TEM_KIT_RECORD="logs/$prog.records" "$bin/$prog" "$@" \
      >"logs/$prog.stdout" 2>"logs/$prog.stderr"
  fi
  rc=$?
}

# need PROGRAM FILE...: every file must exist and hold something.
need() {
  local prog=$1
  shift
  for f in "$@"; do
    [ -s "$f" ] || fail "$rc" "$prog" "$f was not written"
  done
}

echo "Survey line 10 end to end; files in $out"

# ---- 1. Quola: the line's data from the example earth and loop; the example
# generator makes them field data
step 1 "Quola computes the in-loop line's data from the example earth and loop (line10_inloop_model.in)"
cp "$here/examples/line10_inloop_model.in" . || exit 1
run quola quola-run-model.script
[ "$rc" -eq 0 ] || fail "$rc" quola "quola ended with status $rc"
need quola line10_inloop_model.avg
done_step "line10_inloop_model.avg: the noise-free response at stations 100, 200 and 300"
step 1b "The example generator adds the noise, repeated readings and bad windows of a real line"
if [ -x "$build/tools/tool_make_example" ]; then
  "$build/tools/tool_make_example" --line line10_inloop_model.avg "$name.avg" \
    >logs/tool_make_example.stdout 2>logs/tool_make_example.stderr
  rc=$?
else
  rc=127
  echo "$build/tools/tool_make_example: no such program (build it first)" >logs/tool_make_example.stderr
fi
[ "$rc" -eq 0 ] || fail "$rc" tool_make_example "tool_make_example ended with status $rc"
need tool_make_example "$name.avg" "$name.mde" "$name.stn"
done_step "$name.avg (7 readings at 3 stations), $name.mde, $name.stn"

# ---- 2. Veltris: review, auto skip, merge repeats
step 2 "Veltris reviews the data (auto skip, average repeats) and saves it"
run veltris veltris-review.script "$name.avg"
[ "$rc" -eq 0 ] || fail "$rc" veltris "veltris ended with status $rc"
need veltris "$name.avg" "$name.\$.avg"
done_step "$name.avg reviewed and saved (the original kept as $name.\$.avg)"

# ---- 3. Kaspero: a new control file from the data, inverted by Braxenol
step 3 "Kaspero builds the control file (&New) and inverts it (&Invert, Braxenol)"
run kaspero kaspero-new-invert.script "$name.avg"
[ "$rc" -eq 0 ] || fail "$rc" kaspero "kaspero ended with status $rc"
need kaspero "$name.ivx" "$name.m1d" "$name.obs"
done_step "$name.ivx, $name.m1d (smooth models), $name.obs"

# ---- 4. Mirso: layered models of the in-loop soundings
step 4 "Mirso inverts the in-loop soundings into layered models"
run mirso mirso-layered.script "$name.ivx"
# Mirso's status says whether it failed; what it wrote to mirso.err in a
# run that succeeded are warnings (noisy late-time windows of a model, for
# example), shown here and left in the file.
[ "$rc" -eq 0 ] || fail "$rc" mirso "mirso ended with status $rc"
need mirso "${name}L.ivx" "${name}L.m1d" "${name}L.obs"
warned=""
if [ -s mirso.err ]; then
  warned=": with warnings in $out/mirso.err"
  echo "           mirso succeeded with these warnings (count, message):"
  tail -n +2 mirso.err | sed -e 's/^ *//' -e '/^$/d' | sort | uniq -c | sed 's/^ */             /'
fi
done_step "${name}L.m1d (layered models), ${name}L.obs, ${name}L.ivx$warned"

# ---- 5. Pantero: the resistivity section, exported without a question
step 5 "Pantero draws the resistivity section of the smooth models and exports it"
# The section's scales and elevations as a user keeps them beside the data.
cat "$answers/pantero-section.mde" >>"$name.mde" || exit 1
run pantero -- "$name.m1d" CNTVAR=RES PLOT=png
[ "$rc" -eq 0 ] || fail "$rc" pantero "pantero ended with status $rc"
need pantero "${name}R.png"
run pantero -- "$name.m1d" CNTVAR=RES PLOT=surfer
[ "$rc" -eq 0 ] || fail "$rc" pantero "pantero ended with status $rc"
need pantero "${name}R.bas" "${name}R.grd" "${name}R.csv" "${name}R.txt" "${name}R.bln" "${name}R.lvl"
# The Geosoft grid has the Surfer grid's name (R.grd), so the Geosoft set is
# written beside a copy of the models in a folder of its own.
mkdir -p geosoft && cp "$name.m1d" "$name.mde" "$name.stn" geosoft/ || exit 1
run pantero -- "geosoft/$name.m1d" CNTVAR=RES PLOT=geosoft
[ "$rc" -eq 0 ] || fail "$rc" pantero "pantero ended with status $rc"
need pantero "geosoft/${name}R.gxf" "geosoft/${name}R.grd" "geosoft/${name}R.mdf" "geosoft/${name}R.con" \
  "geosoft/${name}R.zon" "geosoft/${name}RCB.zon" "geosoft/_${name}R.con" "geosoft/${name}Rd.xyz" \
  "geosoft/${name}Rs.xyz" "geosoft/${name}.con"
# SEG-Y comes from the menu, after its parameter dialog.
run pantero pantero-segy.script "$name.m1d"
[ "$rc" -eq 0 ] || fail "$rc" pantero "pantero ended with status $rc"
need pantero "$name.segy"
done_step "${name}R.png; Surfer script, grid, tables, blanking and levels ${name}R.bas, .grd, .csv, .txt, .bln, .lvl; the Geosoft set in geosoft/ (${name}R.gxf, .grd, .mdf, .con, .zon, ...); SEG-Y ${name}.segy"

# ---- 6. Lumdra: depth slices of the layered models
step 6 "Lumdra slices the layered models at 40, 140 and 300 m into CSV"
run lumdra lumdra-slices.script "${name}L"
[ "$rc" -eq 0 ] || fail "$rc" lumdra "lumdra ended with status $rc"
need lumdra slice_40m.csv slice_140m.csv slice_300m.csv
done_step "slice_40m.csv, slice_140m.csv, slice_300m.csv"

# What a program printed is kept only when it printed something.
find logs -type f -empty -delete
echo "[$(date +%H:%M:%S)] Survey line finished in $(($(date +%s) - t_job)) s. Open first:"
for f in "${name}R.png" "$name.m1d" "${name}L.m1d" slice_40m.csv slice_140m.csv slice_300m.csv; do
  echo "  $out/$f"
done
echo "Each program's messages are in its log, $out/<program>.log (errors and"
echo "warnings also in <program>.err); what they printed and the answers they"
echo "were given are in $out/logs/."
