#!/usr/bin/env bash
# The standalone opens its window and stays up under a private X server, (a) with no audio
# device and (b) with ALSA's null device, where its processor must be prepared and processing.
# The proof for (b) needs no hook in the product: the application runs under gdb, which sees
# prepareToPlay and then processBlock being entered, and then lets it run on.
#   usage: bash standalone_starts.sh <standalone-exe> <output-dir>
set -uo pipefail
source "$(dirname "$0")/support/private_x.sh"

exe=$1
out=$2
mkdir -p "$out"
log="$out/standalone_starts.log"
: > "$log"

pids=()
homes=()

cleanup()
{
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2> /dev/null
    done
    sleep 0.5
    for pid in "${pids[@]}"; do
        kill -KILL "$pid" 2> /dev/null
    done
    for dir in "${homes[@]}"; do
        rm -rf "$dir"
    done
}
trap cleanup EXIT

fail()
{
    echo "FAIL: $*" | tee -a "$log"
    exit 1
}

start_private_x "$log" || fail "Xvfb did not start on $DISPLAY"

new_home()
{
    local dir
    dir=$(mktemp -d)
    homes+=("$dir")
    echo "$dir"
}

# Waits for the window, then checks that the process is still there a few seconds later.
expect_window_and_uptime() # pid label
{
    local pid=$1 label=$2
    timeout 30 xdotool search --sync --onlyvisible --name '^Quorrel' > /dev/null \
        || fail "$label: no visible window named Quorrel"
    sleep 3
    kill -0 "$pid" 2> /dev/null || fail "$label: the application exited"
    if command -v import > /dev/null; then
        import -window root "$out/standalone_starts-$label.png" 2>> "$log"
    fi
    echo "ok: $label: window shown, still running after 3 s" | tee -a "$log"
}

stop() # pid
{
    kill "$1" 2> /dev/null
    for _ in $(seq 30); do
        kill -0 "$1" 2> /dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$1" 2> /dev/null
}

# (a) No audio device: the framework never prepares the processor, the window must still open.
home_a=$(new_home)
HOME=$home_a "$exe" >> "$log" 2>&1 &
app=$!
pids+=("$app")
expect_window_and_uptime "$app" no-device
stop "$app"

# (b) ALSA's null device: it discards the output, reads silence and calls back as fast as the
# CPU allows, so this run is kept short.
home_b=$(new_home)
cat > "$home_b/.asoundrc" << 'EOF'
pcm.!default { type null }
ctl.!default { type hw card 0 }
EOF

gdb_log="$out/standalone_starts-gdb.log"
HOME=$home_b gdb -q -batch -nx \
    -ex 'set pagination off' -ex 'set confirm off' -ex 'set breakpoint pending on' \
    -ex 'break QUORRELAudioProcessor::prepareToPlay' \
    -ex 'run' \
    -ex 'echo QUORREL-PREPARE-ENTERED\n' \
    -ex 'delete' \
    -ex 'break QUORRELAudioProcessor::processBlock' \
    -ex 'continue' \
    -ex 'echo QUORREL-PROCESSBLOCK-ENTERED\n' \
    -ex 'delete' \
    -ex 'detach' \
    --args "$exe" > "$gdb_log" 2>&1 &
gdb_pid=$!
pids+=("$gdb_pid")

# The application is gdb's child; note its pid so it is ended whatever happens.
app=""
for _ in $(seq 100); do
    app=$(pgrep -P "$gdb_pid" | head -n 1)
    [ -n "$app" ] && break
    sleep 0.1
done
[ -n "$app" ] || fail "null-device: gdb did not start the application"
pids+=("$app")

for _ in $(seq 600); do
    kill -0 "$gdb_pid" 2> /dev/null || break
    sleep 0.1
done
kill -0 "$gdb_pid" 2> /dev/null && fail "null-device: no block processed within 60 s (see $gdb_log)"
grep -q QUORREL-PREPARE-ENTERED "$gdb_log" || fail "null-device: prepareToPlay was never called (see $gdb_log)"
grep -q QUORREL-PROCESSBLOCK-ENTERED "$gdb_log" || fail "null-device: processBlock was never called (see $gdb_log)"
echo "ok: null-device: prepareToPlay, then processBlock entered" | tee -a "$log"

expect_window_and_uptime "$app" null-device
stop "$app"

echo "PASS" | tee -a "$log"
