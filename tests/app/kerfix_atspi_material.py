"""The material block and the wrap commands in the running program through AT-SPI: in a new job the View menu's
"Exibir Bloco de Material" is enabled and not ticked; choosing it ticks it; "Wrap X Values (around Y Axis)" ticks
its own entry and unticks "Wrapping Off" while the block stays shown (as the cylinder); a picture of the screen
(KFX_SCREENSHOT); "Wrapping Off" again. Then the tool database window: its headings, unit labels and up-downs by
name, the tool number stepped up by its up-down, a picture (KFX_SCREENSHOT with "-tools"), Cancel, and Exit."""
import os
import subprocess
import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

from kerfix_atspi_support import (exit_answering_no, has_state, menu_entry, nodes, press,  # noqa: E402
                                  start_new_job, wait_checked,
                                  take_screenshot, wait_for)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def choose(app, text):
    node = menu_entry(app, text)
    check(node is not None, 'the View menu entry "%s"' % text)
    if node is not None:
        check(has_state(node, Atspi.StateType.ENABLED), '"%s" is enabled with a 3D view' % text)
        press(node)
    return node is not None


app = start_new_job(check)
wait_for(app, 'frame', 'Vista 3D')

BLOCK = 'Exibir Bloco de Material'
check(wait_checked(app, BLOCK, False), 'the material block hidden in a new job')
if choose(app, BLOCK):
    check(wait_checked(app, BLOCK, True), 'the material block ticked once chosen')
check(wait_checked(app, 'Wrapping Off', True), 'wrapping off at the start')
if choose(app, 'Wrap X Values (around Y Axis)'):
    check(wait_checked(app, 'Wrap X Values (around Y Axis)', True), 'Wrap X ticked once chosen')
    check(wait_checked(app, 'Wrapping Off', False), 'Wrapping Off unticked while wrapped')
    check(wait_checked(app, 'Wrap Y Values (around X Axis)', False), 'Wrap Y not ticked')
    check(wait_checked(app, BLOCK, True), 'the wrapped block shown in place of the box')
# The 3D view in front for the picture.
frames = nodes(app, 'frame', 'Vista 3D')
check(len(frames) == 1, 'the 3D view\'s window')
if frames:
    frames[0].do_action(0)
time.sleep(1.5)
take_screenshot(check)
if choose(app, 'Wrapping Off'):
    check(wait_checked(app, 'Wrapping Off', True), 'Wrapping Off ticked once chosen')
    check(wait_checked(app, BLOCK, True), 'the box shown again')

tools = nodes(app, 'menu item', 'Base de Dados de Ferramentas')
check(len(tools) >= 1, 'the tool database entry of the edit menu')
if tools:
    press(tools[0])
    database = wait_for(app, 'dialog', 'Base de Dados de Ferramentas')
    check(len(database) == 1, 'the tool database dialog')
    if database:
        time.sleep(1.0)  # the dialog fills its lists once shown
        database = wait_for(app, 'dialog', 'Base de Dados de Ferramentas')
        labels = [n.get_name() for n in nodes(database[0], 'label')]
        for text in ('Geometria', 'Parâmetros de Corte', 'Avanços e Velocidades', 'r.p.m.', 'mm', '%'):
            check(text in labels, 'the label "%s" in the tool database: %s' % (text, labels))
        buttons = [n.get_name() for n in nodes(database[0], 'push button')]
        for field in ('Percentagem do avanço', 'Número da Ferramenta'):
            for way in ('para cima', 'para baixo'):
                check('%s %s' % (field, way) in buttons, 'the up-down button "%s %s"' % (field, way))
        number = [n for n in nodes(database[0], 'text') if n.get_name() == 'Número da Ferramenta']
        up = nodes(database[0], 'push button', 'Número da Ferramenta para cima')
        check(len(number) == 1 and len(up) == 1, 'the tool number field and its up button')
        if number and up:
            before = Atspi.Text.get_text(number[0], 0, -1)
            press(up[0])
            time.sleep(0.5)
            after = Atspi.Text.get_text(number[0], 0, -1)
            check(before.isdigit() and after == str(int(before) + 1),
                  'the tool number stepped up: %s -> %s' % (before, after))
        shot = os.environ.get('KFX_SCREENSHOT')
        if shot:
            subprocess.run(['import', '-window', 'root', shot.replace('.png', '-tools.png')], check=False)
        cancel = nodes(database[0], 'push button', 'Cancelar')
        check(len(cancel) == 1, 'its Cancel button')
        if cancel:
            press(cancel[0])
        time.sleep(0.5)
exit_answering_no(app, check)
print('material block and tool database checks run')
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
