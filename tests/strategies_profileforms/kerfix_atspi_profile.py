"""Drives the profile and inlay forms in the running program through AT-SPI: File New with its job setup, the
toolpath tab's profile icon shows the profile form (a panel named by its caption) with its option pages as page
tabs named by their captions, "Editar Pontes ..." hands it to the tab form and that form's close brings it back
with its tabs on, a cut depth of 1e308 confirmed with "Calcular" gets the field's message (no calculation, no crash)
and a depth of 0 too, "Fechar" gives the tab back; the inlay icon shows the launcher with its four buttons
(the hidden stepped female ones not shown), "Escadeado" replaces it by the stepped inlay form with its two pages;
a picture of the screen (KFX_SCREENSHOT) with that form shown; then Exit."""
import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

from kerfix_atspi_support import (accept_new_job_setup, choose_in_tool_database, exit_answering_no, find_app,
                                  nodes, press, take_screenshot, wait_for)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def press_replacing(node):
    """Presses a button whose form gives way to another one: the button may be gone before the bus answers."""
    try:
        press(node)
    except gi.repository.GLib.Error:
        pass


def icon(app, description):
    return [b for b in nodes(app, 'push button') if b.get_description() == description]


def page_tabs(root):
    return [t.get_name() for t in nodes(root, 'page tab')]


app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)
new = nodes(app, 'menu item', 'Novo\tCtrl+N')
check(len(new) >= 1, 'the New entry of the file menu')
if new:
    press(new[0])
    time.sleep(1.0)
    if wait_for(app, None, 'Espessura (Z):', seconds=3):
        accept_new_job_setup(app, check)
edge = wait_for(app, 'push button', 'Percursos', seconds=5)
if edge:
    press(edge[0])
check(len(wait_for(app, 'panel', 'Operações com Percursos')) >= 1, 'the toolpath tab with its operations')

profile = icon(app, 'Criar Percurso de Recorte')
check(len(profile) >= 1, 'the toolpath tab has the profile icon')
if profile:
    press(profile[0])
    forms = wait_for(app, 'panel', 'Percurso 2D de Recorte')
    check(len(forms) >= 1, 'the profile icon shows the form "Percurso 2D de Recorte"')
    if forms:
        check(page_tabs(forms[0]) == ['Pontes', 'Cantos', 'Entradas', 'Rampeado'],
              'the profile form has its four pages as page tabs: %s' % page_tabs(forms[0]))
        for name in ('Cota Inicial (D)', 'Profundidade (C)', 'Compensação', 'Nome:'):
            found = [n for n in nodes(forms[0], None, name) if n.get_role_name() in ('text', 'entry')]
            check(len(found) == 1, 'the profile form names its field "%s"' % name)
        # Tabs on, then "Editar Pontes ..." hands the form over to the tab form and its close brings it back.
        use_tabs = nodes(forms[0], 'check box', 'Adicionar pontes ao percurso')
        check(len(use_tabs) == 1, 'the tabs page has its check box')
        if use_tabs:
            press(use_tabs[0])
            time.sleep(0.5)
            edit = nodes(forms[0], 'push button', 'Editar Pontes ...')
            check(len(edit) == 1, 'the tabs page has "Editar Pontes ..."')
            if edit:
                press_replacing(edit[0])
                tab_forms = wait_for(app, 'panel', 'Pontes de Percursos')
                check(len(tab_forms) >= 1, '"Editar Pontes ..." shows the tab form')
                if tab_forms:
                    for name in ('Adicionar Pontes', 'Apagar Todas as Pontes', 'Fechar'):
                        check(len(nodes(tab_forms[0], 'push button', name)) == 1,
                              'the tab form has the button "%s"' % name)
                    close = nodes(tab_forms[0], 'push button', 'Fechar')
                    if close:
                        press_replacing(close[0])
                        forms = wait_for(app, 'panel', 'Percurso 2D de Recorte')
                        check(len(forms) >= 1, "the tab form's close brings the profile form back")
                        if forms:
                            again = nodes(forms[0], 'check box', 'Adicionar pontes ao percurso')
                            checked = again and again[0].get_state_set().contains(Atspi.StateType.CHECKED)
                            check(len(again) == 1 and checked, 'the profile form comes back with its tabs on')
    if forms:
        # Values no cut can have: the field's message, nothing calculated, and the program goes on.
        enabled = Atspi.StateType.ENABLED
        calculate = nodes(forms[0], 'push button', 'Calcular')
        if calculate and not calculate[0].get_state_set().contains(enabled):
            select = nodes(forms[0], 'push button', 'Seleccionar ...')
            if select:
                choose_in_tool_database(app, check, select[0], 'Fresa em V (90 graus 12 mm)')
            forms = wait_for(app, 'panel', 'Percurso 2D de Recorte')
            calculate = nodes(forms[0], 'push button', 'Calcular') if forms else []
        depth = [n for n in nodes(forms[0], None, 'Profundidade (C)') if n.get_role_name() in ('text', 'entry')]
        check(len(calculate) == 1 and calculate[0].get_state_set().contains(enabled), '"Calcular" with a tool')
        if depth and calculate:
            for value in ('1e308', '0'):
                Atspi.EditableText.set_text_contents(depth[0], value)
                press(calculate[0])
                time.sleep(1.5)
                notices = [n for n in nodes(app, 'label') if (n.get_name() or '').startswith('Profundidade (C):')]
                check(len(notices) >= 1, 'a cut depth of %s gets the field\'s message' % value)
                boxes = [n for n in nodes(app) if n.get_role_name() in ('dialog', 'alert')]
                for box in boxes:
                    for ok in nodes(box, 'push button'):
                        press(ok)
                        break
                time.sleep(0.5)
            check(find_app('Kerfix Pro', seconds=2) is not None, 'the program runs on after the refused depths')
            Atspi.EditableText.set_text_contents(depth[0], '3')
        close = [b for b in nodes(forms[0], 'push button', 'Fechar')]
        check(len(close) == 1, "the profile form's close button")
        if close:
            press_replacing(close[0])
            time.sleep(1.0)
            check(not [f for f in nodes(app, 'panel', 'Percurso 2D de Recorte') if showing(f)],
                  '"Fechar" takes the profile form away')

inlay = icon(app, 'Criar Percurso de Entalhe')
check(len(inlay) >= 1, 'the toolpath tab has the inlay icon')
if inlay:
    press(inlay[0])
    launchers = wait_for(app, 'panel', 'Criar Percurso de Entalhe')
    check(len(launchers) >= 1, 'the inlay icon shows the launcher')
    if launchers:
        # The form's own buttons; the header's help button ("Ajuda") is the tool box's.
        shown = [b.get_name() for b in nodes(launchers[0], 'push button') if showing(b) and b.get_name() != 'Ajuda']
        check(shown == ['Directo', 'Escadeado', 'Rebaixo', 'Abertura', 'Cancelar'],
              'the launcher shows its buttons by their texts, the stepped female ones hidden: %s' % shown)
        stepped = [b for b in nodes(launchers[0], 'push button', 'Escadeado')]
        if stepped:
            press_replacing(stepped[0])
            forms = wait_for(app, 'panel', 'Entalhe Macho Faseado - Inserçor')
            check(len(forms) >= 1, '"Escadeado" shows the stepped male inlay form')
            if forms:
                check(page_tabs(forms[0]) == ['Pontes', 'Rampeado'],
                      'the stepped inlay form has the tabs and ramping pages: %s' % page_tabs(forms[0]))
                for name in ('Passagem (d)', 'Avanço (w)'):
                    found = [n for n in nodes(forms[0], None, name) if n.get_role_name() in ('text', 'entry')]
                    check(len(found) == 1, 'the stepped inlay form names its field "%s"' % name)
time.sleep(1.0)
take_screenshot(check)
exit_answering_no(app, check)
print('profile form accessibility checks run')
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
