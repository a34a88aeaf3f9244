#!/usr/bin/env bash
# The tests: installs what is missing, configures, builds with all cores, runs ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD=${BUILD_DIR:-build}
CONFIG=${BUILD_TYPE:-RelWithDebInfo}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$CONFIG" >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
cd "$BUILD"
export TZ=Asia/Shanghai
# Windows live in memory under test; the X11 tests start their own Xvfb.
export ZY_HEADLESS=1
# Most tests wait on peers, sockets and child processes: twice as many jobs as cores.
ctest --output-on-failure -j "$(( $(nproc) * 2 ))" "$@"
