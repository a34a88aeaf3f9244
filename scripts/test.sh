#!/usr/bin/env bash
# The tests: installs what is missing, configures, builds with all cores, runs ctest.
# Its last line gives the build's and the tests' wall and CPU time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD=${BUILD_DIR:-build}
CONFIG=${BUILD_TYPE:-RelWithDebInfo}

# The CPU seconds of this shell's finished children (`times`, run in this shell, not in a
# subshell): CPU_USER and CPU_SYS.
TIMES=$(mktemp)
trap 'rm -f "$TIMES"' EXIT
cpu_now() {
  times >"$TIMES"
  read -r CPU_USER CPU_SYS < <(awk 'NR == 2 {
    for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); s[i] = p[1] * 60 + p[2] }
    printf "%.2f %.2f\n", s[1], s[2] }' "$TIMES")
}
now() { date +%s.%N; }
# A phase's wall, user and system seconds since its start (time and CPU figures taken at its
# start) into PHASE_WALL, PHASE_USER, PHASE_SYS.
since() {
  cpu_now
  read -r PHASE_WALL PHASE_USER PHASE_SYS < <(awk -v t0="$1" -v t1="$(now)" -v u0="$2" -v s0="$3" \
    -v u1="$CPU_USER" -v s1="$CPU_SYS" 'BEGIN { printf "%.1f %.1f %.1f\n", t1 - t0, u1 - u0, s1 - s0 }')
}

t0=$(now); cpu_now; u0=$CPU_USER; s0=$CPU_SYS
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$CONFIG" >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
since "$t0" "$u0" "$s0"; bw=$PHASE_WALL bu=$PHASE_USER bs=$PHASE_SYS

cd "$BUILD"
export TZ=Asia/Shanghai
# Windows live in memory under test; the X11 tests start their own Xvfb.
export ZY_HEADLESS=1
t0=$(now); cpu_now; u0=$CPU_USER; s0=$CPU_SYS
rc=0
# Most tests wait on peers, sockets and child processes: twice as many jobs as cores.
ctest --output-on-failure -j "$(( $(nproc) * 2 ))" "$@" || rc=$?
since "$t0" "$u0" "$s0"; tw=$PHASE_WALL tu=$PHASE_USER ts=$PHASE_SYS
awk -v bw="$bw" -v bu="$bu" -v bs="$bs" -v tw="$tw" -v tu="$tu" -v ts="$ts" 'BEGIN {
  printf "times: build %.1f s wall, %.1f s CPU (user %.1f, sys %.1f); tests %.1f s wall, %.1f s CPU (user %.1f, sys %.1f)\n",
    bw, bu + bs, bu, bs, tw, tu + ts, tu, ts }'
exit "$rc"
