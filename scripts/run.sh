#!/usr/bin/env bash
# The main job: builds everything and starts the client from the program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
if [ -x "$BUILD/dist/KWTR" ]; then
  exec "$BUILD/dist/KWTR" "$@"
fi
echo "run: built $(ls "$BUILD/dist" | wc -l) files in $BUILD/dist; the client program KWTR is not built yet, so nothing is started."
