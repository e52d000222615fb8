"""Drives plate production in the running program through AT-SPI, as a new user does: File New, the drawing tab's
"Produção em Série" without a selection (message 480), a rectangle from the rectangle form selected as the
template, the dialog "Producção em Série" with its named controls, three lines of data typed, "Calcular" pressed
twice (the second run replaces the first), the sheet layer "Folha 1" in the layer list, a picture of the screen
(KFX_SCREENSHOT) with the dialog open, "Fechar"; then Exit."""
import sys
import time

import gi

from kerfix_atspi_support import (exit_answering_no, nodes, press, start_new_job, take_screenshot,
                                   wait_for)
from gi.repository import Atspi  # noqa: E402 (the support module picks its version)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def icon(description):
    found = [b for b in nodes(app, 'push button') if b.get_description() == description]
    check(len(found) >= 1, 'the drawing tab has the icon "%s"' % description)
    return found[0] if found else None


def menu(name):
    found = nodes(app, 'menu item', name)
    check(len(found) >= 1, 'the menu entry "%s"' % name)
    if found:
        press(found[0])
        time.sleep(0.5)


def text_of(node):
    return Atspi.Text.get_text(node, 0, -1)


app = start_new_job(check)

# Without a selection the command asks for one.
plate_icon = icon('Produção em Série')
if plate_icon is not None:
    press(plate_icon)
    asked = []
    end = time.time() + 10
    while not asked and time.time() < end:
        for n in nodes(app):
            try:
                if 'seleccione os vectores' in (n.get_name() or '') or (
                        n.get_role_name() == 'label' and 'seleccione os vectores' in text_of(n)):
                    asked.append(n)
            except gi.repository.GLib.Error:
                pass  # gone while it was read
        time.sleep(0.2)
    check(len(asked) >= 1, 'message 480 asks for the template vectors')
    for ok in nodes(app, 'push button', 'OK'):
        press(ok)
        break
    time.sleep(0.5)

rectangle = [b for b in nodes(app, 'push button') if b.get_description() == 'Desenhar Rectângulo']
check(len(rectangle) >= 1, 'the rectangle icon')
if rectangle:
    press(rectangle[0])
    forms = wait_for(app, 'panel', 'Desenhar Rectângulo')
    if forms:
        for name, value in (('Largura (X)', '100'), ('Altura (Y)', '50')):
            for n in nodes(forms[0], None, name):
                if n.get_role_name() in ('text', 'entry'):
                    Atspi.EditableText.set_text_contents(n, value)
        time.sleep(0.3)
        for b in nodes(forms[0], 'push button', 'Criar'):
            press(b)
        time.sleep(0.5)
        for b in nodes(forms[0], 'push button', 'Fechar'):
            press(b)
        time.sleep(0.5)
menu('Seleccionar Todos os Vectores\tCtrl+A')

plate_icon = icon('Produção em Série')
if plate_icon is not None:
    press(plate_icon)
    dialogs = wait_for(app, 'dialog', 'Producção em Série')
    check(len(dialogs) == 1, 'the dialog "Producção em Série"')
    if dialogs:
        dialog = dialogs[0]
        for name in ('Largura da Folha', 'Altura da Folha', 'Largura da Placa', 'Altura da Placa', 'Esquerda',
                     'Direita', 'Cima', 'Baixo', 'Margens Iguais', 'Espaçamento X', 'Espaçamento Y', 'Número em X',
                     'Número em Y', 'Auto calcular', 'Criar percursos', 'Dados a gravar', 'Virgula', 'Tab',
                     'Ponto e Virgula', 'Espaço', 'Primeira linha tem nomes das colunas', 'Importar do ficheiro ...',
                     'Atribuição de Variáveis', 'Atribuido a', 'Tipo', 'Número de Digitos', 'Casas Decimais',
                     'Valor Inicial', 'Incremento', 'Calcular', 'Fechar'):
            check(len(nodes(dialog, None, name)) >= 1, 'the dialog holds "%s"' % name)
        plate_width = [n for n in nodes(dialog, None, 'Largura da Placa') if n.get_role_name() in ('text', 'entry')]
        check(len(plate_width) == 1 and text_of(plate_width[0]) == '100.0',
              'the plate width is the selection\'s: %s' % [text_of(n) for n in plate_width])
        data = [n for n in nodes(dialog, None, 'Dados a gravar') if n.get_role_name() in ('text', 'entry')]
        check(len(data) == 1, 'the data edit')
        if data:
            Atspi.EditableText.set_text_contents(data[0], 'Ana\nBruno\nCarla\n')
            time.sleep(0.5)
        records = [n for n in nodes(dialog, None, 'Número de Placas:') if n.get_role_name() in ('text', 'entry')]
        check(len(records) == 1 and text_of(records[0]) == '3',
              'three records counted: %s' % [text_of(n) for n in records])
        for _ in range(2):
            for b in nodes(dialog, 'push button', 'Calcular'):
                press(b)
            time.sleep(1.0)
        sheets = wait_for(app, None, 'Folha 1', seconds=5)
        check(len(sheets) >= 1, 'the layer list shows the sheet layer "Folha 1"')
        check(len(nodes(app, None, 'Folha 2')) == 0, 'the second press replaced the first run (no "Folha 2")')
        take_screenshot(check)
        for b in nodes(dialog, 'push button', 'Fechar'):
            press(b)
        time.sleep(0.5)
        check(len(nodes(app, 'dialog', 'Producção em Série')) == 0, '"Fechar" closes the dialog')
exit_answering_no(app, check)
print("plate production accessibility checks run")
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
