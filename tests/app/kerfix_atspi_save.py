"""Saves a new job in the running program and opens it again from the command line, through AT-SPI: File New,
File Save As with KFX_SAVE_PATH typed into the save-file dialog, the job's window then named after the file, Exit;
then KFX_KERFIX started with the saved job opens straight into it (its window named after the file), a picture of
the screen (KFX_SCREENSHOT) and Exit."""
import os
import subprocess
import sys
import time

import gi

from kerfix_atspi_support import (exit_answering_no, find_app, nodes, save_job_as, start_new_job, take_screenshot,
                                   wait_for)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def job_files_filter(dialog):
    combos = [n.get_name() for n in nodes(dialog, 'combo box')]
    check(any('Ficheiros Kerfix (*.krf)' in (c or '') for c in combos), 'the job files filter: %s' % combos)


path = os.environ['KFX_SAVE_PATH']
title = os.path.splitext(os.path.basename(path))[0]
if os.path.exists(path):
    os.remove(path)

app = start_new_job(check)
check(len(wait_for(app, 'frame', 'Novo')) >= 1, 'the new job\'s window')

save_job_as(app, check, path, job_files_filter)
time.sleep(1.5)
check(os.path.exists(path), 'the job file was written')
check(len(wait_for(app, 'frame', title)) >= 1, 'the job\'s window takes the file\'s name')
exit_answering_no(app, check)
time.sleep(2.0)

# The saved job on the command line.
second = subprocess.Popen([os.environ['KFX_KERFIX'], path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1.0)
app = find_app('Kerfix Pro')
check(app is not None, 'the second program appeared')
if app is not None:
    check(len(wait_for(app, 'frame', title)) >= 1, 'the job named on the command line opens into its window')
    check(len(nodes(app, 'panel', 'Operações com Ficheiros')) >= 1, 'job mode')
    time.sleep(1.0)
    take_screenshot(check)
    exit_answering_no(app, check)
try:
    check(second.wait(timeout=10) == 0, 'the second program ends cleanly')
except subprocess.TimeoutExpired:
    second.kill()
    check(False, 'the second program ended')

for f in failures:
    print('FAIL: ' + f)
sys.exit(1 if failures else 0)
