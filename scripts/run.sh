#!/usr/bin/env bash
# The main job: builds the programs, libraries and shipped files of the program folder (no
# tests, benchmarks or fuzz targets) and starts the client from it. "--offline" starts no
# peer (the login offers the offline demo set); other arguments go to the client.
set -euo pipefail
cd "$(dirname "$0")/.."
OFFLINE=0
ARGS=()
for a in "$@"; do
  if [ "$a" = "--offline" ]; then OFFLINE=1; else ARGS+=("$a"); fi
done
bash scripts/deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target zy_programs
if [ ! -x "$BUILD/dist/KWTR" ]; then
  echo "run: the client program KWTR is not built ($BUILD/dist/KWTR is missing)" >&2
  exit 1
fi
unset ZY_HEADLESS

PEERS=()
XVFB_PID=""
CLIENT=""
SHOTS_PID=""
cleanup() {
  if [ -n "$SHOTS_PID" ]; then
    pkill -TERM -P "$SHOTS_PID" 2>/dev/null || true  # its sleep
    kill "$SHOTS_PID" 2>/dev/null || true
  fi
  for p in "${PEERS[@]}"; do kill "$p" 2>/dev/null || true; done
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
# At exit: where the peers' records, the client's logs and the screenshots are.
summary() {
  cleanup
  echo "run: peer records in $BUILD/*.log; client logs in $BUILD/dist/Setting/log/; screenshots in $BUILD/run-screenshot.png and $BUILD/run/"
}
trap summary EXIT
# TERM and Ctrl-C stop the client first (TERM, then KILL after 5 s); the exit trap then stops
# the peers and the X server.
stop_client() {
  if [ -n "$CLIENT" ] && kill -0 "$CLIENT" 2>/dev/null; then
    kill -TERM "$CLIENT" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$CLIENT" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$CLIENT" 2>/dev/null || true
    wait "$CLIENT"
    exit $?
  fi
  exit 143
}
trap stop_client TERM INT

# Starts a peer with its output in its own log and waits (60 s at most) for its READY line.
start_peer() {
  local name=$1 port=$2 log=$3
  shift 3
  python3 -u "$@" </dev/null >"$log" 2>&1 &
  local pid=$!
  PEERS+=("$pid")
  for _ in $(seq 600); do
    if grep -q "^READY" "$log" 2>/dev/null; then return 0; fi
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "run: the $name peer on port $port did not start (see $log)" >&2
  exit 1
}

if [ "$OFFLINE" = 0 ]; then
  # the test peers: the quote server on every port of the shipped quote-server list, the
  # trading server on the port of Setting/config.ini's trade_svr, over HTTPS with a test CA made
  # now in the program folder's Cert/ (ca_file), and the push server on the port of its
  # broadcast_svr
  for port in $(python3 scripts/shipped_ports.py "$BUILD/dist/Setting" quote); do
    start_peer quote "$port" "$BUILD/quote_server.$port.log" peers/quote_server.py --port "$port" \
      --demo peers/demo_market.json
  done
  mkdir -p "$BUILD/dist/Cert"
  # the exchange simulation: the trading server and the push server over one order book; its
  # second READY line is the push port's; its quotations are pushed every second
  TRADE_PORT=$(python3 scripts/shipped_ports.py "$BUILD/dist/Setting" trade)
  PUSH_PORT=$(python3 scripts/shipped_ports.py "$BUILD/dist/Setting" push)
  start_peer "exchange simulation" "$TRADE_PORT" "$BUILD/exchange_sim.log" peers/exchange_sim.py --port "$TRADE_PORT" \
    --push-port "$PUSH_PORT" --tls --dir "$BUILD/dist/Cert" --quotes 1000 --demo peers/demo_market.json
  for _ in $(seq 600); do
    [ "$(grep -c '^READY' "$BUILD/exchange_sim.log")" -ge 2 ] && break
    sleep 0.1
  done
  # the news service (and the customer-service page) on the port of frame entry 13
  news_port=$(python3 scripts/shipped_ports.py "$BUILD/dist/Setting" news)
  start_peer news "$news_port" "$BUILD/news_server.log" peers/news_server.py --port "$news_port"
  # the bulletin server on the port of Other.xml item 3; one more bulletin dated today after 30 s
  for port in $(python3 scripts/shipped_ports.py "$BUILD/dist/Setting" bulletin); do
    start_peer bulletin "$port" "$BUILD/bulletin_server.log" peers/bulletin_server.py --port "$port" --new-after 30000
  done
  echo "run: peers started; their logs: $BUILD/quote_server.<port>.log, $BUILD/exchange_sim.log, $BUILD/news_server.log, $BUILD/bulletin_server.log"
  echo "run: demo account: login id 0100000001, password demo1234"
else
  echo "run: offline: no peer started; choose 离线登录 in the login window"
fi

if [ -n "${DISPLAY:-}" ]; then
  # a display is there: the client shows its windows on it
  "$BUILD/dist/KWTR" "${ARGS[@]}" &
  CLIENT=$!
  set +e
  wait "$CLIENT"
  STATUS=$?
  exit $STATUS
fi
# no display: a private Xvfb (it picks a free display number), then a screenshot
XFIFO=$(mktemp -u)
mkfifo "$XFIFO"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$XFIFO" 2>/dev/null &
XVFB_PID=$!
XNUM=""
read -r -t 30 XNUM <"$XFIFO" || true
rm -f "$XFIFO"
if [ -z "$XNUM" ]; then
  echo "run: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$XNUM"
"$BUILD/dist/KWTR" "${ARGS[@]}" &
CLIENT=$!
echo "run: the client runs on display $DISPLAY; a screenshot goes to $BUILD/run-screenshot.png"
sleep "${RUN_SCREENSHOT_DELAY:-8}" &
wait $! || true
if import -display "$DISPLAY" -window root "$BUILD/run-screenshot.png" 2>/dev/null; then
  echo "run: screenshot of display $DISPLAY saved to $BUILD/run-screenshot.png"
else
  echo "run: could not take a screenshot of display $DISPLAY" >&2
fi
# then one more every few seconds, while the client runs
mkdir -p "$BUILD/run"
(
  n=0
  while kill -0 "$CLIENT" 2>/dev/null; do
    sleep "${RUN_SCREENSHOT_EVERY:-5}"
    n=$((n + 1))
    import -display "$DISPLAY" -window root "$BUILD/run/shot-$(printf %04d $n).png" 2>/dev/null || true
  done
) &
SHOTS_PID=$!
set +e
wait "$CLIENT"
STATUS=$?
exit $STATUS
