"""Drives the import of 3D project files in the running program through AT-SPI: File New, File > Importar with
KFX_Y3D_FIXTURE typed into the open-file dialog; its three toolpaths come into the toolpath pane and the 3D view
shows; a picture of the screen (KFX_SCREENSHOT). Then the damaged KFX_Y3D_DAMAGED: the reader's message, then
message 376, and the toolpaths stay as they were; then Exit."""
import os
import subprocess
import sys
import time

import gi

from kerfix_atspi_support import (start_new_job, exit_answering_no, nodes, press, show_toolpath_tab,
                                   take_screenshot, wait_for, walk)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def names_starting(root, start):
    found = []
    for n in walk(root, []):
        try:
            name = n.get_name() or ''
        except gi.repository.GLib.Error:
            continue  # gone while the tree was read
        if name.startswith(start):
            found.append(name)
    return found


def text_shown(app, part):
    """Whether a shown message holds the text: in an object's name or a label's text."""
    for n in walk(app, []):
        try:
            if part in (n.get_name() or ''):
                return True
            if n.get_role_name() == 'label':
                iface = n.get_text_iface()
                if iface and part in iface.get_text(0, -1):
                    return True
        except gi.repository.GLib.Error:
            pass  # gone while it was read
    return False


def import_file(app, path):
    entries = [n for n in nodes(app, 'menu item') if (n.get_name() or '').startswith('Importar Vectores ...\tCtrl+I')]
    check(len(entries) == 1, 'the Import entry of the file menu')
    if not entries:
        return
    press(entries[0])
    dialogs = wait_for(app, 'dialog', 'Abrir')
    check(len(dialogs) == 1, 'the open-file dialog')
    if not dialogs:
        return
    boxes = [n for n in nodes(dialogs[0], 'text') if n.get_name() == 'Nome do Ficheiro:']
    check(len(boxes) == 1, 'the file name box')
    if boxes:
        boxes[0].get_editable_text_iface().set_text_contents(path)
        time.sleep(0.3)
        opens = nodes(dialogs[0], 'push button', 'Abrir')
        check(len(opens) == 1, 'the Open button')
        if opens:
            press(opens[0])


def screen_picture(suffix):
    """A picture of the screen beside KFX_SCREENSHOT, when it is set."""
    if os.environ.get('KFX_SCREENSHOT'):
        subprocess.run(['import', '-window', 'root', os.environ['KFX_SCREENSHOT'].replace('.png', suffix)], check=False)


def confirm_message(app, part, what, picture=None):
    """Waits for a message holding `part` and presses its OK."""
    end = time.time() + 20
    shown = False
    while not shown and time.time() < end:
        shown = text_shown(app, part)
        if not shown:
            time.sleep(0.3)
    check(shown, what)
    if picture:
        screen_picture(picture)
    for ok in nodes(app, 'push button', 'OK'):
        press(ok)
        break
    time.sleep(0.8)


app = start_new_job(check, width='300', height='200', thickness='18')
time.sleep(1.0)

import_file(app, os.environ['KFX_Y3D_FIXTURE'])
# The toolpaths are named after the file; the simulation runs and the 3D view shows.
show_toolpath_tab(app)
imported = []
for _ in range(60):
    imported = sorted(set(names_starting(app, 'Painel - ')))
    if len(imported) >= 3:
        break
    time.sleep(0.5)
check(imported == ['Painel - C', 'Painel - F', 'Painel - R'], 'the three imported toolpaths: %s' % imported)
time.sleep(2.0)
take_screenshot(check)
# The 2D view: the boundary as a toolpath outline carrying the relief's picture.
gi.repository.Atspi.generate_keyboard_event(0xffbf, None, gi.repository.Atspi.KeySynthType.SYM)  # F2
time.sleep(1.5)
screen_picture('-2d.png')

import_file(app, os.environ['KFX_Y3D_DAMAGED'])
confirm_message(app, 'Ocorreu um erro ao ler dados do ficheiro', "the reader's message names the failure",
                '-message.png')
confirm_message(app, 'Falhou ao importar os percursos', 'message 376 after the failed read')
after = sorted(set(names_starting(app, 'Painel')))
check(after == imported, 'the job keeps its toolpaths after the failed import: %s' % after)

exit_answering_no(app, check)

print("3D project import accessibility checks run")
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
