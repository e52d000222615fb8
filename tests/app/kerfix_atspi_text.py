"""Writes text in the running program through AT-SPI, as a new user does: File New, "Escrever Texto" from the
drawing tab (the form "Criar Texto" with its named controls), a single-line text typed with its height and anchor and
"Aplicar"; the form closed, the selection cleared by a click on empty space, then "Escrever Texto Dentro de Uma Área"
(the form "Texto em Área") laying a TrueType text into a 600 x 200 box; a click on the first text, which brings the
plain form back with that text loaded; a picture of the screen (KFX_SCREENSHOT)
with both texts shown; then Exit."""
import sys
import time

import gi

from kerfix_atspi_support import open_form as support_open_form
from kerfix_atspi_support import press_named, set_field
from kerfix_atspi_support import (start_new_job, click_in_2d_view, exit_answering_no, matches,
                                   nodes, press, take_screenshot, wait_for)
from gi.repository import Atspi  # noqa: E402 (the support module picks its version)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def field(form, name, value):
    return set_field(form, check, name, value)


def button(form, name, role='push button'):
    press_named(form, check, name, role)


def open_form(description, caption):
    return support_open_form(app, check, description, caption)


def labels(node):
    """The names a control is known by: its own, and those of the labels it is labelled by (a combo box's own name
    is its current item)."""
    names = [node.get_name()]
    try:
        for relation in node.get_relation_set():
            if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    except gi.repository.GLib.Error:
        pass
    return names


def named(form, role, name):
    return [n for n in nodes(form, role) if name in labels(n)]


app = start_new_job(check)

plain = open_form('Escrever Texto', 'Criar Texto')
if plain is not None:
    for role, name in (('radio button', 'TrueType'), ('radio button', 'Linha Simples'), ('check box', 'Negrito'),
                       ('check box', 'Itálico'), ('radio button', 'Esquerda'), ('radio button', 'Centro'),
                       ('radio button', 'Direita'), ('push button', 'Edição Maior ...'), ('combo box', 'Tipo de Letra'),
                       ('push button', 'Aplicar'), ('push button', 'Fechar')):
        check(len(named(plain, role, name)) >= 1, 'the plain form names its %s "%s" (%s)' %
              (role, name, [labels(n) for n in nodes(plain, role)]))
    button(plain, 'Linha Simples', 'radio button')
    field(plain, 'Texto', 'Olá Kerfix')
    field(plain, 'Altura', '80')
    field(plain, 'X', '100')
    field(plain, 'Y', '700')
    button(plain, 'Aplicar')
    button(plain, 'Fechar')
# Empty space of the view: the text is no longer selected.
click_in_2d_view(app, check, 40, 40)

area = open_form('Escrever Texto Dentro de Uma Área', 'Texto em Área')
if area is not None:
    for role, name in (('radio button', 'Gravação'), ('combo box', 'Esticar Vertical'),
                       ('combo box', 'Esticar Horizontal'), ('radio button', 'Largo'), ('text', 'Largura')):
        check(len(named(area, role, name)) >= 1, 'the area form names its %s "%s" (%s)' %
              (role, name, [labels(n) for n in nodes(area, role)]))
    button(area, 'TrueType', 'radio button')
    field(area, 'Texto', 'Kerfix CNC')
    field(area, 'Largura', '600')
    field(area, 'Altura', '200')
    button(area, 'Aplicar')
    time.sleep(1.0)
    # A click on the single-line text (its "K", 545, 262 on the screen) selects it: the area form asks for the plain
    # form, which shows the text loaded for editing.
    Atspi.generate_mouse_event(545, 262, 'b1c')
    time.sleep(1.5)
    switched = wait_for(app, 'panel', 'Criar Texto')
    check(len(switched) >= 1, 'selecting the plain text in the area form switches to "Criar Texto"')
    if switched:
        texts = [n for n in nodes(switched[0], 'text') if 'Texto' in labels(n)]
        shown = [Atspi.Text.get_text(n, 0, -1) for n in texts]
        check('Olá Kerfix' in shown, 'the plain form shows the selected text: %s' % shown)
undo = [n for n in nodes(app, 'menu item') if (n.get_name() or '').startswith('Desfazer Criar Texto')]
check(len(undo) >= 1, 'the Edit menu offers to undo "Criar Texto"')
take_screenshot(check)
exit_answering_no(app, check)

print("text accessibility checks run")
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
