#!/usr/bin/env bash
# The build filter of scripts/run: silent for a build with nothing to do; with work, its
# first line comes as soon as ninja finds the work, before the first step's own line.
set -euo pipefail

root=$1
filter="$root/scripts/build-progress"

quiet=$(printf '%s\n' \
  "ninja explain: output /b/CMakeFiles/VerifyGlobs.cmake_force of phony edge with no inputs doesn't exist" \
  "ninja explain: /b/CMakeFiles/VerifyGlobs.cmake_force is dirty" \
  "ninja explain: /b/CMakeFiles/cmake.verify_globs is dirty" \
  "[0/2] Re-checking globbed directories..." \
  "ninja: no work to do." | "$filter" "building")
[[ -z "$quiet" ]] || { echo "FAIL: an up-to-date build wrote: $quiet"; exit 1; }

coproc FILTER { "$filter" "building"; }
printf '%s\n' "ninja explain: /b/CMakeFiles/cmake.verify_globs is dirty" "[0/2] Re-checking globbed directories..." \
  "ninja explain: src/tools/panel-simulator is dirty" >&"${FILTER[1]}"
# The step is still running: its line has not been written yet.
if ! IFS= read -r -t 10 line <&"${FILTER[0]}"; then
  echo "FAIL: nothing written while the build runs"
  exit 1
fi
[[ "$line" == "building" ]] || { echo "FAIL: first line: $line"; exit 1; }
printf '%s\n' "[1/1] Linking CXX executable src/tools/panel-simulator" >&"${FILTER[1]}"
IFS= read -r -t 10 line <&"${FILTER[0]}" || { echo "FAIL: the step's line did not follow"; exit 1; }
[[ "$line" == "[1/1] Linking CXX executable src/tools/panel-simulator" ]] || { echo "FAIL: then: $line"; exit 1; }
echo "PASS"
