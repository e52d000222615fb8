"""Selects, joins, groups, mirrors and copies vectors in the running program through AT-SPI, as a new user does:
File New (300 x 200), two open polylines typed into the polyline form, both selected from the Edit menu (Ctrl+A)
and joined by the Join form (its key J) with "Unir" at a typed tolerance; a rectangle drawn, both vectors selected
and grouped by the key G; a click on the group for its transform handles and a Ctrl-drag of the centre handle,
which leaves the group in place and moves a copy; the mirror form's "Direita" with its copy box ticked, which
mirrors that copy into a third one; the key U ungrouping the selected mirror copy. Each step is named by the Edit
menu's undo entry. The job is saved through File Save As (KFX_SAVE_PATH) and read back with KFX_KFXTOOL
job-objects: the original group where it was drawn, its moved copy, and the two vectors of the mirror copy beyond
the copy's right edge. A picture of the screen (KFX_SCREENSHOT), then Exit."""
import json
import os
import subprocess
import sys
import time

from kerfix_atspi_support import open_form as support_open_form
from kerfix_atspi_support import press_named, set_field
from kerfix_atspi_support import (draw_selected_rectangle, exit_answering_no, nodes, press, save_job_as,
                                   start_new_job, take_screenshot, wait_for, walk)
from gi.repository import Atspi  # noqa: E402 (the support module picks its version)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def open_form(description, caption):
    return support_open_form(app, check, description, caption)


def undo_entry():
    """The Edit menu's undo entry as the menu shows it when opened (it is brought up to date then), closed again."""
    bar = nodes(app, 'menu bar')
    root = bar[0] if bar else app
    edit = nodes(root, 'menu item', 'Editar')
    if edit:
        press(edit[0])
        time.sleep(0.5)
    found = [n.get_name() for n in nodes(root, 'menu item') if (n.get_name() or '').endswith('\tCtrl+Z')]
    if edit:
        Atspi.generate_keyboard_event(0xff1b, None, Atspi.KeySynthType.SYM)
        time.sleep(0.5)
    return found


def wait_undo(text, seconds=10):
    """Waits until the Edit menu's undo entry names `text`; checks it."""
    end = time.time() + seconds
    found = []
    while time.time() < end:
        found = undo_entry()
        if any(('Desfazer ' + text) in u for u in found):
            return True
        time.sleep(0.3)
    check(False, 'the undo entry names "%s": %s' % (text, found))
    return False


def selected_count():
    """The number of selected objects as the status bar tells it: "W:... H:... L:layer" for one object,
    "W:... H:... S:n" for several, no size for none."""
    bars = nodes(app, 'status bar')
    for n in walk(bars[0] if bars else app, []):
        words = (n.get_name() or '').split()
        if words and words[0].startswith('W:'):
            last = words[-1]
            return int(last[2:]) if last.startswith('S:') else 1
    return 0


def key(sym):
    """A key pressed and let go, as the keyboard gives it."""
    Atspi.generate_keyboard_event(sym, None, Atspi.KeySynthType.SYM)
    time.sleep(1.0)


def view_node():
    views = [n for n in nodes(app, None, None) if n.get_role_name() in ('canvas', 'drawing area') or
             (n.get_name() or '') == 'Vista 2D']
    check(len(views) >= 1, 'the 2D view')
    return views[0] if views else None


def view_extents():
    view = view_node()
    return Atspi.Component.get_extents(view, Atspi.CoordType.SCREEN) if view else None


def focus_view():
    """The 2D view takes the keyboard, as after a click into it (a click on empty space would clear the
    selection, so it is given the focus instead)."""
    view = view_node()
    if view:
        Atspi.Component.grab_focus(view)
        time.sleep(0.5)


def polyline(points):
    """An open polyline through the points, typed into the polyline form point by point ("Adicionar"), then
    "Terminar"."""
    form = open_form('Desenhar Polilinha', 'Criar Polilinha')
    if form is None:
        return
    for x, y in points:
        for name, value in (('X', x), ('Y', y)):
            # The absolute point's fields take their mode when they get the focus, as a click into them gives.
            edits = nodes(form, 'text', name)
            check(len(edits) >= 1, 'the polyline form names its edit "%s"' % name)
            if edits:
                Atspi.Component.grab_focus(edits[0])
                time.sleep(0.2)
                Atspi.EditableText.set_text_contents(edits[0], str(value))
                time.sleep(0.2)
        press_named(form, check, 'Adicionar', wait=0.3)
    press_named(form, check, 'Terminar', wait=0.5)
    press_named(form, check, 'Fechar', wait=0.5)


app = start_new_job(check, width='300', height='200')
time.sleep(1.0)

# Two open polylines 10 mm apart at their nearest ends.
polyline([(20, 20), (80, 20)])
polyline([(90, 20), (150, 30)])
select_all = nodes(app, 'menu item', 'Seleccionar Todos os Vectores\tCtrl+A')
check(len(select_all) >= 1, 'the Select All entry of the Edit menu')
if select_all:
    press(select_all[0])
    time.sleep(1.0)
check(selected_count() == 2, 'both polylines are selected: S:%s' % selected_count())

# J opens the Join form: two open vectors, joined at a tolerance of 15 mm into one.
focus_view()
key(ord('j'))
join = wait_for(app, 'panel', 'Juntar Vectores')
check(len(join) >= 1, 'the key J shows the join form')
if join:
    labels = [n.get_name() for n in nodes(join[0], 'label')]
    check('Abertos:' in labels and 'Fechados:' in labels, 'the join form names its read-outs: %s' % labels)
    set_field(join[0], check, 'Tolerância', '15')
    time.sleep(0.5)
    press_named(join[0], check, 'Unir', wait=1.5)
    wait_undo('Juntar Vectores')
    press_named(join[0], check, 'Fechar', wait=1.0)

# A rectangle above it; both grouped by G.
draw_selected_rectangle(app, check)
if select_all:
    press(select_all[0])
    time.sleep(1.0)
check(selected_count() == 2, 'the joined vector and the rectangle are selected: S:%s' % selected_count())
focus_view()
key(ord('g'))
wait_undo('Agrupar Vectores')
check(selected_count() == 1, 'the group is selected: S:%s' % selected_count())

# A click on the selected group puts it in transform mode; a Ctrl-drag of its centre handle 80 pixels down leaves
# the group where it was and moves a copy (the view shows the job at 2.23 pixels a millimetre, X 0 at 42 and Y 0
# at 577 pixels into it: the group's box from (20, 20) to (210, 130) has its centre at 299, 410).
box = view_extents()
if box is not None:
    Atspi.generate_mouse_event(box.x + 243, box.y + 355, 'b1c')
    time.sleep(1.0)
    x, y = box.x + 299, box.y + 410
    control = 37  # the left Ctrl key's code
    Atspi.generate_keyboard_event(control, None, Atspi.KeySynthType.PRESS)
    time.sleep(0.3)
    Atspi.generate_mouse_event(x, y, 'b1p')
    time.sleep(0.3)
    for step in range(1, 9):
        Atspi.generate_mouse_event(x, y + 10 * step, 'abs')
        time.sleep(0.1)
    Atspi.generate_mouse_event(x, y + 80, 'b1r')
    time.sleep(0.3)
    Atspi.generate_keyboard_event(control, None, Atspi.KeySynthType.RELEASE)
    time.sleep(1.5)
wait_undo('Mover')
check(selected_count() == 1, 'the dragged copy is selected: S:%s' % selected_count())

# The mirror form's copy: the dragged copy stays and its mirror image joins it, selected.
mirror = open_form('Espelhar Vectores Seleccionados', 'Espelhar')
if mirror is not None:
    press_named(mirror, check, 'Criar uma cópia espelhada', 'check box')
    press_named(mirror, check, 'Direita', wait=1.5)
    press_named(mirror, check, 'Fechar', wait=1.0)
wait_undo('Espelhar Vectores')

# U ungroups the selected mirror copy.
focus_view()
key(ord('u'))
wait_undo('Desagrupar Vectores')
check(selected_count() == 2, 'the ungrouped members are selected: S:%s' % selected_count())

path = os.environ.get('KFX_SAVE_PATH')
if path:
    if os.path.exists(path):
        os.remove(path)
    save_job_as(app, check, path)
    time.sleep(2.0)
    check(os.path.exists(path), 'the job file was written')

take_screenshot(check)
exit_answering_no(app, check)

if path and os.path.exists(path) and os.environ.get('KFX_KFXTOOL'):
    run = subprocess.run([os.environ['KFX_KFXTOOL'], 'job-objects', path], capture_output=True, text=True)
    check(run.returncode == 0, 'job-objects reads the saved job: %s' % run.stderr)
    if run.returncode == 0:
        objects = [o for layer in json.loads(run.stdout)['layers'] for o in layer['objects']]
        groups = [o for o in objects if o['class'] == 'vcCadObjectGroup']
        loose = [o for o in objects if o['class'] != 'vcCadObjectGroup']
        shapes = [(o['class'], len(o['members'] or [])) for o in objects]
        check(len(groups) == 2 and all([m['class'] for m in g['members']] == ['vcCadContour', 'vcCadPolyline']
                                       for g in groups), 'two groups of the joined vector and the rectangle: %s'
              % shapes)
        check(sorted(o['class'] for o in loose) == ['vcCadContour', 'vcCadPolyline'],
              'the ungrouped mirror copy as two vectors: %s' % shapes)
        if len(groups) == 2 and len(loose) == 2:
            near = lambda a, b: all(abs(p - q) < 0.01 for p, q in zip(a, b))
            original, copy = groups
            check(near(original['box'], [20, 20, 210, 130]), 'the original group stays: %s' % original['box'])
            x0, y0, x1, y1 = copy['box']
            check(abs((x1 - x0) - 190) < 0.01 and abs((y1 - y0) - 110) < 0.01 and y1 < 120,
                  'the Ctrl-drag copy is the group moved down: %s' % copy['box'])
            union = [min(o['box'][0] for o in loose), min(o['box'][1] for o in loose),
                     max(o['box'][2] for o in loose), max(o['box'][3] for o in loose)]
            check(near(union, [x1, y0, 2 * x1 - x0, y1]),
                  'the mirror copy lies beyond the copy\'s right edge: %s' % union)

print("structure accessibility checks run")
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
