# Sourced by the real-window scripts: a private X server for one test.
#   start_private_x <log>   starts Xvfb on a display nobody uses (picked from the caller's pid),
#                           adds its pid to the caller's pids array, exports DISPLAY and waits
#                           until the server answers; returns 1 if it never does.
start_private_x()
{
    local log=$1 display=$(( 100 + $$ % 800 ))

    while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
        display=$(( display + 1 ))
    done

    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >> "$log" 2>&1 &
    pids+=($!)
    export DISPLAY=":$display"

    for _ in $(seq 100); do
        xdpyinfo > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
