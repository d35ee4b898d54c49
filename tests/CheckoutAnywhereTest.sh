#!/usr/bin/env bash
# The program tests from a checkout under /tmp whose path holds a space: the working tree's
# state checked out in
# "/tmp/oru checkout <id>/repo", configured and built there (the targets below only) and
# their program tests run with scripts/ctest-progress, each line of its output after "| "; the
# exit status is theirs.
#   CheckoutAnywhereTest.sh <source folder>
# The copy and its build stay for the next run, which then builds only what changed.
set -euo pipefail

root=$1
# One place per checkout, so that two checkouts on one machine never share it.
id=$(printf '%s' "$root" | sha1sum | cut -c1-12)
place="/tmp/oru checkout $id"
copy="$place/repo"
mkdir -p "$place"
exec 9>"$place/lock"
flock 9

# The working tree as it is (untracked files that are not ignored too), through an index of
# its own: the checkout's index and files stay as they are.
index=$(mktemp)
trap 'rm -f "$index"' EXIT
cp "$(git -C "$root" rev-parse --path-format=absolute --git-path index)" "$index"
GIT_INDEX_FILE=$index git -C "$root" add --all
tree=$(GIT_INDEX_FILE=$index git -C "$root" write-tree)
state=$(GIT_AUTHOR_NAME=oru GIT_AUTHOR_EMAIL=oru@localhost GIT_COMMITTER_NAME=oru GIT_COMMITTER_EMAIL=oru@localhost \
  git -C "$root" commit-tree "$tree" -p HEAD -m "working tree")
if [[ ! -d "$copy/.git" ]]; then
  rm -rf "$copy"
  # Objects from the checkout's own store, so that the state above is there.
  git clone --quiet --shared --no-checkout "$root" "$copy"
fi
# Only the files that differ are written, so that the build is incremental.
git -C "$copy" -c advice.detachedHead=false checkout --quiet --force --detach "$state"
git -C "$copy" clean --quiet -fdx -e /build

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$copy" -B "$copy/build" -G Ninja -DORU_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
# The programs whose tests failed from such a checkout, and the tests that run them.
cmake --build "$copy/build" --target OruBreloTests OruResourcesLibraryTests OruLoggingSpeedTests \
  OruVorducFlashProgramTests OruVorducProgramTests OruQmlKeysTests | grep -v '^\[' || true
tests='^(BreloProgramTest|ScrimbleEndToEndTest|LogSpeedProgramTest|VorducFlashProgramTest|QmlProbeTest)\.'
tests+='|^VorducProgramTest\.(HelpVersionAndIconListNeedNoUsb|PlainRunShowsLayoutZeroAndFlushesOnce|ConvertingWithoutWritingNeedsNoModule)$'
# Marked, so that the lines of these tests are not taken for those of a run that shows them.
"$copy/scripts/ctest-progress" "$copy/build" -j "$(nproc)" -R "$tests" | sed 's/^/| /'
