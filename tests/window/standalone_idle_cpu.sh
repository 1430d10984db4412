#!/usr/bin/env bash
# The standalone, open and idle with no audio device, costs little CPU: its own user + system
# time (from /proc/<pid>/stat) over 20 s of wall time, from the moment its window shows. Prints
# the figure; fails above 15 % of a core (the aim is 5 %; a shared machine is noisy).
#   usage: bash standalone_idle_cpu.sh <standalone-exe> <output-dir>
set -uo pipefail
source "$(dirname "$0")/support/private_x.sh"

exe=$1
out=$2
mkdir -p "$out"
log="$out/standalone_idle_cpu.log"
: > "$log"

seconds=20
limit_percent=15

pids=()
home=$(mktemp -d)   # no .asoundrc: no audio device
cleanup()
{
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2> /dev/null
        wait "${pids[i]}" 2> /dev/null
    done
    rm -rf "$home"
}
trap cleanup EXIT

fail()
{
    echo "FAIL: $*" | tee -a "$log"
    exit 1
}

start_private_x "$log" || fail "Xvfb did not start on $DISPLAY"

HOME=$home "$exe" >> "$log" 2>&1 &
app=$!
pids+=("$app")
timeout 30 xdotool search --sync --onlyvisible --name '^Quorrel' > /dev/null || fail "no visible window named Quorrel"

# utime + stime, fields 14 and 15; the name in field 2 may hold spaces, so count after its ')'.
cpu_ticks()
{
    local stat
    stat=$(< "/proc/$app/stat") || return 1
    stat=${stat##*) }
    set -- $stat
    echo $(( ${12} + ${13} ))
}

start=$(cpu_ticks) || fail "the application exited"
sleep "$seconds"
end=$(cpu_ticks) || fail "the application exited while idle"

percent=$(awk -v t=$(( end - start )) -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * t / hz / s }')
echo "standalone idle CPU: $percent % of a core over $seconds s (limit $limit_percent %)" | tee -a "$log"
awk -v p="$percent" -v l="$limit_percent" 'BEGIN { exit !(p <= l) }' || fail "idle CPU $percent % is above $limit_percent %"
echo "PASS" | tee -a "$log"
