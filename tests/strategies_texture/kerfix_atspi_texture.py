"""Drives the vector texture form in the running program through AT-SPI: File New with its job setup (nothing
selected, so the texture covers the whole block); the toolpath tab's texture icon shows the form alone as a panel
named by its caption, its edits named by their labels and its sliders by their names; a slider moved through the
accessibility value interface changes its read-out; pattern mode disables the length edit and slider; a 6 mm end
mill chosen in the tool database enables "Calcular", which makes "Textura 1" without a message and shows the
toolpath preview form; a picture of the screen (KFX_SCREENSHOT); then Exit."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'app'))
from kerfix_atspi_support import (accept_new_job_setup, choose_in_tool_database, exit_answering_no,  # noqa: E402
                                  find_app, nodes, press, take_screenshot, wait_for, walk)

import gi  # noqa: E402
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

failures = []

# The form reads its default tool from the installation's "Defaults" folder, which an earlier run's successful
# calculation wrote: start from none.
default = os.path.join(os.environ.get('KFX_DEFAULTS_DIR', '/nonexistent'), 'Texture.default')
if os.path.exists(default):
    os.remove(default)


def check(condition, text):
    if not condition:
        failures.append(text)
        print('FAILED:', text, flush=True)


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
    accept_new_job_setup(app, check, width='200', height='150', thickness='20')
tab = wait_for(app, 'push button', 'Percursos', seconds=5)
if tab:
    press(tab[0])
    time.sleep(0.5)

texture = icon('Criar um Percurso de Textura')
check(len(texture) == 1, 'the toolpath tab has the texture icon')
if texture:
    press(texture[0])
    check(len(wait_for(app, 'panel', 'Percurso de Textura')) >= 1, 'the texture form is shown')
    for label in ('Profundidade Max.', 'Comp. Max. de Corte', 'Sobreposição Max %', 'Avanço', 'Ângulo',
                  'Cota Inicial (D)', 'Nome:'):
        edits = named('text', label)
        check(len(edits) == 1 and enabled(edits[0]), 'the texture form has the enabled edit "%s"' % label)
    for name in ('Comprimento Min.', 'Profundidade Min.', 'Variação da Sobreposição', 'Variação do Avanço'):
        check(len(named('slider', name)) == 1, 'the texture form has the slider "%s"' % name)
    check(len(named('label', '5.2 mm')) == 1, 'the minimum length read-out shows 5.2 mm')
    check(len(named('label', '±0.75 mm')) == 1, 'the stepover variation read-out shows ±0.75 mm')
    length = named('slider', 'Comprimento Min.')
    if length:
        Atspi.Value.set_current_value(length[0], 70)
        time.sleep(0.5)
        check(len(named('label', '3.3 mm')) == 1, 'the slider at 70 shows a minimum length of 3.3 mm')
    calculate = named('push button', 'Calcular')
    check(len(calculate) == 1 and not enabled(calculate[0]), 'Calcular is disabled without a tool')
    pattern = named('check box', 'Usar vectores seleccionados como padrão')
    check(len(pattern) == 1, 'the pattern mode check box')
    if pattern:
        press(pattern[0])
        time.sleep(0.5)
        edits = named('text', 'Comp. Max. de Corte')
        sliders = named('slider', 'Comprimento Min.')
        check(edits and not enabled(edits[0]) and sliders and not enabled(sliders[0]),
              'pattern mode disables the length edit and its slider')
        press(pattern[0])
        time.sleep(0.5)
    select = named('push button', 'Seleccionar ...')
    check(len(select) == 1, 'the texture tool\'s "Seleccionar ..."')
    if select:
        choose_in_tool_database(app, check, select[0], 'Topo Raso (6 mm)')
    check(len(named('label', 'Topo Raso (6 mm)')) == 1, 'the tool name label shows the chosen tool')
    calculate = named('push button', 'Calcular')
    check(len(calculate) == 1 and enabled(calculate[0]), 'Calcular is enabled with the tool')
    if calculate and enabled(calculate[0]):
        press(calculate[0])
        time.sleep(3.0)
        asked = [d for d in nodes(app, 'dialog') + nodes(app, 'alert')
                 if d.get_state_set().contains(Atspi.StateType.SHOWING)]
        check(not asked, 'the calculation shows no message: %s' % [d.get_name() for d in asked])
        for d in asked:
            for ok in nodes(d, 'push button', 'OK'):
                press(ok)
            time.sleep(0.5)
        check(not named('panel', 'Percurso de Textura'), 'the preview form took the texture form\'s place')

check(any((n.get_name() or '') == 'Textura 1' for n in walk(app, [])),
      'the toolpath tab lists the texture "Textura 1"')
time.sleep(0.5)
take_screenshot(check)
exit_answering_no(app, check)
if failures:
    print('\n'.join(failures))
    sys.exit(1)
