"""Drives the nesting form in the running program through AT-SPI, as a new user does: File New, a rectangle from
the rectangle form, every vector selected, the drawing tab's "Ordenar Vectores Seleccionados" icon, the form's
controls found by their labels, 6 copies applied and "Optimizar" pressed; the selection after it is empty (the
copies replaced it); a picture of the screen (KFX_SCREENSHOT); Edit Undo brings the rectangle back selected with
its copies; then Exit."""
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


def button(form, name, wait=0.5):
    press_named(form, check, name, wait=wait)


def open_form(description, caption):
    return support_open_form(app, check, description, caption)


app = start_new_job(check)

rectangle = open_form('Desenhar Rectângulo', 'Desenhar Rectângulo')
if rectangle is not None:
    field(rectangle, 'Largura (X)', '100')
    field(rectangle, 'Altura (Y)', '50')
    button(rectangle, 'Criar')
    button(rectangle, 'Fechar')
select_all = nodes(app, 'menu item', 'Seleccionar Todos os Vectores\tCtrl+A')
check(len(select_all) >= 1, 'the select-all entry')
if select_all:
    press(select_all[0])
    time.sleep(0.5)

# The keys start in a field of another form, which the nesting form replaces.
rectangle = open_form('Desenhar Rectângulo', 'Desenhar Rectângulo')
if rectangle is not None:
    width = set_field(rectangle, check, 'Largura (X)', '100')
    if width is not None:
        Atspi.Component.grab_focus(width)
        time.sleep(0.3)
nest = open_form('Ordenar Vectores Seleccionados', 'Optimizar Vectores')
if nest is not None:
    # The form hands the keys to the drawing, where the parts are picked.
    end = time.time() + 5
    focused = False
    while not focused and time.time() < end:
        views = nodes(app, None, 'Vista 2D')
        focused = bool(views) and views[0].get_state_set().contains(Atspi.StateType.FOCUSED)
        time.sleep(0.2)
    check(focused, 'the 2D view has the keyboard focus once the nesting form opens')
    for name in ('Diâmetro (D)', 'Folga (C)', 'Moldura', 'Rodar peças para encontrar a melhor posição',
                 'Passo do ângulo de rotação', 'Espelhar as peças para encontar a melhor posição',
                 'Permitir peças dentro de outras peças', 'Canto inferior esquerdo', 'Canto superior direito',
                 'Ao Longo de X', 'Ao Longo de Y', 'O primeiro vector é o limite', 'Número de cópias', 'Aplicar',
                 'Folha Activa', 'Optimizar', 'Fechar'):
        check(len(nodes(nest, None, name)) >= 1, 'the nesting form holds "%s"' % name)
    field(nest, 'Diâmetro (D)', '6')
    copies = [n for n in nodes(nest, None, 'Número de cópias') if n.get_role_name() in ('text', 'entry')]
    check(len(copies) == 1 and Atspi.Text.get_text(copies[0], 0, -1) == '1',
          'the copies field shows the selection\'s 1')
    field(nest, 'Número de cópias', '6')
    button(nest, 'Aplicar')
    button(nest, 'Optimizar', wait=4.0)
    copies = [n for n in nodes(nest, None, 'Número de cópias') if n.get_role_name() in ('text', 'entry')]
    check(len(copies) == 1 and Atspi.Text.get_text(copies[0], 0, -1) == '',
          'after nesting the selection is empty (the copies field blank)')
    time.sleep(1.0)
    take_screenshot(check)
    # Edit Undo takes the whole nesting back: the rectangle returns selected with its 6 copies.
    undo = [n for n in nodes(app, 'menu item') if (n.get_name() or '').endswith('\tCtrl+Z')]
    check(len(undo) == 1, 'the Edit menu\'s undo entry')
    if undo:
        press(undo[0])
        time.sleep(1.0)
    copies = [n for n in nodes(nest, None, 'Número de cópias') if n.get_role_name() in ('text', 'entry')]
    check(len(copies) == 1 and Atspi.Text.get_text(copies[0], 0, -1) == '6',
          'after Undo the rectangle is selected again with its 6 copies')
    button(nest, 'Fechar')
else:
    take_screenshot(check)
exit_answering_no(app, check)
print("nesting form accessibility checks run")
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
