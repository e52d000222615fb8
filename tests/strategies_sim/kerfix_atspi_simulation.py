"""Drives the toolpath list and the simulation form in the running program through AT-SPI: a job with two toolpaths
opened from the command line, its toolpath list with a checkable row per toolpath (the last one current), the move
buttons by their tooltips, the manager window shown and hidden, then the simulation icon putting the simulation form below the list
and "Simular Todos os Percursos"; a picture of the screen (KFX_SCREENSHOT); then Exit."""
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


def states(node):
    s = node.get_state_set()
    return {name for name in ('checked', 'selected', 'checkable', 'enabled', 'indeterminate')
            if s.contains(getattr(Atspi.StateType, name.upper()))}


def rows(app):
    trees = [t for t in nodes(app, 'tree', 'Percursos')]
    return [c for c in nodes(trees[0], 'table cell')] if trees else []


app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)
check(len(wait_for(app, 'frame', 'job')) >= 1, 'the job opened from the command line')
edge = wait_for(app, 'push button', 'Percursos')
if edge:
    press(edge[0])
check(len(wait_for(app, 'tree', 'Percursos')) == 1, 'the toolpath tab holds the toolpath list')
cells = rows(app)
check([c.get_name() for c in cells] == ['Made', 'Made'], 'one row per toolpath, named by the toolpath')
for c in cells:
    # (The bridge reports the tick; that the rows are checkable items is checked inside the program's tests.)
    check('checked' in states(c), 'a row is ticked while its toolpath is shown')
check(len(cells) == 2 and 'selected' in states(cells[1]) and 'selected' not in states(cells[0]),
      'the current (last made) toolpath is selected')
up = nodes(app, 'push button', 'Mover percurso para cima na lista')
down = nodes(app, 'push button', 'Mover percurso para baixo na lista')
check(len(up) == 1 and 'enabled' in states(up[0]), 'move-up, named by its tooltip, is enabled')
check(len(down) == 1 and 'enabled' not in states(down[0]), 'move-down is disabled for the last toolpath')
check(len(nodes(app, 'push button', 'Alternar a exibição da caixa de diálogo do gestor de percursos')) == 1,
      'the manager window button is named by its tooltip')
check(len(nodes(app, 'check box', 'Mostrar previsões 2D')) == 1, 'the preview check box')

# The manager window: shown by its button with the same rows, hidden by its own button.
manager = nodes(app, 'push button', 'Alternar a exibição da caixa de diálogo do gestor de percursos')
if manager:
    press(manager[0])
    windows = wait_for(app, None, 'Controlo dos Percursos')
    check(len(windows) >= 1, 'the manager button shows the window "Controlo dos Percursos"')
    if windows:
        names = [n for n in nodes(windows[0], 'text', 'Nome:') + nodes(windows[0], 'entry', 'Nome:')]
        check(len(names) == 1, 'the manager window has the name field')
        hide = nodes(windows[0], 'push button', 'Propriedades dos Percursos')
        check(len(hide) == 1, 'the manager window has its hide button')
        if hide:
            press(hide[0])
            time.sleep(0.5)

simulate = [b for b in nodes(app, 'push button') if b.get_description() == 'Simular Percursos']
check(len(simulate) >= 1, 'the toolpath tab has the simulation icon')
if simulate:
    press(simulate[0])
    everything = wait_for(app, 'push button', 'Simular Todos os Percursos')
    check(len(everything) == 1, 'the simulation icon shows the simulation form')
    check(len(nodes(app, 'tree', 'Percursos')) >= 1, 'the toolpath list stays above the form')
    # The installation's "Textures" folder holds no picture: the material falls back to the solid colour.
    check(len(nodes(app, 'combo box', 'Usar Cor Sólida')) == 1, 'the form offers the material, a solid colour')
    if everything:
        press(everything[0])
        time.sleep(3.0)
        # Simulating hides the toolpaths' own drawing: the rows follow.
        check(all('checked' not in states(c) for c in rows(app)) and len(rows(app)) == 2,
              'the simulated toolpaths are hidden in the 3D view and their rows unticked')
time.sleep(1.0)
take_screenshot(check)
exit_answering_no(app, check)
if failures:
    print('\n'.join(failures))
    sys.exit(1)
