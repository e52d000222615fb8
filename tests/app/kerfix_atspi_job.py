"""Drives the running program into job mode through AT-SPI: File New from the menu, the drawing tab's groups and
icons, the job's window named by its title, the collapsed toolpath pane shown by its edge button with its groups;
then a picture of the screen (KFX_SCREENSHOT) and Exit."""
import os
import subprocess
import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402



def walk(node, out):
    out.append(node)
    try:
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return out
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except gi.repository.GLib.Error:
            continue  # gone while the tree was read
        if child is not None:
            walk(child, out)
    return out


def find_app(name, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        desk = Atspi.get_desktop(0)
        for i in range(desk.get_child_count()):
            app = desk.get_child_at_index(i)
            if app is not None and app.get_name() == name:
                return app
        time.sleep(0.2)
    return None


def matches(node, role, name):
    # Objects may go while the tree is read (the panes rebuild their tabs).
    try:
        return (role is None or node.get_role_name() == role) and (name is None or node.get_name() == name)
    except gi.repository.GLib.Error:
        return False


def nodes(root, role=None, name=None):
    return [n for n in walk(root, []) if matches(n, role, name)]


def wait_for(root, role, name, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        found = nodes(root, role, name)
        if found:
            return found
        time.sleep(0.2)
    return []


def press(node):
    for i in range(node.get_n_actions()):
        if node.get_action_name(i) in ('press', 'click', 'Press', 'activate'):
            return node.do_action(i)
    return node.do_action(0)


failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)
new = nodes(app, 'menu item', 'Novo\tCtrl+N')
check(len(new) >= 1, 'the New entry of the file menu')
if new:
    press(new[0])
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
