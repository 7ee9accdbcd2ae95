#!/usr/bin/env bash
# The parent portal in headless Chromium: walk.sh ARBOOK BOOK SHOTS
# puppeteer-core is installed with npm into a cache folder outside the repository, once. Exit
# code 77 (a skip) when there is no browser or npm cannot install the driver.
set -uo pipefail
arbook=$1 book=$2 shots=$3
here=$(cd "$(dirname "$0")" && pwd)
chromium=${ARBOOK_CHROMIUM:-/usr/bin/chromium}
skip() { echo "SKIPPED: $*"; exit 77; }
[ -x "$chromium" ] || skip "no browser at $chromium (Debian's chromium, listed in scripts/deps/portal.txt)"
command -v node >/dev/null 2>&1 || skip "node not found"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/arbook-npm-browser"
driver="$cache/node_modules/puppeteer-core"
if [ ! -f "$driver/package.json" ]; then
  command -v npm >/dev/null 2>&1 || skip "npm not found"
  mkdir -p "$cache"
  # Bounded, so a registry that does not answer cannot stall the test run.
  timeout 300 npm install --prefix "$cache" --no-audit --no-fund --loglevel=error puppeteer-core@24 >&2 \
    || skip "npm could not install puppeteer-core"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/arbook-portal-walk-XXXXXX")
trap 'rm -rf "$work"' EXIT
ARBOOK="$arbook" BOOK="$book" WORK="$work" SHOTS="$shots" CHROMIUM="$chromium" PUPPETEER="$driver" \
  timeout 170 node "$here/walk.js"
