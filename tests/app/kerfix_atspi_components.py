"""The component manager in the running program through AT-SPI: in a new job F8 shows "Gestor de Componentes" with
its tree page (root "Componentes") and list page and the buttons of the model commands; an image imported from the
File menu (KFX_IMAGE) and the button that makes a component of the selected image put the image's name into the tree
and the list; unticking it in the tree hides it. A picture of the screen (KFX_SCREENSHOT), F8 hides the window
again, then Exit."""
import os
import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

from kerfix_atspi_support import (exit_answering_no, nodes, press, start_new_job,  # noqa: E402
                                  take_screenshot)

F8 = 0xffc5
WINDOW = 'Gestor de Componentes'
BUTTONS = ['Limpar o conteúdo do modelo actual',
           'Limpar a área do modelo actual dentro dos vectores seleccionados',
           'Limpar a área do modelo actual fora dos vectores seleccionados',
           'Criar componente a partir da simulação actual do percurso',
           'Criar um componente a partir da imagem seleccionada',
           'Exportar o modelo como uma imagem em tons de cinza']
PREVIEW = 'Alternar a exibição da previsão 2D do modelo actual'
COMPONENT = os.path.splitext(os.path.basename(os.environ.get('KFX_IMAGE', 'image.png')))[0]

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def has_state(node, state):
    return node.get_state_set().contains(state)


def manager_window(app):
    return [n for n in nodes(app, None, WINDOW) if n.get_role_name() in ('dialog', 'frame', 'window')]


def showing(app):
    return any(has_state(w, Atspi.StateType.SHOWING) for w in manager_window(app))


def wait_showing(app, want, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        if showing(app) == want:
            return True
        time.sleep(0.2)
    return False


def items(window, name):
    return [n for n in nodes(window, None, name) if n.get_role_name() in ('tree item', 'list item', 'table cell')]


def wait_items(window, name, count, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        found = items(window, name)
        if len(found) >= count:
            return found
        time.sleep(0.2)
    return items(window, name)


def toggle(node):
    """A click on the item's check box, as a user does."""
    box = node.get_extents(Atspi.CoordType.SCREEN)
    Atspi.generate_mouse_event(box.x + 8, box.y + box.height // 2, 'b1c')


def import_image(app, check, path):
    """Types the path into the open-file dialog and presses Open."""
    dialogs = []
    for _ in range(50):
        dialogs = [d for d in nodes(app, 'dialog') if nodes(d, 'text', 'Nome do Ficheiro:')]
        if dialogs:
            break
        time.sleep(0.2)
    check(len(dialogs) == 1, 'the open-file dialog of the image')
    if not dialogs:
        return
    Atspi.EditableText.set_text_contents(nodes(dialogs[0], 'text', 'Nome do Ficheiro:')[0], path)
    time.sleep(0.3)
    opens = nodes(dialogs[0], 'push button', 'Abrir')
    check(len(opens) == 1, 'the Open button')
    if opens:
        press(opens[0])
    time.sleep(2.0)


app = start_new_job(check, width='300', height='200', thickness='20')
time.sleep(1.0)
Atspi.generate_keyboard_event(F8, None, Atspi.KeySynthType.SYM)
check(wait_showing(app, True), 'F8 shows "%s"' % WINDOW)
windows = manager_window(app)
window = windows[0] if windows else app
check(len(nodes(window, 'page tab', 'Árvore')) == 1, 'the tree page\'s tab')
check(len(nodes(window, 'page tab', 'Lista')) == 1, 'the list page\'s tab')
check(len(items(window, 'Componentes')) == 1, 'the tree\'s root "Componentes"')
headers = [n.get_name() for n in nodes(window, 'table column header')]
check(headers == ['Componentes'], 'the tree\'s one column named "Componentes" for screen readers: %s' % headers)
for name in BUTTONS:
    found = nodes(window, 'push button', name)
    check(len(found) == 1, 'the button "%s"' % name)
check(len(nodes(window, 'check box', PREVIEW)) == 1, 'the check box "%s"' % PREVIEW)
# Without a simulation its component button is greyed.
simulation = nodes(window, 'push button', BUTTONS[3])
if simulation:
    check(not has_state(simulation[0], Atspi.StateType.ENABLED), 'the simulation component button greyed')
# An image comes in selected; the button makes a component of it.
imports = [n for n in nodes(app, 'menu item', 'Importar Imagem ...')]
check(len(imports) >= 1, 'the Import Image entry of the file menu')
if imports:
    press(imports[0])
    import_image(app, check, os.environ.get('KFX_IMAGE', ''))
make = nodes(window, 'push button', BUTTONS[4])
if make:
    check(has_state(make[0], Atspi.StateType.ENABLED), 'the image component button is enabled')
    try:
        press(make[0])
    except gi.repository.GLib.Error:
        pass  # the reply may be lost while the program builds the component and its 3D view
made = wait_items(window, COMPONENT, 2)
check(len(made) == 2, 'the component "%s" in the tree and in the list' % COMPONENT)
if made:
    node = made[0]
    check(has_state(node, Atspi.StateType.CHECKED), 'the new component is ticked (shown)')
    toggle(node)
    time.sleep(1.0)
    again = items(window, COMPONENT)
    check(any(not has_state(n, Atspi.StateType.CHECKED) for n in again), 'unticking the component hides it')
    if again:
        toggle(again[0])  # shown again for the picture
        time.sleep(1.0)
time.sleep(1.0)
take_screenshot(check)
Atspi.generate_keyboard_event(F8, None, Atspi.KeySynthType.SYM)
check(wait_showing(app, False), 'F8 again hides "%s"' % WINDOW)
exit_answering_no(app, check)
print('component manager checks run')
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
