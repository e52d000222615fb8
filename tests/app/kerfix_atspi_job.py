"""Drives the running program into job mode through AT-SPI: File New from the menu, the drawing tab's groups and
icons, the job's window named by its title, the collapsed toolpath pane shown by its edge button with its groups;
then a picture of the screen (KFX_SCREENSHOT) and Exit."""
import os
import subprocess
import sys
import time

import gi

from kerfix_atspi_support import nodes, press, start_new_job, wait_for

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


app = start_new_job(check)
drawing = wait_for(app, 'panel', 'Operações com Ficheiros')
check(len(drawing) == 1, 'job mode: group 130 is a panel named by its caption')
for caption in ('Controlo da Vista 2D', 'Criar Vectores', 'Editar Vectores', 'Alinhar Objectos'):
    check(len(nodes(app, 'panel', caption)) >= 1, 'the drawing tab holds group "%s"' % caption)
if drawing:
    buttons = nodes(drawing[0], 'push button')
    check([b.get_description() for b in buttons] ==
          ['Novo', 'Abrir', 'Guardar', 'Importar vectores de um ficheiro', 'Importar uma imagem para vectorizar',
           'Definir as Dimensões do Trabalho e a Origem', 'Cortar', 'Copiar', 'Colar', 'Anular', 'Refazer'],
          'group 130 holds its eleven commands in order, row breaks are no items')
check(len(wait_for(app, 'frame', 'Novo')) >= 1, "the job's window is named by its title")
edge = wait_for(app, 'push button', 'Percursos')
check(len(edge) == 1, 'the collapsed toolpath pane leaves its edge button')
if edge:
    press(edge[0])
    operations = wait_for(app, 'panel', 'Operações com Percursos')
    check(len(operations) == 1, 'the edge button shows the toolpath tab with its operations')
    check(len(nodes(app, 'panel', 'Lista de Percursos')) >= 1, 'and the toolpath list group')
    if operations:
        check(len(nodes(operations[0], 'push button')) == 21, 'the 21 toolpath operation icons')
time.sleep(1.0)
shot = os.environ.get('KFX_SCREENSHOT')
if shot:
    os.makedirs(os.path.dirname(shot), exist_ok=True)
    subprocess.run(['import', '-window', 'root', shot], check=False)
    check(os.path.exists(shot), 'the screen picture was taken')

exits = nodes(app, 'menu item', 'Sair')
check(len(exits) >= 1, 'the Exit entry')
if exits:
    press(exits[0])
    time.sleep(1.0)
    # A new job that was not changed closes without a question; a question is answered No.
    try:
        for button in nodes(app, 'push button'):
            if button.get_name() in ('Não', '&Não', 'No', '&No'):
                press(button)
                break
    except gi.repository.GLib.Error:
        pass  # the program has ended

print("job-mode accessibility checks run")
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
