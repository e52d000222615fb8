#!/usr/bin/env bash
# The AT-SPI check of the tool box forms in the running program (kerfix_atspi_uipolish.py). Its calculations make
# the forms write their tools into the installation's default tools files: the folder is put back as it was, so
# that the other checks of the program start from a form without tools. Argument: kerfix.
set -u
here=$(dirname "$0")
defaults=$(dirname "$(dirname "$1")")/Defaults
kept=$(mktemp -d)
trap 'rm -rf "$kept"' EXIT
[ -d "$defaults" ] && cp -a "$defaults/." "$kept/"
export KFX_ATSPI_SCRIPT=$here/kerfix_atspi_uipolish.py
export PYTHONPATH=$here/../app${PYTHONPATH:+:$PYTHONPATH}
"$here/../app/kerfix_atspi.sh" "$1"
rc=$?
if [ -d "$defaults" ]; then
    find "$defaults" -mindepth 1 -delete
    cp -a "$kept/." "$defaults/"
fi
exit $rc
