"""Drives the pocket and drilling forms in the running program through AT-SPI: File New with its job setup and a
rectangle drawn through the rectangle form and selected by a click; the toolpath tab's drilling icon shows the
drilling form as a panel named by its caption, whose peck drilling check enables the retract gap; the pocket icon
shows the pocket form, its edits named by their labels, the raster choice enabling the angle; a 6 mm end mill chosen
in the tool database enables "Calcular", which calculates the pocket of the rectangle without a message, listed in
the toolpath tab; a picture of the screen (KFX_SCREENSHOT); then Exit."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'app'))
from kerfix_atspi_support import (accept_new_job_setup, click_in_2d_view, exit_answering_no,  # noqa: E402
                                  fill_labelled, find_app, nodes, press, show_toolpath_tab, take_screenshot,
                                  wait_for, walk)

import gi  # noqa: E402
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

failures = []

# The forms read their default tools from the installation's "Defaults" folder, which an earlier run's successful
# calculation wrote: start from none.
for default in ('PocketMachine.default', 'Drilling.default'):
    path = os.path.join(os.environ.get('KFX_DEFAULTS_DIR', '/nonexistent'), default)
    if os.path.exists(path):
        os.remove(path)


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
    accept_new_job_setup(app, check, width='300', height='200', thickness='20')

# A rectangle of 120 x 60 through the rectangle form's "Criar" (the new rectangle is selected).
rectangle = icon('Desenhar Rectângulo')
check(len(rectangle) >= 1, 'the drawing tab has the rectangle icon')
if rectangle:
    press(rectangle[0])
    shape_forms = wait_for(app, 'panel', 'Desenhar Rectângulo')
    check(len(shape_forms) >= 1, 'the rectangle form')
    if shape_forms:
        fill_labelled(shape_forms[0], {'X:': '150', 'Y:': '100', 'Largura (X)': '120', 'Altura (Y)': '60'})
        time.sleep(0.5)
        create = nodes(shape_forms[0], 'push button', 'Criar')
        check(len(create) == 1, 'the rectangle form has "Criar"')
        if create:
            press(create[0])
            time.sleep(1.0)
        for close in nodes(shape_forms[0], 'push button', 'Fechar'):
            press(close)
            time.sleep(1.0)
# The rectangle selected by a click on its left edge with the selection tool (the view's middle is its centre).
# The new job's view shows the 300 x 200 block whole: the rectangle's left edge (X 90) at mid height (Y 100)
# lies 243 and 355 pixels into the view on the test's screen.
click_in_2d_view(app, check, 243, 355)
show_toolpath_tab(app)

drill = icon('Criar um Percurso de Furação')
check(len(drill) == 1, 'the toolpath tab has the drilling icon')
if drill:
    press(drill[0])
    check(len(wait_for(app, 'panel', 'Percurso de Furação')) >= 1, 'the drilling form is shown')
    gap = named('text', 'Folga de Retracção')
    check(len(gap) == 1 and not enabled(gap[0]), 'the retract gap is disabled without peck drilling')
    peck = named('check box', 'Furação Faseada')
    check(len(peck) == 1, 'the peck drilling check box')
    if peck:
        press(peck[0])
        time.sleep(0.5)
        gap = named('text', 'Folga de Retracção')
        check(len(gap) == 1 and enabled(gap[0]), 'peck drilling enables the retract gap')
    # The strategy forms take the toolpath tab alone: closing the form brings the tab's icons back.
    forms = named('panel', 'Percurso de Furação')
    close = nodes(forms[0], 'push button', 'Fechar') if forms else []
    check(len(close) == 1, 'the drilling form\'s close button')
    if close:
        press(close[0])
        time.sleep(1.0)

pocket = icon('Criar Percurso de Preenchimento')
check(len(pocket) == 1, 'the toolpath tab has the pocket icon')
if pocket:
    press(pocket[0])
    check(len(wait_for(app, 'panel', 'Percurso de Preenchimento')) >= 1, 'the pocket form is shown')
    for label in ('Cota Inicial (D)', 'Profundidade (C)', 'Folga do desbaste', 'Nome:'):
        edits = named('text', label)
        check(len(edits) == 1 and enabled(edits[0]), 'the pocket form has the enabled edit "%s"' % label)
    angle = named('text', 'Ângulo')
    check(len(angle) == 1 and not enabled(angle[0]), 'the raster angle is disabled while clearing by offsets')
    calculate = named('push button', 'Calcular')
    check(len(calculate) == 1 and not enabled(calculate[0]), 'Calcular is disabled without a tool')
    check(len(named('label', 'Nenhuma ferramenta seleccionada')) == 1, 'the tool name label says there is no tool')
    raster = named('radio button', 'Varrimento')
    check(len(raster) == 1, 'the raster choice')
    if raster:
        press(raster[0])
        time.sleep(0.5)
        angle = named('text', 'Ângulo')
        check(len(angle) == 1 and enabled(angle[0]), 'the raster choice enables the angle')
    # A 6 mm end mill from the tool database, then the pocket of the rectangle 3 deep.
    select = named('push button', 'Seleccionar ...')
    check(len(select) >= 1, 'the pocket tool\'s "Seleccionar ..."')
    if select:
        press(select[0])
        database = wait_for(app, 'dialog', 'Base de Dados de Ferramentas')
        check(len(database) == 1, 'the tool database dialog')
        if database:
            time.sleep(1.0)  # the dialog fills its lists once shown
            database = wait_for(app, 'dialog', 'Base de Dados de Ferramentas')
            tools = nodes(database[0], 'list', 'Lista de Ferramentas')
            names = [n.get_name() for n in nodes(tools[0], 'list item')] if tools else []
            check('Topo Raso (6 mm)' in names, 'the tool database lists the 6 mm end mill')
            if 'Topo Raso (6 mm)' in names:
                # The list's current tool moves down to the 6 mm end mill by the arrow key, as a user does.
                Atspi.Component.grab_focus(tools[0])
                time.sleep(0.3)
                for _ in range(names.index('Topo Raso (6 mm)')):
                    Atspi.generate_keyboard_event(0xff54, None, Atspi.KeySynthType.SYM)
                    time.sleep(0.2)
                time.sleep(0.5)
            ok = nodes(database[0], 'push button', 'OK')
            check(len(ok) == 1, 'the tool database\'s OK')
            if ok:
                press(ok[0])
                time.sleep(1.0)
    check(len(named('label', 'Topo Raso (6 mm)')) == 1, 'the tool name label shows the chosen tool')
    depth = named('text', 'Profundidade (C)')
    if depth:
        Atspi.EditableText.set_text_contents(depth[0], '3')
    calculate = named('push button', 'Calcular')
    check(len(calculate) == 1 and enabled(calculate[0]), 'Calcular is enabled with the tool')
    if calculate and enabled(calculate[0]):
        press(calculate[0])
        time.sleep(2.0)
        asked = [d for d in nodes(app, 'dialog') + nodes(app, 'alert')
                 if d.get_state_set().contains(Atspi.StateType.SHOWING)]
        check(not asked, 'the calculation shows no message: %s' % [d.get_name() for d in asked])
        for d in asked:
            for ok in nodes(d, 'push button', 'OK'):
                press(ok)
            time.sleep(0.5)

# With the application default "SwapTo3dWhenCalcToolpath" the preview form took the pocket form's place below the
# toolpath list; either way the list holds the new pocket.
check(any((n.get_name() or '') == 'Preenchimento 1' for n in walk(app, [])),
      'the toolpath tab lists the pocket "Preenchimento 1"')
time.sleep(0.5)
take_screenshot(check)
exit_answering_no(app, check)
if failures:
    print('\n'.join(failures))
    sys.exit(1)
