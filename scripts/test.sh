#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen on a private session bus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build="${HALV_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
status=0
dbus-run-session -- ctest --output-on-failure -j"${HALV_JOBS:-$(nproc)}" --timeout 900 "$@" || status=$?
if [ "$status" -ne 0 ] && [ -s Testing/Temporary/LastTestsFailed.log ]; then
    # The failures again at the very end, where a short log tail still shows them.
    echo "==== what the failed tests printed"
    while IFS=: read -r _ name; do
        awk -v name="$name" '
            $0 ~ "^[0-9]+/[0-9]+ Testing: " && $3 == name { inside = 1 }
            inside && /^\[ *(RUN|FAILED) *\]|Failure|[Ee]rror|Expected|Which is|Value of|Actual|^[^[]/ { print }
            inside && /^"/ && /end time:/ { inside = 0 }
        ' Testing/Temporary/LastTest.log | grep -v -e "^Command:" -e "^Directory:" -e "^----" -e "XDG_RUNTIME_DIR" | tail -n 40
    done < Testing/Temporary/LastTestsFailed.log
fi
exit "$status"
