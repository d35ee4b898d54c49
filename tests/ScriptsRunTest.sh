#!/usr/bin/env bash
# scripts/run as a new user starts it: the versions route and the log route answer out of the box.
set -euo pipefail

root=$1
output=$(mktemp)
simulator=
cleanup() {
  [[ -z "$simulator" ]] || kill "$simulator" 2>/dev/null || true
  rm -f "$output"
}
trap cleanup EXIT

"$root/scripts/run" --port 0 --modules E >"$output" 2>&1 &
simulator=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's|^panel-simulator: serving http://127\.0\.0\.1:\([0-9]*\) .*|\1|p' "$output")
  [[ -n "$port" ]] && break
  sleep 0.1
done
[[ -n "$port" ]] || { cat "$output"; echo "FAIL: it did not serve"; exit 1; }

versions=$(curl -s "http://127.0.0.1:$port/versions")
grep -q '"_type": "versions"' <<<"$versions" || { echo "FAIL: /versions answered: $versions"; exit 1; }
grep -q '"product": "' <<<"$versions" || { echo "FAIL: no product version: $versions"; exit 1; }
current=$(curl -s "http://127.0.0.1:$port/log/current")
[[ "$current" =~ ^[1-9][0-9]*$ ]] || { echo "FAIL: /log/current answered: $current"; exit 1; }
[[ $(curl -s "http://127.0.0.1:$port/exit") == "Bye!" ]] || { echo "FAIL: /exit"; exit 1; }
wait "$simulator" || { echo "FAIL: exit status $?"; exit 1; }
simulator=
echo "PASS"
