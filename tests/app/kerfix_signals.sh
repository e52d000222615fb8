#!/usr/bin/env bash
# A termination request ends the program at any moment: SIGTERM or SIGINT sent while it starts (before its main
# loop runs) and once its window is up, each answered within a few seconds. A request that comes before the
# program's own handler is there ends it by the signal's default action (status 128 + signal); once the handler
# is there the exit is clean, and once the window is up it must be.
set -u
exe=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" XDG_STATE_HOME="$home/state" XDG_DATA_HOME="$home/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
failed=0
# signal, delay before it in seconds
for request in "TERM 0.3" "INT 0.6" "TERM 0.8" "INT 1.1" "TERM 1.5" "TERM 4"; do
    set -- $request
    # A background job of a script starts with SIGINT ignored: the program gets it back at its default.
    env --default-signal=INT "$exe" > "$home/out.log" 2>&1 &
    pid=$!
    sleep "$2"
    kill "-$1" "$pid" 2>/dev/null
    ended=
    # A few seconds, twice over for the sanitizer builds.
    for _ in $(seq 1 80); do
        if ! kill -0 "$pid" 2>/dev/null; then
            ended=1
            break
        fi
        sleep 0.1
    done
    if [ -z "$ended" ]; then
        echo "SIG$1 after $2 s: kerfix still running 8 s later"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        failed=1
        continue
    fi
    wait "$pid"
    rc=$?
    early=$([ "$1" = TERM ] && echo 143 || echo 130)
    if [ "$rc" -eq "$early" ] && [ "$2" != 4 ]; then
        continue
    fi
    if [ "$rc" -ne 0 ]; then
        echo "SIG$1 after $2 s: exit status $rc"
        cat "$home/out.log"
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "every termination request ended kerfix cleanly"
exit "$failed"
