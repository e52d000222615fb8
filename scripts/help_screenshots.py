"""Takes the user guide's pictures from the running program, driven through AT-SPI as a user drives it: a new job,
a rectangle, the toolpath forms, a simulation. Each picture is the program's main window, or the panel of the form
it shows, cropped from a picture of the whole screen into KFX_HELP_IMAGES."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'app'))

import gi  # noqa: E402

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

from kerfix_atspi_support import (accept_new_job_setup, choose_in_tool_database, click_in_2d_view,  # noqa: E402
                                  exit_answering_no, fill_labelled, find_app, nodes, press, show_toolpath_tab,
                                  wait_for)


out = os.environ['KFX_HELP_IMAGES']
os.makedirs(out, exist_ok=True)
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def extents(node):
    box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
    return box.x, box.y, box.width, box.height


def picture(name, node=None):
    """The screen, or the part of it that `node` covers, as NAME.png."""
    time.sleep(1.0)
    screen = os.path.join(out, '.screen.png')
    subprocess.run(['import', '-window', 'root', screen], check=True)
    target = os.path.join(out, name + '.png')
    crop = []
    if node is not None:
        x, y, w, h = extents(node)
        if w > 0 and h > 0:
            crop = ['-crop', '%dx%d+%d+%d' % (w, h, x, y), '+repage']
    subprocess.run(['convert', screen] + crop + ['-strip', target], check=True)
    os.remove(screen)
    check(os.path.exists(target), 'the picture %s' % name)


def icon(description):
    return [b for b in nodes(app, 'push button') if b.get_description() == description]



def open_form(description, caption):
    buttons = icon(description)
    check(len(buttons) >= 1, 'the icon "%s"' % description)
    if not buttons:
        return None
    press(buttons[0])
    panels = wait_for(app, 'panel', caption)
    check(len(panels) >= 1, 'the form "%s"' % caption)
    return panels[0] if panels else None


def close_form(panel):
    for button in nodes(panel, 'push button', 'Fechar'):
        press(button)
        time.sleep(0.5)
        return


def pane(name):
    """The docking pane of that title: the largest object of that name."""
    found = [n for n in nodes(app, None, name) if n.get_role_name() != 'push button']
    return max(found, key=lambda n: extents(n)[2] * extents(n)[3], default=main)


def named(role, name):
    return [n for n in nodes(app, role, name) if n.get_state_set().contains(Atspi.StateType.SHOWING)]


def choose_tool(name):
    """The tool database opened by the shown form's "Seleccionar ...", the tool `name` chosen there."""
    select = named('push button', 'Seleccionar ...')
    check(len(select) >= 1, 'the form\'s "Seleccionar ..."')
    if select:
        choose_in_tool_database(app, check, select[0], name)


def answer_messages():
    for d in [d for d in nodes(app, 'dialog') + nodes(app, 'alert')
              if d.get_state_set().contains(Atspi.StateType.SHOWING)]:
        for ok in nodes(d, 'push button', 'OK') + nodes(d, 'push button', 'Sim'):
            press(ok)
            time.sleep(0.5)
            break


def close_shown_form():
    for close in named('push button', 'Fechar'):
        press(close)
        time.sleep(1.0)
        return


app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)
frames = nodes(app, 'frame')
main = frames[0] if frames else None

# The new job's setup form, filled in as the guide's first steps do.
new = nodes(app, 'menu item', 'Novo\tCtrl+N')
check(len(new) >= 1, 'the New entry')
press(new[0])
wait_for(app, None, 'Largura (X):')
for name, value in (('Largura (X):', '300'), ('Altura (Y):', '200'), ('Espessura (Z):', '20')):
    for field in [n for n in nodes(app, None, name) if n.get_role_name() in ('text', 'entry')]:
        Atspi.EditableText.set_text_contents(field, value)
for millimetres in nodes(app, 'radio button', 'mm'):
    press(millimetres)
picture('definicoes-trabalho', main)
accept_new_job_setup(app, check, width='300', height='200', thickness='20')

# A rectangle of 120 x 60 through the rectangle form, then selected by a click on its left edge.
form = open_form('Desenhar Rectângulo', 'Desenhar Rectângulo')
if form is not None:
    fill_labelled(form, {'X:': '150', 'Y:': '100', 'Largura (X)': '120', 'Altura (Y)': '60'})
    time.sleep(0.5)
    for create in nodes(form, 'push button', 'Criar'):
        press(create)
        time.sleep(1.0)
    picture('separador-desenho', main)
    close_form(form)
# Selected by a click on its left edge (X 90, Y 100 lie 243 and 355 pixels into the new job's view).
click_in_2d_view(app, check, 243, 355)

# The toolpath tab's forms: a pocket calculated with the 6 mm end mill, the other forms shown.
show_toolpath_tab(app)
for description, caption, name, calculate in (
        ('Criar Percurso de Preenchimento', 'Percurso de Preenchimento', 'bolsa', True),
        ('Criar Percurso de Recorte', None, 'perfil', False),
        ('Criar percurso Kerfix', None, 'entalhe-v', False)):
    buttons = icon(description)
    check(len(buttons) >= 1, 'the icon "%s"' % description)
    if not buttons:
        continue
    press(buttons[0])
    time.sleep(1.5)
    if calculate:
        choose_tool('Topo Raso (6 mm)')
        depth = named('text', 'Profundidade (C)')
        if depth:
            Atspi.EditableText.set_text_contents(depth[0], '3')
    picture(name, pane('Percursos'))
    if calculate:
        for button in named('push button', 'Calcular'):
            press(button)
            time.sleep(2.0)
            answer_messages()
    close_shown_form()
for description, name in (('Simular Percursos', 'simulacao'), ('Guardar Percurso', 'guardar-percurso')):
    buttons = icon(description)
    check(len(buttons) >= 1, 'the icon "%s"' % description)
    if not buttons:
        continue
    press(buttons[0])
    time.sleep(1.5)
    if name == 'simulacao':
        # The machined area in a colour of its own, so that the cut shows from above.
        for fill in named('radio button', 'Usar Cor do Preenchimento'):
            x, y, w, h = extents(fill)
            Atspi.generate_mouse_event(x + 8, y + h // 2, 'b1c')
            time.sleep(0.5)
        for button in named('push button', 'Simular Todos os Percursos') + named('push button', 'Simular'):
            press(button)
            # The simulation runs to its end (its progress bar goes), seen in the 3D view.
            for _ in range(120):
                time.sleep(0.5)
                if not named('push button', 'Cancelar'):
                    break
            for view in nodes(app, 'page tab', 'Vista 3D'):
                press(view)
                time.sleep(1.0)
            for iso in icon('Vista Isométrica')[:1]:
                press(iso)
                time.sleep(1.5)
            break
    picture(name, main if name == 'simulacao' else pane('Percursos'))
    close_shown_form()

picture('janela-principal', main)
exit_answering_no(app, check)
for f in failures:
    print('FAIL: ' + f)
sys.exit(1 if failures else 0)
