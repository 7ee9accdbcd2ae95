#!/usr/bin/env bash
# Runs the official Firebase Auth emulator on loopback for the cloud tests:
#   auth_emulator.sh PORT HUB_PORT LOGGING_PORT WORK_DIR
# firebase-tools is installed with npm into a cache folder outside the repository, once.
# Exit code 3: npm is missing or firebase-tools cannot be installed (the tests then skip).
set -uo pipefail
port=$1 hub=$2 logging=$3 work=$4
cache="${XDG_CACHE_HOME:-$HOME/.cache}/arbook-npm"
firebase="$cache/node_modules/.bin/firebase"
if [ ! -x "$firebase" ]; then
  command -v npm >/dev/null 2>&1 || { echo "npm not found" >&2; exit 3; }
  mkdir -p "$cache"
  # Bounded, so a registry that does not answer cannot stall the test run.
  timeout 360 npm install --prefix "$cache" --no-audit --no-fund --loglevel=error firebase-tools >&2 \
    || { echo "npm could not install firebase-tools" >&2; exit 3; }
  [ -x "$firebase" ] || exit 3
fi
mkdir -p "$work"
cat > "$work/firebase.json" <<JSON
{"emulators": {"auth": {"host": "127.0.0.1", "port": $port},
               "hub": {"host": "127.0.0.1", "port": $hub},
               "logging": {"host": "127.0.0.1", "port": $logging},
               "ui": {"enabled": false}}}
JSON
cd "$work"
export FIREBASE_CLI_DISABLE_UPDATE_CHECK=1 NO_UPDATE_NOTIFIER=1 CI=1
exec "$firebase" emulators:start --only auth --project demo-arbook
