"""Uses the running program as a new user does and checks the forms show whole in the tool box at its default
width: File New with its job setup; the rectangle form's edits found by their labels' names, a rectangle drawn;
the rectangle selected; the V-bit carving form with a V-bit chosen in the tool database, the flat bottom on, every text, check box and
edit inside the form's panel, a calculation without a message that lists the toolpath; quick engrave likewise;
the simulation and save forms inside their panels (at another scale than 100% the forms without the
calculations). A picture of the screen after each form (KFX_SCREENSHOT,
suffixed); then Exit."""
import os
import subprocess
import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

from kerfix_atspi_support import (accept_new_job_setup, choose_in_tool_database, exit_answering_no, find_app,  # noqa: E402
                                  matches, nodes, press, wait_for, walk)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def showing(node):
    try:
        return node.get_state_set().contains(Atspi.StateType.SHOWING)
    except gi.repository.GLib.Error:
        return False


def enabled(node):
    return node.get_state_set().contains(Atspi.StateType.ENABLED)


def icon(description, seconds=6):
    end = time.time() + seconds
    while time.time() < end:
        found = [b for b in nodes(app, 'push button') if b.get_description() == description]
        if found:
            return found
        time.sleep(0.3)
    return []


def field(root, name):
    return [n for n in nodes(root, None, name) if matches(n, 'text', name) or matches(n, 'entry', name)]


def picture(suffix):
    shot = os.environ.get('KFX_SCREENSHOT')
    if not shot:
        return
    base, ext = os.path.splitext(shot)
    path = '%s-%s%s' % (base, suffix, ext or '.png')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(['import', '-window', 'root', path], check=False)


def extents(node):
    e = node.get_extents(Atspi.CoordType.SCREEN)
    return e.x, e.y, e.width, e.height


def inside_panel(panel, what):
    """Every label, check box, radio button, edit, combo and button of the form lies across the panel's width."""
    px, _, pw, _ = extents(panel)
    for n in nodes(panel):
        try:
            if n.get_role_name() not in ('label', 'check box', 'radio button', 'text', 'combo box', 'push button'):
                continue
            if not showing(n):
                continue
            x, _, w, _ = extents(n)
        except gi.repository.GLib.Error:
            continue
        if w > 0 and (x < px or x + w > px + pw):
            failures.append('%s: "%s" (%s) lies outside the panel: %d+%d beyond %d+%d'
                            % (what, n.get_name(), n.get_role_name(), x, w, px, pw))


def close_form(panel):
    for close in nodes(panel, 'push button', 'Fechar'):
        press(close)
    time.sleep(1.5)


def close_shown():
    """Closes whatever form the tool box shows (after a calculation the preview form may take the form's place)."""
    for _ in range(3):
        closes = [b for b in nodes(app, 'push button', 'Fechar') if showing(b)]
        if not closes:
            return
        press(closes[0])
        time.sleep(1.5)


def choose_tool(name):
    """The tool chosen through the shown form's enabled "Seleccionar ..."."""
    select = [b for b in nodes(app, 'push button', 'Seleccionar ...') if showing(b) and enabled(b)]
    check(len(select) >= 1, 'the form\'s "Seleccionar ..." for %s' % name)
    if select:
        choose_in_tool_database(app, check, select[0], name)


def listed(name):
    # The list shows again once the form is closed (quick engrave takes the tab alone).
    end = time.time() + 8
    while time.time() < end and not any((n.get_name() or '') == name for n in walk(app, [])):
        time.sleep(0.5)
    check(any((n.get_name() or '') == name for n in walk(app, [])), 'the toolpath tab lists "%s"' % name)


def calculate(listed):
    buttons = [b for b in nodes(app, 'push button', 'Calcular') if showing(b)]
    check(len(buttons) == 1 and enabled(buttons[0]), '"Calcular" is enabled with the tool')
    if not buttons or not enabled(buttons[0]):
        return
    press(buttons[0])
    time.sleep(3.0)
    asked = [d for d in nodes(app, 'dialog') + nodes(app, 'alert') if showing(d)]
    texts = [n.get_name() for d in asked for n in nodes(d, 'label')]
    check(not asked, 'the calculation of %s shows no message: %s' % (listed, texts))
    for d in asked:
        for ok in nodes(d, 'push button', 'OK'):
            press(ok)
        time.sleep(0.5)


# The calculations need the rectangle selected by a click at a place on the screen known at 100% only; at other
# scales the forms are checked without them.
unscaled = float(os.environ.get('QT_SCALE_FACTOR', '1') or '1') == 1.0
app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)
new = nodes(app, 'menu item', 'Novo\tCtrl+N')
check(len(new) >= 1, 'the New entry of the file menu')
if new:
    press(new[0])
    accept_new_job_setup(app, check, width='300', height='200', thickness='20')

# The rectangle form: its edits are named by their labels.
rectangle = icon('Desenhar Rectângulo')
check(len(rectangle) >= 1, 'the drawing tab has the rectangle icon')
if rectangle:
    press(rectangle[0])
    forms = wait_for(app, 'panel', 'Desenhar Rectângulo')
    check(len(forms) >= 1, 'the rectangle form')
    if forms:
        inside_panel(forms[0], 'the rectangle form')
        for name, value in (('X:', '150'), ('Y:', '100'), ('Largura (X)', '120'), ('Altura (Y)', '60'),
                            ('Raio', None)):
            found = field(forms[0], name)
            check(len(found) == 1, 'the rectangle form names its edit "%s"' % name)
            if found and value:
                Atspi.EditableText.set_text_contents(found[0], value)
        time.sleep(0.5)
        picture('rectangle')
        for create in nodes(forms[0], 'push button', 'Criar'):
            press(create)
        time.sleep(1.0)
        close_form(forms[0])
# The rectangle selected by a click on its left edge with the selection tool: the new job's view (741 x 699 pixels at
# 100%) shows the 300 x 200 block whole, the rectangle's left edge (X 90) at mid height (Y 100) 243 and 355 pixels
# into the view.
views = [n for n in nodes(app) if n.get_role_name() in ('canvas', 'drawing area') or (n.get_name() or '') == 'Vista 2D']
check(len(views) >= 1, 'the 2D view')
if views and unscaled:
    box = Atspi.Component.get_extents(views[0], Atspi.CoordType.SCREEN)
    Atspi.generate_mouse_event(box.x + 243, box.y + 355, 'b1c')
    time.sleep(1.0)

tab = wait_for(app, 'push button', 'Percursos', seconds=5)
if tab:
    press(tab[0])
time.sleep(1.0)

# The V-bit carving form with a flat bottom and a V-bit, calculated.
vbit = icon('Criar percurso Kerfix')
check(len(vbit) >= 1, 'the toolpath tab has the V-bit carving icon')
if vbit:
    press(vbit[0])
    forms = wait_for(app, 'panel', 'Percurso de Entalhe/Gravação')
    check(len(forms) >= 1, 'the V-bit carving form')
    if forms:
        flat = nodes(forms[0], 'check box', ' Profundidade (F)')
        check(len(flat) == 1, 'the flat bottom check box keeps its name')
        if flat:
            press(flat[0])
            time.sleep(0.5)
        check(len(nodes(forms[0], 'check box', 'Usar Ferramenta de Limpeza de Área')) == 1,
              'the area-clear check box keeps its whole name')
        inside_panel(forms[0], 'the V-bit carving form')
        choose_tool('Fresa em V (90 graus 12 mm)')
        picture('vbit')
        if unscaled:
            calculate('Entalhe 1')
            picture('vbit-calculated')
            close_shown()
            listed('Entalhe 1')
        close_shown()

# Quick engrave with an engraving tool, calculated.
engrave = icon('Criar Percurso de Gravação Rápida')
check(len(engrave) >= 1, 'the toolpath tab has the quick-engrave icon')
if engrave:
    press(engrave[0])
    forms = wait_for(app, 'panel', 'Gravação Rápida')
    check(len(forms) >= 1, 'the quick-engrave form')
    if forms:
        inside_panel(forms[0], 'the quick-engrave form')
        depth = field(forms[0], 'Profundidade / Pressão')
        check(len(depth) == 1, 'the quick-engrave depth is named by its label')
        if depth:
            Atspi.EditableText.set_text_contents(depth[0], '0.3')
        choose_tool('Gravação - 30 Graus Ponta 0.3 - 3.175 mm')
        picture('engrave')
        if unscaled:
            calculate('Gravação Rápida 1')
            close_shown()
            listed('Gravação Rápida 1')
        close_shown()

for description, caption, suffix in (('Simular Percursos', 'Previsão', 'simulation'),
                                     ('Guardar Percurso', 'Guardar Percursos', 'save')):
    opener = icon(description)
    check(len(opener) >= 1, 'the toolpath tab has the icon "%s"' % description)
    if not opener:
        continue
    press(opener[0])
    forms = wait_for(app, 'panel', caption)
    check(len(forms) >= 1, 'the form "%s"' % caption)
    if forms:
        time.sleep(1.0)
        inside_panel(forms[0], 'the form "%s"' % caption)
        picture(suffix)
        close_form(forms[0])

exit_answering_no(app, check)
print('tool box form checks run')
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
