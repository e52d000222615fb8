#!/usr/bin/env bash
# Starts the program on an X server of its own with the accessibility bus and drives it through AT-SPI; Exit from
# the menu must end it cleanly. Skipped (77) where the X server, the session bus or AT-SPI's Python binding is missing.
set -u
exe=$1
script=${KFX_ATSPI_SCRIPT:-$(dirname "$0")/kerfix_atspi.py}
if [ -z "${KFX_ATSPI_INNER:-}" ]; then
    command -v xvfb-run >/dev/null && command -v dbus-run-session >/dev/null || exit 77
    [ -x /usr/libexec/at-spi-bus-launcher ] || exit 77
    /usr/bin/python3 -c "import gi; gi.require_version('Atspi', '2.0')" 2>/dev/null || exit 77
    command -v Xvfb >/dev/null || exit 77
    # An X server of its own, on a display the server picks itself (-displayfd): checks that run side by side
    # never race for one number, as xvfb-run's search for a free display can.
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${KFX_SCREEN:-1280x900x24}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xserver=$!
    display=
    read -r -t 30 display <"$fifo"
    rm -f "$fifo"
    if [ -z "$display" ]; then
        kill "$xserver" 2>/dev/null
        echo "no X server"
        exit 1
    fi
    DISPLAY=":$display" KFX_ATSPI_INNER=1 dbus-run-session "$0" "$exe"
    rc=$?
    kill "$xserver" 2>/dev/null
    wait "$xserver" 2>/dev/null
    exit "$rc"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" XDG_STATE_HOME="$home/state"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
sleep 1
"$exe" > "$home/out.log" 2>&1 &
pid=$!
/usr/bin/python3 "$script"
rc=$?
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    echo "kerfix still running after Exit"
    kill -TERM "$pid"
    rc=1
else
    wait "$pid" || { echo "kerfix exit status $?"; rc=1; }
fi
kill "$bus" 2>/dev/null
[ "$rc" -eq 0 ] || cat "$home/out.log"
exit "$rc"
