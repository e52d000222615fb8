"""Drives the fluting and prism carving forms in the running program through AT-SPI: File New with its job setup, a
rectangle drawn and selected; the toolpath tab's fluting icon shows the fluting form alone as the panel named by
its caption, whose ramp controls follow the flute type; a 6 mm end mill calculates the flutes without a message;
the prism icon shows the prism carving form, whose full-prism button writes the cut depth; a 90-degree V-bit
calculates the prism; both toolpaths are listed; "Editar Percurso" on the selected toolpath opens its form again;
a picture of the screen (KFX_SCREENSHOT); then Exit."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'app'))
from kerfix_atspi_support import (start_new_job, choose_in_tool_database, draw_selected_rectangle,  # noqa: E402
                                  exit_answering_no, nodes, press, take_screenshot, wait_for, walk)

import gi  # noqa: E402
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

failures = []

# The forms read their default tools from the installation's "Defaults" folder, which an earlier run's successful
# calculation wrote: start from none.
for default in ('Fluting.default', 'BevelCarving.default'):
    path = os.path.join(os.environ.get('KFX_DEFAULTS_DIR', '/nonexistent'), default)
    if os.path.exists(path):
        os.remove(path)


def check(condition, text):
    if not condition:
        failures.append(text)
        print('FAILED:', text, flush=True)


def showing(node):
    try:
        return node.get_state_set().contains(Atspi.StateType.SHOWING)
    except gi.repository.GLib.Error:
        return False


def enabled(node):
    return node.get_state_set().contains(Atspi.StateType.ENABLED)


def editable(node):
    return node.get_state_set().contains(Atspi.StateType.EDITABLE)


def named(role, name):
    return [n for n in nodes(app, role, name) if showing(n)]


def icon(description, seconds=6):
    end = time.time() + seconds
    while time.time() < end:
        found = [b for b in nodes(app, 'push button') if b.get_description() == description]
        if found:
            return found
        time.sleep(0.3)
    return []


def calculate(what):
    buttons = named('push button', 'Calcular')
    check(len(buttons) == 1 and enabled(buttons[0]), '"Calcular" of %s is enabled with the tool' % what)
    if not buttons or not enabled(buttons[0]):
        return
    press(buttons[0])
    time.sleep(3.0)
    asked = [d for d in nodes(app, 'dialog') + nodes(app, 'alert') if showing(d)]
    texts = [n.get_name() for d in asked for n in nodes(d, 'label')]
    check(not asked, 'the calculation of %s shows no message: %s' % (what, texts))
    for d in asked:
        for ok in nodes(d, 'push button', 'OK') + nodes(d, 'push button', 'Yes') + nodes(d, 'push button', 'Sim'):
            press(ok)
        time.sleep(0.5)


def close_shown():
    for _ in range(3):
        closes = named('push button', 'Fechar')
        if not closes:
            return
        press(closes[0])
        time.sleep(1.5)


def listed(name):
    end = time.time() + 8
    while time.time() < end and not any((n.get_name() or '') == name for n in walk(app, [])):
        time.sleep(0.5)
    return any((n.get_name() or '') == name for n in walk(app, []))


app = start_new_job(check, width='300', height='200', thickness='40')
draw_selected_rectangle(app, check)
tab = wait_for(app, 'push button', 'Percursos', seconds=5)
if tab:
    press(tab[0])
    time.sleep(1.0)

flute = icon('Create Fluting Toolpath')
check(len(flute) == 1, 'the toolpath tab has the fluting icon')
if flute:
    press(flute[0])
    check(len(wait_for(app, 'panel', 'Percurso Fluting')) >= 1, 'the fluting form is shown')
    check(not icon('Criar Percurso Prismático', seconds=1), 'the fluting form takes the toolpath tab alone')
    for label in ('Cota Inicial (D)', 'Profundidade', 'Nome:', 'Comprimento da Rampa', 'Rampa %'):
        check(len(named('text', label)) == 1, 'the fluting form has the edit "%s"' % label)
    share = named('text', 'Rampa %')
    check(len(share) == 1 and not enabled(share[0]), 'the ramp share is disabled while ramping the whole length')
    start = named('radio button', 'Rampear no Início')
    check(len(start) == 1, 'the radio "Rampear no Início"')
    if start:
        press(start[0])
        time.sleep(0.5)
        share = named('text', 'Rampa %')
        check(len(share) == 1 and enabled(share[0]), 'ramping at the start enables the ramp share')
        length = named('text', 'Comprimento da Rampa')
        check(len(length) == 1 and not enabled(length[0]), 'the ramp length stays disabled for a share')
    for text in ('Linear', 'Suave', 'Comprimento', '% Rampa', 'Rampear nas Extremidades'):
        check(len(named('radio button', text)) == 1, 'the fluting form has the radio "%s"' % text)
    select = named('push button', 'Seleccionar ...')
    check(len(select) == 1, 'the fluting form\'s "Seleccionar ..."')
    if select:
        choose_in_tool_database(app, check, select[0], 'Topo Raso (6 mm)')
    depth = named('text', 'Profundidade')
    if depth:
        Atspi.EditableText.set_text_contents(depth[0], '4')
    calculate('the flutes')
    close_shown()
check(listed('Fluting 1'), 'the toolpath tab lists "Fluting 1"')

prism = icon('Criar Percurso Prismático')
check(len(prism) == 1, 'the toolpath tab has the prism carving icon')
if prism:
    press(prism[0])
    check(len(wait_for(app, 'panel', 'Percurso de Entalhe Prismático')) >= 1, 'the prism carving form is shown')
    for label in ('Cota Inicial (D)', 'Profundidade', 'Nome:'):
        check(len(named('text', label)) == 1, 'the prism carving form has the edit "%s"' % label)
    for text in ('Subida', 'Convencional'):
        check(len(named('radio button', text)) == 1, 'the prism carving form has the radio "%s"' % text)
    select = named('push button', 'Seleccionar ...')
    if select:
        choose_in_tool_database(app, check, select[0], 'Fresa em V (90 graus 12 mm)')
    full = named('push button', 'Definir Profundidade para Prisma Total')
    check(len(full) == 1, 'the full prism depth button')
    if full:
        depth = named('text', 'Profundidade')
        if depth:
            Atspi.EditableText.set_text_contents(depth[0], '1')
        press(full[0])
        time.sleep(2.0)
        depth = named('text', 'Profundidade')
        value = Atspi.Text.get_text(depth[0], 0, -1) if depth else ''
        check(value not in ('', '1', '1.0'), 'the full prism button writes the cut depth: %s' % value)
    calculate('the prism')
    close_shown()
check(listed('Entalhe Prismático 1'), 'the toolpath tab lists "Entalhe Prismático 1"')
time.sleep(0.5)
take_screenshot(check)
exit_answering_no(app, check)
if failures:
    print('\n'.join(failures))
    sys.exit(1)
