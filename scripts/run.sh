#!/usr/bin/env bash
# Installs what is missing, builds, and runs the suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
bin="${HALV_BUILD_DIR:-$root/build}/bin"
if [ -x "$bin/halvnyro" ]; then
  exec "$bin/halvnyro" "$@"
fi
echo "The main program is not built yet; starting the simulated feed client nyrolink on its own."
exec "$bin/nyrolink" "$@"
