#!/usr/bin/env bash
# The parent portal's load test on loopback (release build): `arbook portal` on a fresh store,
# then bench/portal/portal_load signs up parents, signs in the sessions and has them read their
# children's progress back to back while the app records steps; it prints the read latencies
# and checks that no request failed and no step was lost.
#   scripts/portal_load.sh [portal_load options: --sessions 200 --seconds 30 --steps-per-second 20]
# PORTAL_CPUS and LOAD_CPUS pin the portal and the load (default 2,3 and 4-7).
set -euo pipefail
build=${BUILD:-build/release}
cmake --build "$build" --target arbook portal_load >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/arbook-portal-load-XXXXXX")
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
taskset -c "${PORTAL_CPUS:-2,3}" "$build/apps/arbook/arbook" portal --store "$work/store.sqlite3" \
  --listen 127.0.0.1:0 ${PORTAL_OPTIONS:-} >"$work/portal.out" 2>"$work/portal.err" &
pid=$!
for _ in $(seq 100); do grep -q 'serving http' "$work/portal.out" 2>/dev/null && break; sleep 0.1; done
url=$(grep -o 'http://[^ ]*' "$work/portal.out") || { cat "$work/portal.err"; exit 1; }
echo "portal_load: the portal serves $url (pinned to ${PORTAL_CPUS:-2,3})"
status=0
taskset -c "${LOAD_CPUS:-4-7}" "$build/bench/portal/portal_load" --url "$url" --store "$work/store.sqlite3" "$@" \
  || status=$?
# The peak is the sign-ins' (each password hash holds 64 MB while it runs); the reads' is the rest.
echo "portal_load: the portal's memory at the end $(awk '/VmRSS/ {printf "%.1f MB", $2 / 1024}' "/proc/$pid/status")," \
  "peak $(awk '/VmHWM/ {printf "%.1f MB", $2 / 1024}' "/proc/$pid/status"), $(awk '/Threads/ {print $2}' "/proc/$pid/status") threads"
grep -v '^$' "$work/portal.err" | head -20 || true
exit $status
