#!/usr/bin/env bash
# The main job: builds the programs, libraries and shipped files of the program folder (no
# tests, benchmarks or fuzz targets) and starts the client from it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target zy_programs
if [ -x "$BUILD/dist/KWTR" ]; then
  unset ZY_HEADLESS
  # the test peers, stopped at exit: the quote server on every port of the shipped
  # quote-server list, and the exchange simulation: the trading server on the port of trade_svr,
  # over HTTPS with a test CA made now in the program folder's Cert/ (ca_file), and the push
  # server on the port of its broadcast_svr
  PEERS=()
  XVFB_PID=""
  cleanup() {
    for p in "${PEERS[@]}"; do kill "$p" 2>/dev/null || true; done
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  }
  trap cleanup EXIT
  for port in $(python3 scripts/quote_ports.py "$BUILD/dist/Setting/quote_server.xml"); do
    python3 peers/quote_server.py --port "$port" </dev/null >"$BUILD/quote_server.$port.log" 2>&1 &
    PEERS+=($!)
  done
  mkdir -p "$BUILD/dist/Cert"
  # the exchange simulation: the trading server (HTTPS with the test CA in Cert/) and the push
  # server on the ports of trade_svr and broadcast_svr, over one order book
  exec 4< <(python3 -u peers/exchange_sim.py --port 18443 --push-port 18444 --tls --dir "$BUILD/dist/Cert" \
    </dev/null & echo "PID $!")
  read -r -t 30 LINE <&4 && PEERS+=("${LINE#PID }")
  for peer in trading push; do
    read -r -t 60 LINE <&4 || { echo "run: the exchange simulation's $peer peer did not start" >&2; exit 1; }
  done
  if [ -n "${DISPLAY:-}" ]; then
    # a display is there: the client shows its windows on it (a child, so the peers stop after it)
    "$BUILD/dist/KWTR" "$@"
    exit $?
  fi
  # no display: a private Xvfb (it picks a free display number), then a screenshot
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null & echo "PID $!")
  XNUM=""
  while [ -z "$XVFB_PID" ] || [ -z "$XNUM" ]; do
    read -r -t 30 LINE <&3 || { echo "run: Xvfb did not start" >&2; [ -n "$XVFB_PID" ] && kill "$XVFB_PID"; exit 1; }
    case "$LINE" in
      PID\ *) XVFB_PID=${LINE#PID } ;;
      [0-9]*) XNUM=$LINE ;;
    esac
  done
  export DISPLAY=":$XNUM"
  "$BUILD/dist/KWTR" "$@" &
  CLIENT=$!
  sleep "${RUN_SCREENSHOT_DELAY:-8}"
  if import -display "$DISPLAY" -window root "$BUILD/run-screenshot.png" 2>/dev/null; then
    echo "run: screenshot of display $DISPLAY saved to $BUILD/run-screenshot.png"
  else
    echo "run: could not take a screenshot of display $DISPLAY" >&2
  fi
  wait "$CLIENT"
  exit $?
fi
echo "run: built $(ls "$BUILD/dist" | wc -l) files in $BUILD/dist; the client program KWTR is not built yet, so nothing is started."
