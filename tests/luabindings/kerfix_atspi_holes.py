"""The example gadget Grelha de Furos in the running program, through AT-SPI and the Gadgets menu: without a job it
asks for one; then KFX_KERFIX started with a new job (made by KFX_TOOL job-new) shows the gadget's page in its
dialog "Grelha de Furos" (a picture of the screen while it is open, KFX_SCREENSHOT with "-dialog"), Escape
leaves the job alone, and OK on the page draws the remembered grid on the layer "Furos", selected (the status bar
shows the selection's size), a picture of the screen (KFX_SCREENSHOT) and Exit."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'app'))

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

from kerfix_atspi_support import exit_answering_no, find_app, nodes, press, take_screenshot  # noqa: E402

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def name_of(node):
    try:
        return node.get_name() or ''
    except gi.repository.GLib.Error:
        return ''  # gone while the tree was read


def named(root, text, seconds=10, role=None):
    """The nodes whose name holds the text, waited for."""
    end = time.time() + seconds
    while True:
        found = [n for n in nodes(root, role) if text in name_of(n)]
        if found or time.time() > end:
            return found
        time.sleep(0.3)


def holes_gadget(app):
    items = nodes(app, 'menu item', 'Grelha de Furos')
    check(len(items) == 1, 'the Gadgets menu holds Exemplos > Grelha de Furos')
    if items:
        press(items[0])
    return bool(items)


def page_view(app):
    """The dialog's web view once the dialog is shown."""
    end = time.time() + 30
    while time.time() < end:
        for n in nodes(app, 'filler', 'Página'):
            if n.get_extents(Atspi.CoordType.SCREEN).width > 0:
                return n
        time.sleep(0.5)
    return None


def click_at(x, y):
    Atspi.generate_mouse_event(x, y, 'b1c')


def press_ok(view):
    """The page's OK button: 7em wide and 2em high at 10pt, 12 px from the view's bottom right, Cancel to its
    right with 6 px between (the gadget's page)."""
    box = view.get_extents(Atspi.CoordType.SCREEN)
    em = 10 * 96 / 72
    click_at(int(box.x + box.width - 12 - 7 * em - 6 - 3.5 * em), int(box.y + box.height - 12 - em))


app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)
if holes_gadget(app):
    asked = named(app, 'Abra ou crie primeiro um trabalho')
    check(len(asked) >= 1, 'without a job the gadget asks for one')
    for button in nodes(app, 'push button'):
        if button.get_name() in ('OK', '&OK'):
            press(button)
            break
    time.sleep(0.5)
exit_answering_no(app, check)
time.sleep(2.0)

folder = tempfile.mkdtemp()
job = os.path.join(folder, 'holes.krf')
made = subprocess.run([os.environ['KFX_TOOL'], 'job-new', job, '--size', '300,200,18'], stdout=subprocess.DEVNULL)
check(made.returncode == 0 and os.path.exists(job), 'kfxtool job-new wrote the job')

log = open(os.path.join(folder, 'kerfix.log'), 'w')
second = subprocess.Popen([os.environ['KFX_KERFIX'], job], stdout=log, stderr=subprocess.STDOUT)
time.sleep(1.0)
app = find_app('Kerfix Pro', seconds=40)
check(app is not None, 'the program with the job appeared')
if app is not None:
    check(len(named(app, 'Operações com Ficheiros', seconds=30)) >= 1, 'job mode')
    time.sleep(1.5)
    # Escape first: nothing changes.
    if holes_gadget(app):
        dialogs = named(app, 'Grelha de Furos', seconds=20, role='dialog')
        check(len(dialogs) >= 1, 'the dialog "Grelha de Furos" opened')
        view = page_view(app)
        check(view is not None, 'the page is shown')
        if view is not None:
            time.sleep(3.0)  # the page loads
            box = view.get_extents(Atspi.CoordType.SCREEN)
            click_at(box.x + box.width // 2, box.y + 20)
            time.sleep(0.5)
            Atspi.generate_keyboard_event(0xff1b, None, Atspi.KeySynthType.SYM)  # Escape
            time.sleep(1.5)
        check(not nodes(app, 'dialog', 'Grelha de Furos'), 'Escape closed the dialog')
        check(not [n for n in nodes(app) if 'S:12' in name_of(n)], 'Escape drew nothing')
    # Then OK: the remembered grid (3 rows of 4 holes of 6 mm, 20 mm apart).
    if holes_gadget(app):
        view = page_view(app)
        check(view is not None, 'the page is shown again')
        if view is not None:
            time.sleep(3.0)
            shot = os.environ.get('KFX_SCREENSHOT')
            if shot:
                os.environ['KFX_SCREENSHOT'] = shot.replace('.png', '-dialog.png')
                take_screenshot(check)
                os.environ['KFX_SCREENSHOT'] = shot
            press_ok(view)
            time.sleep(2.0)
        status = named(app, 'S:12')
        check(len(status) >= 1, 'the twelve holes are the selection')
        check(len(nodes(app, None, 'Furos')) >= 1, 'the layer Furos')
        check(any('W:66.000' in name_of(n) and 'H:46.000' in name_of(n) for n in status),
              'the grid spans 3 spacings and a diameter across, 2 and a diameter up: %s' % [name_of(n) for n in status])
    time.sleep(1.0)
    take_screenshot(check)
    exit_answering_no(app, check)
try:
    check(second.wait(timeout=20) == 0, 'the program with the job ends cleanly')
except subprocess.TimeoutExpired:
    second.kill()
    check(False, 'the program with the job ended')

log.close()
if failures:
    with open(os.path.join(folder, 'kerfix.log')) as f:
        print(f.read()[-3000:])
for f in failures:
    print('FAILED: ' + f)
sys.exit(1 if failures else 0)
