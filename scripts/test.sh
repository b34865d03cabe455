#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen on a private session bus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build="${HALV_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
exec dbus-run-session -- ctest --output-on-failure -j"${HALV_JOBS:-$(nproc)}" --timeout 300 "$@"
