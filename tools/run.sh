#!/usr/bin/env bash
# Runs the shell: tools/run.sh BINARY [ARGS...]  (`make run` passes build/orvel-tarnel).
#
# With a display it simply runs the binary. Without one it starts its own Xvfb with openbox,
# runs the shell there, saves a picture of the screen to screenshots/orvel-tarnel.png once the
# window has painted, prints the picture's path, and keeps the shell running until it exits or
# Ctrl-C; everything it started ends with it.
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: tools/run.sh BINARY [ARGS...]" >&2; exit 2; }
binary="$1"
shift
[[ -x "$binary" ]] || { echo "run.sh: $binary is not built" >&2; exit 1; }
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$binary" "$@"
fi

echo "no display: starting the shell under Xvfb" >&2
root=$(cd "$(dirname "$0")/.." && pwd)
shot="$root/screenshots/orvel-tarnel.png"
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  trap '' INT TERM  # Ctrl-C reaches the whole process group: finish the clean-up regardless
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Polls (bounded) until COMMAND succeeds; gives up after TRIES * 0.1 s.
poll() {
  local tries="$1"
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
poll 100 test -s "$work/display" || { echo "run.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
poll 100 wmctrl -m >/dev/null 2>&1 || { echo "run.sh: openbox did not start" >&2; exit 1; }
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
  # A bus of our own, so that nothing autolaunches one that outlives the run.
  exec 4>"$work/bus"
  dbus-daemon --session --fork --print-address=1 --print-pid=4 --nopidfile >"$work/bus-address"
  exec 4>&-
  pids+=("$(cat "$work/bus")")
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus-address")
  export DBUS_SESSION_BUS_ADDRESS
fi

# Nobody reads the accessibility tree of this run; without the bridge no extra bus starts.
export NO_AT_BRIDGE=1
"$binary" "$@" &
shell=$!
pids=("$shell" "${pids[@]}")

window_of_shell() {
  window=$(wmctrl -lp 2>/dev/null | awk -v pid="$shell" '$3 == pid { print $1; exit }')
  [[ -n "$window" ]] || { kill -0 "$shell" 2>/dev/null || exit_with_shell; return 1; }
}
exit_with_shell() {
  local status=0
  wait "$shell" || status=$?
  echo "run.sh: the shell exited with status $status before showing a window" >&2
  exit "$status"
}
# A window has painted once its picture holds more than the toolkit's one background colour.
painted() {
  [[ "$(import -window "$window" -format '%k' info: 2>/dev/null || echo 1)" -gt 1 ]]
}

window=""
if poll 600 window_of_shell; then
  poll 150 painted || true  # a blank page paints one colour: take the picture anyway
  sleep 2                   # let late parts of the page (fonts, images) arrive
  mkdir -p "$(dirname "$shot")"
  import -window root "$shot"
  echo "$shot"
else
  echo "run.sh: no window of the shell after 60 s" >&2
fi
echo "run.sh: the shell keeps running on $DISPLAY; Ctrl-C ends it" >&2
status=0
wait "$shell" || status=$?
exit "$status"
