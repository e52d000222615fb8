"""Drives File Import and the tool database of the running program through AT-SPI: File New, Import from the file
menu, the drawing KFX_IMPORT_FIXTURE typed into the open-file dialog; its objects come in selected as one undo
step; the tool database opens and is cancelled; a picture of the screen (KFX_SCREENSHOT), then Exit."""
import os
import sys
import time

import gi

from kerfix_atspi_support import (exit_answering_no, nodes, press, start_new_job, take_screenshot,
                                   wait_for, walk)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def named(root, role, start):
    return [n for n in nodes(root, role) if (n.get_name() or '').startswith(start)]


app = start_new_job(check)
check(len(wait_for(app, 'panel', 'Operações com Ficheiros', seconds=60)) >= 1, 'job mode')
time.sleep(1.0)

entries = named(app, 'menu item', 'Importar Vectores ...\tCtrl+I')
check(len(entries) == 1, 'the Import entry of the file menu')
if entries:
    check(entries[0].get_state_set().contains(gi.repository.Atspi.StateType.ENABLED), 'Import is enabled with a job')
    press(entries[0])
dialogs = wait_for(app, 'dialog', 'Abrir')
check(len(dialogs) == 1, 'the open-file dialog')
if dialogs:
    combos = [n.get_name() for n in nodes(dialogs[0], 'combo box')]
    check(any('Todos os ficheiros (*.dxf *.dwg *.eps *.ai *.pdf *.mgx *.y3d *.y3m)' in (c or '') for c in combos),
          'the filters of the import: %s' % combos)
    names = [n for n in nodes(dialogs[0], 'text') if n.get_name() == 'Nome do Ficheiro:']
    check(len(names) == 1, 'the file name box')
    if names:
        names[0].get_editable_text_iface().set_text_contents(os.environ['KFX_IMPORT_FIXTURE'])
        time.sleep(0.3)
        opens = nodes(dialogs[0], 'push button', 'Abrir')
        check(len(opens) == 1, 'the Open button')
        if opens:
            press(opens[0])
# One undo step named by the import, and the three objects of the drawing selected in the status bar; a PostScript
# file takes the converter's time first, longer on a loaded machine.
undo = []
for _ in range(60):
    time.sleep(0.5)
    undo = [n.get_name() for n in nodes(app, 'menu item') if (n.get_name() or '').endswith('\tCtrl+Z')]
    if any('Importar Ficheiro' in u for u in undo):
        break
check(any('Importar Ficheiro' in u for u in undo), 'the undo entry names the import: %s' % undo)
check(any('S:3' in (n.get_name() or '') for n in walk(app, [])), 'the status bar shows three selected objects')

tools = nodes(app, 'menu item', 'Base de Dados de Ferramentas')
check(len(tools) >= 1, 'the tool database entry of the edit menu')
if tools:
    press(tools[0])
    database = wait_for(app, 'dialog', 'Base de Dados de Ferramentas')
    check(len(database) == 1, 'the tool database dialog')
    if database:
        cancel = nodes(database[0], 'push button', 'Cancelar')
        check(len(cancel) == 1, 'its Cancel button')
        if cancel:
            press(cancel[0])
        time.sleep(0.5)
        check(not nodes(app, 'dialog', 'Base de Dados de Ferramentas'), 'the dialog closes')

take_screenshot(check)
exit_answering_no(app, check)

print("import accessibility checks run")
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
