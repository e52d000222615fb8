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
    command -v Xvfb >/dev/null && command -v xdpyinfo >/dev/null || exit 77
    # An X server of its own on a display number drawn at random from a wide range, so that checks running side
    # by side, or one after the other, never share or reuse a number (a server leaving a number removes its
    # socket, which a new server on the same number may have made already). The server must answer before the
    # program starts; a number that does not come up is given up for another.
    display=
    for _ in 1 2 3 4 5; do
        n=$((1000 + RANDOM % 30000))
        [ -e "/tmp/.X$n-lock" ] && continue
        # -noreset: the server must not reset when its last client leaves (the probe below, the accessibility
        # bus launcher), or the program connecting at that moment finds no display.
        Xvfb ":$n" -screen 0 "${KFX_SCREEN:-1280x900x24}" -nolisten tcp -noreset >/dev/null 2>&1 &
        xserver=$!
        for _ in $(seq 1 100); do
            if xdpyinfo -display ":$n" >/dev/null 2>&1; then
                display=$n
                break
            fi
            kill -0 "$xserver" 2>/dev/null || break
            sleep 0.1
        done
        [ -n "$display" ] && break
        kill "$xserver" 2>/dev/null
        wait "$xserver" 2>/dev/null
    done
    if [ -z "$display" ]; then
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
