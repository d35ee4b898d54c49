#!/usr/bin/env bash
# scripts/simulate as a user starts it: each program named reaches the simulated modules
# (the stand-in names its control FIFO), then Ctrl+C ends it; an unknown name is refused.
set -euo pipefail

root=$1
shift
output=$(mktemp)
program=
cleanup() {
  [[ -z "$program" ]] || kill -KILL "$program" 2>/dev/null || true
  rm -f "$output"
}
trap cleanup EXIT

for name in "$@"; do
  # The QML program draws without a display.
  QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software "$root/scripts/simulate" "$name" </dev/null >"$output" 2>&1 &
  program=$!
  found=0
  for _ in $(seq 600); do
    if grep -q "^simulated USB: control FIFO " "$output"; then
      found=1
      break
    fi
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  kill -INT "$program" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=
  if [[ $found -ne 1 ]]; then
    cat "$output"
    echo "FAIL: scripts/simulate $name did not reach the simulated modules"
    exit 1
  fi
done

if "$root/scripts/simulate" no-such-program >"$output" 2>&1; then
  echo "FAIL: an unknown program was accepted"
  exit 1
fi
grep -q 'unknown program "no-such-program"' "$output" || { cat "$output"; echo "FAIL: no refusal"; exit 1; }
echo "PASS"
