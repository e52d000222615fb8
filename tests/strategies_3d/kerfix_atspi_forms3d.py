"""Drives the 3D finishing and roughing forms in the running program through AT-SPI: a job with a finishing and a
roughing toolpath opened from the command line; "Editar Percurso" on the current (finishing) toolpath shows the
finishing form alone with its controls, whose "Fechar" brings the toolpath list back; a double click on the
roughing row shows the roughing form, whose "Calcular" changes nothing; "Recalcular Todos os Percursos" makes both
again; a picture of the screen (KFX_SCREENSHOT); then Exit."""
import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

from kerfix_atspi_support import exit_answering_no, find_app, nodes, press, take_screenshot, wait_for  # noqa: E402

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
        print('FAILED:', text, flush=True)


def showing(node):
    try:
        return node.get_state_set().contains(Atspi.StateType.SHOWING)
    except gi.repository.GLib.Error:
        return False


def named(role, name):
    return [n for n in nodes(app, role, name) if showing(n)]


def rows():
    trees = [t for t in nodes(app, 'tree', 'Percursos') if showing(t)]
    return [c for c in nodes(trees[0], 'table cell')] if trees else []


def icon(description):
    return [b for b in nodes(app, 'push button') if b.get_description() == description and showing(b)]


def close_form():
    closes = named('push button', 'Fechar')
    check(len(closes) == 1, 'the form has "Fechar"')
    if closes:
        press(closes[0])
        time.sleep(1.5)
    check(len(wait_for(app, 'tree', 'Percursos', seconds=10)) >= 1, '"Fechar" brings the toolpath list back')


def answer_messages():
    texts = []
    for d in [d for d in nodes(app, 'dialog') + nodes(app, 'alert') if showing(d)]:
        texts += [n.get_name() for n in nodes(d, 'label')]
        for ok in nodes(d, 'push button', 'OK') + nodes(d, 'push button', '&OK'):
            press(ok)
        time.sleep(0.5)
    return texts


app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)
check(len(wait_for(app, 'frame', 'job', seconds=30)) >= 1, 'the job opened from the command line')
edge = wait_for(app, 'push button', 'Percursos', seconds=20)
if edge:
    press(edge[0])
check(len(wait_for(app, 'tree', 'Percursos', seconds=20)) >= 1, 'the toolpath tab holds the toolpath list')
check([c.get_name() for c in rows()] == ['Desbaste 3D 1', 'Acabamento 3D 1'],
      'both toolpaths are listed: %s' % [c.get_name() for c in rows()])

# The finishing form by "Editar Percurso" on the current (last made) toolpath.
edit = icon('Editar Percurso')
check(len(edit) == 1, 'the toolpath tab has the edit icon')
if edit:
    press(edit[0])
    check(len(wait_for(app, 'panel', 'Terminou a Maquinação do Percurso', seconds=10)) >= 1,
          'the finishing form is shown')
    for role, name in (('radio button', 'Paralelo'), ('radio button', 'Varrimento'), ('radio button', 'Subida'),
                       ('radio button', 'Convencional'), ('text', 'Ângulo do Varrimento'),
                       ('text', 'Boundary Vector Offset'), ('text', 'Nome:'), ('push button', 'Calcular')):
        check(len(named(role, name)) == 1, 'the finishing form has the %s "%s"' % (role, name))
    raster = named('radio button', 'Varrimento')
    check(len(raster) == 1 and raster[0].get_state_set().contains(Atspi.StateType.CHECKED),
          'the finishing toolpath is a raster')
    close_form()

# The roughing form by a double click on its row.
cells = rows()
if cells:
    box = cells[0].get_extents(Atspi.CoordType.SCREEN)
    Atspi.generate_mouse_event(box.x + box.width // 2, box.y + box.height // 2, 'b1d')
    check(len(wait_for(app, 'panel', 'Percurso de Maquinação de Desbaste', seconds=10)) >= 1,
          'a double click on the roughing row shows the roughing form')
    check(not named('tree', 'Percursos'), 'the roughing form takes the toolpath tab alone')
    for role, name in (('text', 'Folga no Modelo'), ('text', 'Boundary Vector Offset'), ('text', 'Nome:'),
                       ('radio button', 'Nível Z'), ('radio button', 'Varrimento 3D'),
                       ('push button', 'Seleccionar ...'), ('push button', 'Editar ...'),
                       ('push button', 'Calcular')):
        check(len(named(role, name)) == 1, 'the roughing form has the %s "%s"' % (role, name))
    zlevel = named('radio button', 'Nível Z')
    check(len(zlevel) == 1 and zlevel[0].get_state_set().contains(Atspi.StateType.CHECKED),
          'the roughing toolpath is a Z-level roughing')
    calculate = named('push button', 'Calcular')
    if calculate:
        press(calculate[0])
        time.sleep(1.0)
        check(not answer_messages(), '"Calcular" of the roughing form shows nothing')
        check(len(named('panel', 'Percurso de Maquinação de Desbaste')) >= 1, '"Calcular" leaves the form as it is')
    time.sleep(0.5)
    take_screenshot(check)
    close_form()

# Recalculate All makes both again.
recalculate = icon('Recalcular Todos os Percursos')
check(len(recalculate) == 1, 'the toolpath tab has the recalculate icon')
if recalculate:
    press(recalculate[0])
    time.sleep(8.0)
    texts = answer_messages()
    check(texts and not any('rro' in t for t in texts), 'Recalculate All reports success: %s' % texts)
    time.sleep(1.0)
    check([c.get_name() for c in rows()] == ['Desbaste 3D 1', 'Acabamento 3D 1'],
          'both toolpaths are listed after Recalculate All: %s' % [c.get_name() for c in rows()])
exit_answering_no(app, check)
if failures:
    print('\n'.join(failures))
    sys.exit(1)
