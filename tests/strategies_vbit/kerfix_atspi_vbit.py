"""Drives the V-bit carving form in the running program through AT-SPI: File New with its job setup, a rectangle
drawn through the drawing tab's rectangle form, then the toolpath tab's V-bit carving icon shows the form (a panel
named by its caption "Percurso de Entalhe/Gravação") with its edits named by their labels ("Cota Inicial (D)",
"Nome:", the flat depth by its check box "Profundidade (F)"), the flat depth showing "Nenhuma" and disabled while
there is no flat bottom, the tool-name labels with their texts, "Calcular" disabled without a tool; the flat
bottom switched on enables the flat depth; a picture of the screen (KFX_SCREENSHOT); then Exit."""
import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

from kerfix_atspi_support import (accept_new_job_setup, exit_answering_no, find_app, matches, nodes, press,
                                  take_screenshot, wait_for)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def icon(app, description):
    return [b for b in nodes(app, 'push button') if b.get_description() == description]


def field(root, name):
    return [n for n in nodes(root, None, name) if matches(n, 'text', name) or matches(n, 'entry', name)]


def enabled(node):
    return node.get_state_set().contains(Atspi.StateType.ENABLED)


def text_of(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)
new = nodes(app, 'menu item', 'Novo\tCtrl+N')
check(len(new) >= 1, 'the New entry of the file menu')
if new:
    press(new[0])
    accept_new_job_setup(app, check, width='300', height='200', thickness='20')

# A rectangle of 120 x 60 through the rectangle form's "Criar".
rectangle = icon(app, 'Desenhar Rectângulo')
check(len(rectangle) >= 1, 'the drawing tab has the rectangle icon')
if rectangle:
    press(rectangle[0])
    shape_forms = wait_for(app, 'panel', 'Desenhar Rectângulo')
    check(len(shape_forms) >= 1, 'the rectangle form')
    if shape_forms:
        # The rectangle form's edits carry no names of their own: each is the text field after its label.
        order = [n for n in nodes(shape_forms[0]) if n.get_role_name() in ('text', 'entry', 'label')]
        values = {'X:': '150', 'Y:': '100', 'Largura (X)': '120', 'Altura (Y)': '60'}
        filled = 0
        for i, n in enumerate(order[:-1]):
            if n.get_role_name() == 'label' and n.get_name() in values and order[i + 1].get_role_name() != 'label':
                Atspi.EditableText.set_text_contents(order[i + 1], values[n.get_name()])
                filled += 1
        check(filled == len(values), 'the rectangle form has its position and size fields')
        time.sleep(0.5)
        create = nodes(shape_forms[0], 'push button', 'Criar')
        check(len(create) == 1, 'the rectangle form has "Criar"')
        if create:
            press(create[0])
            time.sleep(1.0)

tab = wait_for(app, 'push button', 'Percursos', seconds=5)
if tab:
    press(tab[0])
check(len(wait_for(app, 'panel', 'Operações com Percursos')) >= 1, 'the toolpath tab with its operations')
vbit = icon(app, 'Criar percurso Kerfix')
check(len(vbit) >= 1, 'the toolpath tab has the V-bit carving icon')
forms = []
if vbit:
    press(vbit[0])
    forms = wait_for(app, 'panel', 'Percurso de Entalhe/Gravação')
    check(len(forms) >= 1, 'the V-bit carving icon shows the form "Percurso de Entalhe/Gravação"')
if forms:
    form = forms[0]
    for name in ('Cota Inicial (D)', 'Profundidade (F)', 'Nome:', 'Ângulo de varrimento', 'Distância'):
        check(len(field(form, name)) == 1, 'the V-bit carving form names its field "%s"' % name)
    flat = field(form, 'Profundidade (F)')
    if flat:
        check(text_of(flat[0]) == 'Nenhuma', 'the flat depth shows "Nenhuma": %s' % text_of(flat[0]))
        check(not enabled(flat[0]), 'the flat depth is disabled without a flat bottom')
    name = field(form, 'Nome:')
    if name:
        check(text_of(name[0]).startswith('Entalhe '), 'the default name: %s' % text_of(name[0]))
    labels = [n.get_name() for n in nodes(form, 'label')]
    check('Nenhuma ferramenta seleccionada' in labels, 'the carving tool label says no tool is chosen')
    check('Não está a usar uma ferramenta de limpeza de área' in labels, 'the area-clear tool label says none is used')
    check('V Tool' in labels and 'Profundidades' in labels and 'Limpeza de Área' in labels, 'the group headings')
    calculate = nodes(form, 'push button', 'Calcular')
    check(len(calculate) == 1 and not enabled(calculate[0]), '"Calcular" is there, disabled without a tool')
    use_clear = nodes(form, 'check box', 'Usar Ferramenta de Limpeza de Área')
    check(len(use_clear) == 1 and not enabled(use_clear[0]), 'the area-clear check box, disabled')
    offset = nodes(form, 'radio button', 'Offset')
    check(len(offset) == 1 and not enabled(offset[0]), 'the clearing choice, disabled')
    flat_bottom = nodes(form, 'check box', ' Profundidade (F)')
    check(len(flat_bottom) == 1, 'the flat bottom check box')
    if flat_bottom and flat:
        press(flat_bottom[0])
        time.sleep(0.5)
        check(enabled(flat[0]), 'the flat bottom on enables the flat depth')
        check(text_of(flat[0]) != 'Nenhuma', 'the flat bottom on shows the flat depth: %s' % text_of(flat[0]))
        if use_clear:
            check(enabled(use_clear[0]), 'the flat bottom on enables the area-clear check box')
time.sleep(1.0)
take_screenshot(check)
exit_answering_no(app, check)
print('V-bit carving form accessibility checks run')
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
