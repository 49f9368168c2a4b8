#!/usr/bin/env bash
# interrupted_wipe_launch_test.sh COMMAND...: on a virtual desktop, sees a start that finds an
# emergency wipe cut short show a window while it finishes the wipe, and then open as a fresh
# install with nothing of the wiped profile left.
set -euo pipefail

fail() {
    echo "interrupted wipe launch test: $*" >&2
    exit 1
}

# By class, which finds the start's own window as well as the application's; a search by name
# misses the former.
windows() {
    xdotool search --onlyvisible --class '^orvel$' || true
}

export ASAN_OPTIONS=detect_leaks=0

# Enough recordings that emptying them takes seconds.
profile=$XDG_DATA_HOME/orvel
mkdir -m 700 "$profile" "$profile/files"
python3 - "$profile/files/recordings" <<'PY'
import os, sys
for take in range(2000):
    folder = os.path.join(sys.argv[1], str(take))
    os.makedirs(folder)
    for part in range(50):
        open(os.path.join(folder, f"{part}.m4a"), "w").close()
PY
marker=$profile/unfinished_wipe.json
printf '{"roots":["%s"],"exports":[]}' "$profile/files" >"$marker"

"$@" &
app=$!
for _ in {1..1200}; do
    [[ $(windows) ]] && break
    kill -0 "$app" 2>/dev/null || fail "the application ended before it showed a window"
    sleep 0.1
done
[[ $(windows) ]] || fail "no window appeared"
[[ -e $marker ]] || fail "no window showed while the wipe was finished"

for _ in {1..1200}; do
    [[ -e $marker ]] || break
    sleep 0.1
done
[[ ! -e $marker ]] || fail "the wipe was not finished"
[[ ! -e $profile/files/recordings ]] || fail "recordings were left: $(find "$profile/files" | wc -l)"

for _ in {1..1200}; do
    window=$(windows)
    [[ $window ]] && break
    kill -0 "$app" 2>/dev/null || fail "the application ended after the wipe"
    sleep 0.1
done
[[ $window ]] || fail "the application showed no window after the wipe"
xdotool windowactivate --sync "$window" key alt+F4
timeout 120 tail --pid="$app" -f /dev/null || fail "closing the window did not end the application"
wait "$app" || fail "the application ended with code $?"
