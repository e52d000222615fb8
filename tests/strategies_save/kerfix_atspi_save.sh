#!/usr/bin/env bash
# The AT-SPI check of the save-toolpath, time-summary and quick-engrave forms: a job with two toolpaths made with
# kfxtool, then the program opening it, driven by kerfix_atspi_save.py. Arguments: kerfix, kfxtool.
set -eu
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'contour closed\n  p 20 20 0\n  l 80 20 0\n  l 80 60 0\n  l 20 60 0\nend\n' > "$work/a.txt"
printf 'contour closed\n  p 100 30 0\n  l 160 30 0\n  l 160 70 0\n  l 100 70 0\nend\n' > "$work/b.txt"
"$2" toolpath-make "$work/a.txt" "$work/a.tp" --depth 3 --diameter 6 > /dev/null
"$2" toolpath-make "$work/b.txt" "$work/b.tp" --depth 6 --diameter 10 > /dev/null
"$2" job-new "$work/job.krf" --size 200,100,10 --fixture "$work/a.txt" --fixture "$work/b.txt" \
    --toolpath "$work/a.tp" --toolpath "$work/b.tp" > /dev/null
export KFX_KERFIX=$1 KFX_JOB=$work/job.krf KFX_ATSPI_SCRIPT=$here/kerfix_atspi_save.py
export PYTHONPATH=$here/../app${PYTHONPATH:+:$PYTHONPATH}
set +e
"$here/../app/kerfix_atspi.sh" "$here/../strategies_sim/kerfix_with_job.sh"
