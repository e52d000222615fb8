#!/usr/bin/env bash
# Starts the program on a fresh home, checks that it is still running after start-up, asks it to close and expects a
# clean exit that kept the window's placement.
set -u
exe=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" XDG_STATE_HOME="$home/state" XDG_DATA_HOME="$home/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$exe" > "$home/out.log" 2>&1 &
pid=$!
for _ in $(seq 1 30); do
    sleep 0.2
    kill -0 "$pid" 2>/dev/null || { echo "kerfix ended during start-up"; cat "$home/out.log"; exit 1; }
done
kill -TERM "$pid"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || { echo "kerfix exit status $rc"; cat "$home/out.log"; exit 1; }
settings="$XDG_CONFIG_HOME/Korvane/Kerfix Pro.ini"
grep -q '^mainwndpos="0,1,-1,-1,-1,-1,' "$settings" || { echo "the window's placement was not kept"; cat "$settings"; exit 1; }
grep -q '^usetabletdriver=1' "$settings" || { echo "the application defaults were not written back"; exit 1; }
echo "kerfix started and closed cleanly"
