#!/usr/bin/env bash
# launch_test.sh COMMAND...: on a virtual desktop, sees the application start, take over a second
# launch, and end with code 0 when its window is closed.
set -euo pipefail

fail() {
    echo "launch test: $*" >&2
    exit 1
}

windows() {
    xdotool search --onlyvisible --name '^Orvel$' || true
}

# The other tests look for leaks, with suppressions for the system's libraries that Orvel lacks.
export ASAN_OPTIONS=detect_leaks=0

"$@" &
first=$!
for _ in {1..1200}; do
    [[ $(windows) ]] && break
    kill -0 "$first" 2>/dev/null || fail "the application ended before it showed a window"
    sleep 0.1
done
window=$(windows)
[[ $window ]] || fail "no window appeared"

timeout 120 "$@" || fail "a second launch did not end with code 0"
[[ $(windows) == "$window" ]] || fail "a second launch changed the windows"

xdotool windowactivate --sync "$window" key alt+F4
timeout 120 tail --pid="$first" -f /dev/null || fail "closing the window did not end the application"
wait "$first" || fail "the application ended with code $?"
