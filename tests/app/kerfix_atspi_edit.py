"""Drives the edit commands of the running program through AT-SPI as a new user does: a rectangle drawn and selected,
Edit > Copy; a GTK client on the same X display reads the program's block off the clipboard, then puts a clipboard
script there; Edit > Paste asks before it runs the script and No runs nothing; Copy and Paste of the program's own
block; centring on the material; File > Export as EPS through the save dialog; File > Import > Image through the
open dialog; a picture of the screen (KFX_SCREENSHOT), then Exit. KFX_WORK_DIR holds the files."""
import os
import subprocess
import sys
import time

import gi

from kerfix_atspi_support import (accept_new_job_setup, draw_selected_rectangle, exit_answering_no, find_app, nodes,
                                  press, take_screenshot, wait_for)

MIME = 'application/x-korvane-vectordata-v3'
work = os.environ['KFX_WORK_DIR']
os.makedirs(work, exist_ok=True)
for old in ('block.bin', 'exported.eps'):
    if os.path.exists(os.path.join(work, old)):
        os.remove(os.path.join(work, old))
failures = []

GTK_READ = '''
import sys, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, Gdk
c = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
ok, targets = c.wait_for_targets()
names = [t.name() for t in targets] if ok else []
print(' '.join(names))
data = c.wait_for_contents(Gdk.Atom.intern(sys.argv[1], False)) if sys.argv[1] in names else None
open(sys.argv[2], 'wb').write(data.get_data() if data else b'')
'''

GTK_WRITE = '''
import sys, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, Gdk, GLib
c = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
c.set_text(sys.argv[1], -1)
GLib.timeout_add(int(float(sys.argv[2]) * 1000), Gtk.main_quit)
Gtk.main()
'''


def check(condition, text):
    if not condition:
        failures.append(text)


def menu_item(app, name):
    return [n for n in nodes(app, 'menu item') if (n.get_name() or '') == name]


def undo_text(app):
    return [n.get_name() for n in nodes(app, 'menu item') if (n.get_name() or '').endswith('\tCtrl+Z')]


def choose(app, name):
    found = menu_item(app, name)
    check(len(found) >= 1, 'the menu entry "%s"' % name.replace('\t', ' '))
    if found:
        check(found[0].get_state_set().contains(gi.repository.Atspi.StateType.ENABLED),
              '"%s" is enabled' % name.replace('\t', ' '))
        press(found[0])
        time.sleep(1.0)
    return bool(found)


def file_dialog(app, path, button):
    """Types the path into the open Qt file dialog and presses its button (one of the names, as Qt's translations
    name it)."""
    dialogs = []
    for _ in range(50):
        # A dialog closed a moment ago may still stand in the tree: the one with this button is the one.
        dialogs = [d for d in nodes(app, 'dialog') if nodes(d, 'text', 'Nome do Ficheiro:') and
                   [b for b in nodes(d, 'push button') if b.get_name() in button]]
        if dialogs:
            break
        time.sleep(0.2)
    check(len(dialogs) == 1, 'the file dialog for %s' % path)
    if not dialogs:
        return
    names = nodes(dialogs[0], 'text', 'Nome do Ficheiro:')
    names[0].get_editable_text_iface().set_text_contents(path)
    time.sleep(0.3)
    buttons = [b for b in nodes(dialogs[0], 'push button') if b.get_name() in button]
    check(len(buttons) == 1, 'the dialog button "%s" among %s' % (button, [b.get_name() for b in nodes(dialogs[0], 'push button')]))
    if buttons:
        press(buttons[0])
    time.sleep(1.5)


app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)
new = menu_item(app, 'Novo\tCtrl+N')
check(len(new) >= 1, 'the New entry of the file menu')
if new:
    press(new[0])
    accept_new_job_setup(app, check, width='300', height='200')
time.sleep(1.0)
draw_selected_rectangle(app, check)

# Copy: another client reads the program's block, byte for byte as the program wrote it.
choose(app, 'Copiar\tCtrl+C')
read = subprocess.run(['/usr/bin/python3', '-c', GTK_READ, MIME, os.path.join(work, 'block.bin')],
                      capture_output=True, text=True, timeout=30)
check(MIME in read.stdout.split(), 'the GTK client sees the block on the clipboard: %s %s' % (read.stdout, read.stderr))
block = open(os.path.join(work, 'block.bin'), 'rb').read() if os.path.exists(os.path.join(work, 'block.bin')) else b''
check(block[:6] == b'\x02\x00\x00\x00\x00\x01', 'the block starts with version 2, flag 0, millimetres: %r' % block[:6])

# A script put on the clipboard by another program: Paste asks first; No runs nothing.
writer = subprocess.Popen(['/usr/bin/python3', '-c', GTK_WRITE,
                           "-- KORVANE LUA SCRIPT\n-- from a web page\nfunction main() MessageBox('ran') end", '12'])
time.sleep(2.0)
choose(app, 'Colar\tCtrl+V')
question = [b for b in nodes(app, 'push button') if b.get_name() in ('Não', '&Não', 'No', '&No')]
check(len(question) >= 1, 'Paste of a clipboard script asks first')
labels = ' '.join(n.get_name() or '' for n in nodes(app, 'label'))
check('from a web page' in labels, 'the question shows the first lines of the script')
if question:
    press(question[0])
time.sleep(1.0)
check(not [n for n in nodes(app, 'label') if (n.get_name() or '') == 'ran'], 'No runs nothing')
writer.wait(timeout=30)

# Copy and Paste of the program's own block: one undo step named by the paste.
choose(app, 'Copiar\tCtrl+C')
choose(app, 'Colar\tCtrl+V')
check(any('Colar Vectores' in u for u in undo_text(app)), 'the undo entry names the paste: %s' % undo_text(app))
# Centred on the material through Edit > Align.
choose(app, 'Centrar no Material (F9)')
check(any('Alinhar Objectos' in u for u in undo_text(app)), 'the undo entry names the align: %s' % undo_text(app))

# Export as EPS through the save dialog.
eps = os.path.join(work, 'exported.eps')
if choose(app, 'Vectores Seleccionados para EPS'):
    file_dialog(app, eps, ('Gravar', 'Guardar'))
check(os.path.exists(eps) and open(eps, 'rb').read(11) == b'%!PS-Adobe-', 'the EPS file was written')

# An image through File > Import > Image.
if choose(app, 'Importar Imagem ...'):
    file_dialog(app, os.environ['KFX_IMAGE'], ('Abrir',))
check(any('Importar Imagem' in u for u in undo_text(app)), 'the undo entry names the image import: %s' % undo_text(app))

take_screenshot(check)
exit_answering_no(app, check)

print("edit accessibility checks run")
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
