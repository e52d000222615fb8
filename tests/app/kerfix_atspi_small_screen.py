"""The running program on a small screen (1024 x 768) through AT-SPI: File New; the rectangle form's insertion point
is chosen by the radios' own action while the corner type keeps its choice; the job's 3D view (brought to the front
by a click on its tab) has its strip buttons as named push buttons, and the plan view's press
works; the rectangle form's buttons stay in view; pictures of the screen (KFX_SCREENSHOT) with the form and with
the 3D view shown; then Exit."""
import os
import subprocess
import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

from kerfix_atspi_support import (start_new_job, exit_answering_no, nodes, press, take_screenshot,
                                   wait_for)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def checked(node):
    return node.get_state_set().contains(Atspi.StateType.CHECKED)


app = start_new_job(check)
check(len(wait_for(app, 'panel', 'Criar Vectores')) == 1, 'job mode: the drawing tab holds group 132')

# The rectangle form: the insertion point by the radio's action, the corner type kept.
rectangle = [b for b in nodes(app, 'push button') if b.get_description() == 'Desenhar Rectângulo']
check(len(rectangle) >= 1, 'the rectangle icon')
if rectangle:
    press(rectangle[0])
    form = wait_for(app, 'panel', 'Desenhar Rectângulo')
    check(len(form) >= 1, 'the rectangle form in the drawing pane')
    if form:
        for name in ('Topo direito', 'Centro'):
            radio = wait_for(form[0], 'radio button', name)
            square = nodes(form[0], 'radio button', 'Recto')
            check(len(radio) == 1 and len(square) == 1, 'the radios %s and Recto' % name)
            if radio and square:
                press(radio[0])
                for _ in range(30):
                    if checked(radio[0]):
                        break
                    time.sleep(0.1)
                check(checked(radio[0]), 'the insertion point %s is checked by its action' % name)
                check(checked(square[0]), 'the corner type Recto keeps its choice after %s' % name)
        # The form is taller than the tool box at this size: its button row stays in view without scrolling.
        screen = app.get_child_at_index(0).get_extents(Atspi.CoordType.SCREEN)
        buttons = [(b, b.get_extents(Atspi.CoordType.SCREEN)) for b in nodes(form[0], 'push button')]
        check(len(buttons) >= 2, 'the rectangle form buttons')
        close = [e for b, e in buttons if b.get_name() == 'Fechar']
        check(len(close) == 1, 'the rectangle form\'s Fechar')
        if close:
            row = [(b, e) for b, e in buttons if e.y == close[0].y]
            check(len(row) == 2, 'two buttons on Fechar\'s row')
            for b, e in row:
                check(e.height > 0 and screen.y <= e.y and e.y + e.height <= min(768, screen.y + screen.height),
                      'the button %s lies on the screen without scrolling (%d..%d)' % (b.get_name(), e.y,
                                                                                       e.y + e.height))
        shot = os.environ.get('KFX_SCREENSHOT')
        if shot:
            subprocess.run(['import', '-window', 'root', shot.replace('.png', '-form.png')], check=False)
        close = nodes(form[0], 'push button', 'Fechar')
        if close:
            press(close[0])

# The job's 3D view, brought to the front by a click on its tab: its strip buttons are named push buttons with a
# place on the screen, and the plan view's press works.
frames = wait_for(app, 'frame', 'Vista 3D')
check(len(frames) >= 1, 'the 3D view window of the job')
area = nodes(app, 'layered pane', 'Vistas')
if frames and area:
    # Its tab: right of the 2D view's tab at the top of the views area.
    e = area[0].get_extents(Atspi.CoordType.SCREEN)
    Atspi.generate_mouse_event(e.x + 3 * e.width // 4, e.y + 12, 'b1c')
    time.sleep(1.5)
view = wait_for(app, 'filler', 'Vista 3D')
check(len(view) >= 1, 'the 3D view')
if view:
    names = [b.get_name() for b in nodes(view[0], 'push button')]
    for name in ('Zoom de tudo', 'Vista Isométrica', 'Vista Plana', 'Vista ao longo de X', 'Vista ao longo de Y'):
        check(name in names, 'the 3D view button %s (found %s)' % (name, names))
    plan = nodes(view[0], 'push button', 'Vista Plana')
    if plan:
        b = plan[0].get_extents(Atspi.CoordType.SCREEN)
        v = view[0].get_extents(Atspi.CoordType.SCREEN)
        check(b.width > 0 and b.height > 0 and v.x <= b.x and b.x + b.width <= v.x + v.width and v.y <= b.y and
              b.y + b.height <= v.y + v.height, 'the plan view button lies inside the shown view')
        press(plan[0])
time.sleep(1)
take_screenshot(check)

exit_answering_no(app, check)
for f in failures:
    print('FAILED:', f)
sys.exit(1 if failures else 0)
