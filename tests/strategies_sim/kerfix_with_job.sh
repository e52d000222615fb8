#!/usr/bin/env bash
# The program opening the job named by KFX_JOB on its command line (for the AT-SPI runner, which starts one program
# without arguments).
exec "$KFX_KERFIX" "$KFX_JOB"
