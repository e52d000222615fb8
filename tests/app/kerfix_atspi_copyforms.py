"""Drives the offset, array copy and copy-along forms in the running program through AT-SPI, as a new user does:
File New, a rectangle from the rectangle form, every vector selected from the Edit menu, then the offset form's
"Contorno" at 5 mm, the array form's 2 x 3 block (its size read-out first) and one Edit Undo that takes the whole
block away again, and the copy-along form's "Copiar" pressed twice (the second press replaces the first copies);
a picture of the screen (KFX_SCREENSHOT) with the copies shown; then Exit."""
import sys
import time

from kerfix_atspi_support import open_form as support_open_form
from kerfix_atspi_support import press_named, set_field
from kerfix_atspi_support import exit_answering_no, nodes, press, start_new_job, take_screenshot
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


app = start_new_job(check)

rectangle = open_form('Desenhar Rectângulo', 'Desenhar Rectângulo')
if rectangle is not None:
    field(rectangle, 'Largura (X)', '100')
    field(rectangle, 'Altura (Y)', '50')
    button(rectangle, 'Criar')
    button(rectangle, 'Fechar')
menu('Seleccionar Todos os Vectores\tCtrl+A')

offset = open_form('Desfasar Vectores Seleccionados', 'Desfazar Contornos')
if offset is not None:
    for name in ('Exterior / Direita', 'Interior / Esquerda', 'Criar cantos aguçados no contorno', 'Fechar'):
        check(len(nodes(offset, None, name)) >= 1, 'the offset form holds "%s"' % name)
    field(offset, 'Distância', '5')
    button(offset, 'Contorno')
    button(offset, 'Fechar')
menu('Seleccionar Todos os Vectores\tCtrl+A')

array = open_form('Multiplicar objectos rectangular ou circularmente', 'Multiplicação')
if array is not None:
    width = [n for n in nodes(array, None, 'Largura') if n.get_role_name() in ('text', 'entry')]
    check(len(width) == 1 and Atspi.Text.get_text(width[0], 0, -1) == '110.0',
          'the array form reads the selection\'s width 110 (the rectangle and its offset)')
    field(array, 'Linhas (Y)', '2')
    field(array, 'Colunas (X)', '3')
    field(array, 'Espaçamento X', '5')
    field(array, 'Espaçamento Y', '5')
    button(array, 'Copiar')
    # Edit Undo (its entry names what it undoes once the menu has been opened).
    undo = [n for n in nodes(app, 'menu item') if (n.get_name() or '').endswith('\tCtrl+Z')]
    check(len(undo) == 1, 'the Edit menu\'s undo entry: %s' % [n.get_name() for n in undo])
    if undo:
        press(undo[0])
        time.sleep(0.5)
    button(array, 'Fechar')

# The rectangle (selected first) copied along its offset.
menu('Seleccionar Todos os Vectores\tCtrl+A')
along = open_form('Copiar objecto ao longo de vector', 'Copiar ao Longo de Vectores')
if along is not None:
    for name in ('Diâmetro', 'Distância entre cópias', 'Número de cópias', 'Alinhar vectores com a curva',
                 'Criar cópias numa nova camada', 'Copiar', 'Fechar'):
        check(len(nodes(along, None, name)) >= 1, 'the copy-along form holds "%s"' % name)
    field(along, 'Distância entre cópias', '200')
    button(along, 'Copiar')
    field(along, 'Distância entre cópias', '120')
    button(along, 'Copiar')
time.sleep(1.0)
take_screenshot(check)
exit_answering_no(app, check)
print("copy forms accessibility checks run")
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
