#!/usr/bin/env bash
# rounds.sh PROGRAM FOLDER FIRST_SEED COUNT: the rounds of one virtual desktop, for scripts/soak.
set -uo pipefail
program=$1 folder=$2 first=$3 count=$4
rounds_per_profile=20
# Each restore is the first run of a new profile.
[[ ${ORVEL_SOAK_FOCUS:-} == restore ]] && rounds_per_profile=1
# A first run ends once; a few lives may break it off first.
[[ ${ORVEL_SOAK_FOCUS:-} == welcome ]] && rounds_per_profile=3
# The last start before the audit follows four that were cut short.
[[ ${ORVEL_SOAK_FOCUS:-} == cut-start ]] && rounds_per_profile=11
# Each bundle is moved once, in a few lives.
[[ ${ORVEL_SOAK_FOCUS:-} == move ]] && rounds_per_profile=4
killed=137
export LSAN_OPTIONS=suppressions=$(cd "$(dirname "$0")" && pwd)/quit_leak_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}
# A round that a SIGTERM ended, once the window had quit cleanly.
quit=75

pactl load-module module-sine frequency=440 >/dev/null
# The catalogue and the backend outlive the rounds, and keep a record of what they received.
servers=$folder/servers-$first
mkdir -p "$servers"
"$program" serve "$servers" "$first" &
serving=$!
trap 'kill $serving 2>/dev/null' EXIT
for ((done = 0; done < count; )); do
    profile=$folder/profile-$((first + done))
    mkdir -p "$profile"
    rm -f "$servers/healed"
    status=$killed
    for ((round = 0; round < rounds_per_profile && done < count && (status == killed || status == quit); round++)); do
        seed=$((first + done++))
        echo "ROUND $seed in $profile, at load $(cut -d" " -f1 /proc/loadavg)"
        "$program" round "$profile" "$seed" "$servers"
        status=$?
    done
    # Only a kill, or a quit that a SIGTERM asked for, leaves a journal that fits the profile.
    if ((status != killed && status != quit)); then
        echo "FAULT round $seed ended by itself, with status $status"
    elif ! "$program" audit "$profile" "$servers"; then
        echo "FAULT the last audit of $profile broke off"
    fi
done
