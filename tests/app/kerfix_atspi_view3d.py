"""The 3D view's display commands in the running program through AT-SPI: a new job's View menu entries are
enabled and carry their check marks (shaded view ticked, origin not); choosing an entry turns its mark; the toolpath
tab's plan and isometric buttons are enabled and turn the view. Then a picture of the screen (KFX_SCREENSHOT) and Exit."""
import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

from kerfix_atspi_support import (start_new_job, exit_answering_no, has_state,  # noqa: E402
                                  menu_entry, nodes, press, wait_checked,
                                  show_toolpath_tab, take_screenshot, wait_for)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


app = start_new_job(check)
wait_for(app, 'frame', 'Vista 3D')
# The start's marks: shaded view with its shaded background, light not following, the origin hidden, every kind of
# move shown.
start = {'Vista Sombreada Colorida': True, 'Usar Fundo Sombreado': True, 'A Luz segue a Vista': False,
         'Exibir Origem': False, 'Exibir movimentos rápidos': True, 'Exibir movimentos de ataque': True,
         'Exibir movimentos de saída': True}
for text, checked in start.items():
    node = menu_entry(app, text)
    check(node is not None, 'the View menu entry "%s"' % text)
    if node is None:
        continue
    check(has_state(node, Atspi.StateType.ENABLED), '"%s" is enabled with a 3D view' % text)
    check(wait_checked(app, text, checked), '"%s" %s at the start' % (text, 'ticked' if checked else 'not ticked'))
# Choosing the origin and the rapid moves turns their marks; a second choice turns them back.
for text in ('Exibir Origem', 'Exibir movimentos rápidos'):
    for turn in (1, 2):
        node = menu_entry(app, text)
        if node is None:
            break
        press(node)
        want = (not start[text]) if turn == 1 else start[text]
        check(wait_checked(app, text, want), '"%s" %s after choice %d' % (text, 'ticked' if want else 'unticked', turn))
# The origin stays shown for the picture.
origin = menu_entry(app, 'Exibir Origem')
if origin is not None:
    press(origin)
    check(wait_checked(app, 'Exibir Origem', True), 'the origin shown for the picture')
show_toolpath_tab(app)
for name in ('Vista Plana', 'Vista Isométrica'):
    buttons = [b for b in nodes(app, 'push button') if name in (b.get_description(), b.get_name())]
    check(len(buttons) >= 1, 'the toolpath tab\'s "%s" button' % name)
    if buttons:
        check(has_state(buttons[0], Atspi.StateType.ENABLED), '"%s" enabled with a 3D view' % name)
# The isometric view for the picture.
iso = [b for b in nodes(app, 'push button') if 'Vista Isométrica' in (b.get_description(), b.get_name())]
if iso:
    press(iso[0])
# The 3D view in front for the picture: its window takes the focus.
frames = nodes(app, 'frame', 'Vista 3D')
check(len(frames) == 1, 'the 3D view\'s window')
if frames:
    frames[0].do_action(0)
time.sleep(1.5)
take_screenshot(check)
exit_answering_no(app, check)
print('3D view command checks run')
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
