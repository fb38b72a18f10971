#!/usr/bin/env bash
# Installs what is needed, builds and runs every test; ends with CTest's summary.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-packages.sh"
"$top/scripts/build.sh"
cd "${ARDENA_BUILD_DIR:-$top/build}"
exec ctest --output-on-failure --timeout 600 -j "$(nproc)" </dev/null
