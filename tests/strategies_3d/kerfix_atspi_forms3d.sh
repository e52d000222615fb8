#!/usr/bin/env bash
# The AT-SPI check of the 3D finishing and roughing forms: a job whose composite model is a pyramid, with a
# finishing and a roughing toolpath made by kfxtool, then the program opening it, driven by kerfix_atspi_forms3d.py.
# Arguments: kerfix, kfxtool.
set -eu
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/p.txt" <<'END'
grid 100 80 100 80
fill -10
drape 0 0 -10 100 0 -10 50 40 0 higher
drape 100 0 -10 100 80 -10 50 40 0 higher
drape 100 80 -10 0 80 -10 50 40 0 higher
drape 0 80 -10 0 0 -10 50 40 0 higher
END
"$2" heightmodel build "$work/p.txt" --write "$work/p.blk" > /dev/null
printf 'component p.blk mode=0 name=P\nsave job0.krf\n' > "$work/job.txt"
"$2" doc-script "$work/job.txt" --size 100,80,20 > /dev/null
# The roughing first: it leaves no 2D preview that the finishing's selection of every object would take.
"$2" calc rough - --job "$work/job0.krf" --tool endmill:diameter=6,stepdown=3 --out-job "$work/job1.krf" > /dev/null
"$2" calc finish - --job "$work/job1.krf" --tool ballnose:diameter=6,stepover=3 --param DoRaster=1 \
    --out-job "$work/job.krf" > /dev/null
export KFX_KERFIX=$1 KFX_JOB=$work/job.krf KFX_ATSPI_SCRIPT=$here/kerfix_atspi_forms3d.py
export PYTHONPATH=$here/../app${PYTHONPATH:+:$PYTHONPATH}
set +e
"$here/../app/kerfix_atspi.sh" "$here/../strategies_sim/kerfix_with_job.sh"
