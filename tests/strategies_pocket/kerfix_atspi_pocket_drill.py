"""Drives the pocket and drilling forms in the running program through AT-SPI: File New (accepting the job setup
form when it opens), then the toolpath tab's pocket icon shows the pocket form as a panel named by its caption, its
edits named by their labels, the raster choice enabling the angle; the drilling icon replaces it with the drilling
form, whose peck drilling check enables the retract gap; a picture of the screen (KFX_SCREENSHOT); then Exit."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'app'))
from kerfix_atspi_support import exit_answering_no, find_app, nodes, press, take_screenshot, wait_for  # noqa: E402

import gi  # noqa: E402
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def enabled(node):
    return node.get_state_set().contains(Atspi.StateType.ENABLED)


def named(role, name):
    return [n for n in nodes(app, role, name) if n.get_state_set().contains(Atspi.StateType.SHOWING)]


def icon(description):
    return [b for b in nodes(app, 'push button') if b.get_description() == description]


app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)
new = nodes(app, 'menu item', 'Novo\tCtrl+N')
check(len(new) >= 1, 'the New entry of the file menu')
if new:
    press(new[0])
time.sleep(1.0)
for ok in [b for b in nodes(app, 'push button') if b.get_name() == 'OK']:
    press(ok)
    time.sleep(1.0)
    break

pocket = icon('Criar Percurso de Preenchimento')
check(len(pocket) == 1, 'the toolpath tab has the pocket icon')
if pocket:
    press(pocket[0])
    check(len(wait_for(app, 'panel', 'Percurso de Preenchimento')) >= 1, 'the pocket form is shown')
    for label in ('Cota Inicial (D)', 'Profundidade (C)', 'Folga do desbaste', 'Nome:'):
        edits = named('text', label)
        check(len(edits) == 1 and enabled(edits[0]), 'the pocket form has the enabled edit "%s"' % label)
    angle = named('text', 'Ângulo')
    check(len(angle) == 1 and not enabled(angle[0]), 'the raster angle is disabled while clearing by offsets')
    calculate = named('push button', 'Calcular')
    check(len(calculate) == 1 and not enabled(calculate[0]), 'Calcular is disabled without a tool')
    check(len(named('label', 'Nenhuma ferramenta seleccionada')) == 1, 'the tool name label says there is no tool')
    raster = named('radio button', 'Varrimento')
    check(len(raster) == 1, 'the raster choice')
    if raster:
        press(raster[0])
        time.sleep(0.5)
        angle = named('text', 'Ângulo')
        check(len(angle) == 1 and enabled(angle[0]), 'the raster choice enables the angle')

# The strategy forms take the toolpath tab alone: closing the form brings its icons back.
close = named('push button', 'Fechar')
check(len(close) == 1, 'the pocket form\'s close button')
if close:
    press(close[0])
    time.sleep(1.0)
drill = icon('Criar um Percurso de Furação')
check(len(drill) == 1, 'the toolpath tab has the drilling icon')
if drill:
    press(drill[0])
    check(len(wait_for(app, 'panel', 'Percurso de Furação')) >= 1, 'the drilling form is shown')
    check(len(named('panel', 'Percurso de Preenchimento')) == 0, 'the drilling form took the pocket form\'s place')
    gap = named('text', 'Folga de Retracção')
    check(len(gap) == 1 and not enabled(gap[0]), 'the retract gap is disabled without peck drilling')
    peck = named('check box', 'Furação Faseada')
    check(len(peck) == 1, 'the peck drilling check box')
    if peck:
        press(peck[0])
        time.sleep(0.5)
        gap = named('text', 'Folga de Retracção')
        check(len(gap) == 1 and enabled(gap[0]), 'peck drilling enables the retract gap')
time.sleep(0.5)
take_screenshot(check)
exit_answering_no(app, check)
if failures:
    print('\n'.join(failures))
    sys.exit(1)
