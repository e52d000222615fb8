"""Drives the material and job setup forms in the running program through AT-SPI: File New's job setup form in the
start-up pane filled in and accepted; the material setup form of the toolpath tab with its fields named, a home Z
below the clearance raised to 0.001 above it after message 149; the job setup command's form in the drawing tab,
whose typed width the job takes; a picture of the screen (KFX_SCREENSHOT) with the job setup form shown; then
Exit."""
import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

from kerfix_atspi_support import (accept_new_job_setup, exit_answering_no, find_app, nodes, press,  # noqa: E402
                                  take_screenshot, wait_for)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def field(root, name):
    found = nodes(root, 'text', name)
    check(len(found) == 1, 'the field "%s"' % name)
    return found[0] if found else None


def text_of(node):
    return node.get_text(0, node.get_character_count()) if node else None


def press_named(root, role, name, description=None):
    found = [n for n in nodes(root, role, name) if description is None or n.get_description() == description]
    check(len(found) >= 1, 'the %s "%s"' % (role, description or name))
    if found:
        press(found[0])
    return bool(found)


app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)

# File New: the new job's setup form stands in the start-up pane, its fields named by their labels.
new = nodes(app, 'menu item', 'Novo\tCtrl+N')
check(len(new) >= 1, 'the New entry of the file menu')
if new:
    press(new[0])
check(len(wait_for(app, 'panel', 'Definições do Trabalho')) >= 1, "File New shows the job setup form's panel")
for name in ('Z zero no topo do material', 'Z zero na base do material', 'Canto inferior esquerdo', 'Centro'):
    # The panel can reach the bus before its radios do, and the old start-up page can linger beside it a moment.
    radios = wait_for(app, 'radio button', name)
    if len(radios) != 1:
        time.sleep(1.0)
        radios = nodes(app, 'radio button', name)
    check(len(radios) == 1, 'the radio "%s": %d found' % (name, len(radios)))
accept_new_job_setup(app, check, thickness='18')

# The material setup form: clearance 5 and home Z 3 on the surface; OK shows message 149 and keeps 5.001.
edge = wait_for(app, 'push button', 'Percursos')
if edge:
    press(edge[0])
wait_for(app, 'panel', 'Operações com Percursos')
if press_named(app, 'push button', None, 'Configurar Material'):
    forms = wait_for(app, 'panel', 'Definições do Material')
    check(len(forms) >= 1, "the material setup form's panel")
    if forms:
        for name in ('Espessura', 'Plunge (Z2)', 'X:', 'Y:'):
            field(forms[0], name)
        check(text_of(field(forms[0], 'Espessura')) == '18.0', 'the thickness of the job')
        Atspi.EditableText.set_text_contents(field(forms[0], 'Clearance (Z1)'), '5')
        Atspi.EditableText.set_text_contents(field(forms[0], 'Z:'), '3')
        press_named(forms[0], 'push button', 'OK')
        time.sleep(1.0)
        notices = [n for n in nodes(app, 'label') if 'abaixo da altura z de segurança' in (n.get_name() or '')]
        check(len(notices) >= 1, 'message 149 about the home Z')
        boxes = [n for n in nodes(app) if n.get_role_name() in ('dialog', 'alert')]
        check(len(boxes) == 1, 'the message box: %s' % [b.get_role_name() for b in boxes])
        if boxes:
            oks = nodes(boxes[0], 'push button')
            check(len(oks) == 1, "the message box's one button")
            if oks:
                press(oks[0])
        time.sleep(1.0)
        check(not nodes(app, 'panel', 'Definições do Material'), 'the material setup form goes after OK')
    # Open again: the raised home Z.
    if press_named(app, 'push button', None, 'Configurar Material'):
        forms = wait_for(app, 'panel', 'Definições do Material')
        if forms:
            check(text_of(field(forms[0], 'Z:')) == '5.001', 'the home Z raised to 5.001: %s' %
                  text_of(field(forms[0], 'Z:')))
            check(text_of(field(forms[0], 'Clearance (Z1)')) == '5.0', 'the clearance kept')
            press_named(forms[0], 'push button', 'Cancelar')
            time.sleep(0.5)

# The job setup command: the typed width reaches the job (its form shows it when opened again).
files = wait_for(app, 'panel', 'Operações com Ficheiros')
for attempt in range(2):
    if not press_named(app, 'push button', None, 'Definir as Dimensões do Trabalho e a Origem'):
        break
    forms = wait_for(app, 'panel', 'Definições do Trabalho')
    check(len(forms) >= 1, "the job setup form's panel in the drawing tab")
    if not forms:
        break
    width = field(forms[0], 'Largura (X):')
    if attempt == 0:
        check(text_of(width) == '1000.0', 'the job setup form shows the job width')
        Atspi.EditableText.set_text_contents(width, '1500')
        time.sleep(1.5)
        take_screenshot(check)
        press_named(forms[0], 'push button', 'OK')
    else:
        check(text_of(width) == '1500.0', 'the job took the typed width: %s' % text_of(width))
        press_named(forms[0], 'push button', 'Cancelar')
    time.sleep(1.0)

exit_answering_no(app, check)
print('material and job setup accessibility checks run')
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
