"""What the AT-SPI checks of the running program share: walking the accessibility tree while it changes, finding
the program and its objects, pressing them."""
import os
import subprocess
import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402


def walk(node, out):
    out.append(node)
    try:
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return out
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except gi.repository.GLib.Error:
            continue  # gone while the tree was read
        if child is not None:
            walk(child, out)
    return out


def find_app(name, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        desk = Atspi.get_desktop(0)
        for i in range(desk.get_child_count()):
            app = desk.get_child_at_index(i)
            if app is not None and app.get_name() == name:
                return app
        time.sleep(0.2)
    return None


def matches(node, role, name):
    # Objects may go while the tree is read (the panes rebuild their tabs).
    try:
        return (role is None or node.get_role_name() == role) and (name is None or node.get_name() == name)
    except gi.repository.GLib.Error:
        return False


def nodes(root, role=None, name=None):
    return [n for n in walk(root, []) if matches(n, role, name)]


def wait_for(root, role, name, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        found = nodes(root, role, name)
        if found:
            return found
        time.sleep(0.2)
    return []


def press(node):
    for i in range(node.get_n_actions()):
        if node.get_action_name(i) in ('press', 'click', 'Press', 'activate'):
            return node.do_action(i)
    return node.do_action(0)


def take_screenshot(check):
    """A picture of the whole screen to KFX_SCREENSHOT, when it is set."""
    shot = os.environ.get('KFX_SCREENSHOT')
    if shot:
        os.makedirs(os.path.dirname(shot), exist_ok=True)
        subprocess.run(['import', '-window', 'root', shot], check=False)
        check(os.path.exists(shot), 'the screen picture was taken')


def exit_answering_no(app, check):
    """Exit from the menu; a changed job's save question is answered No."""
    # A dialog closed just before may still be rebuilding the frame's menus on a loaded machine: wait for it.
    exits = wait_for(app, 'menu item', 'Sair', seconds=20)
    check(len(exits) >= 1, 'the Exit entry')
    if not exits:
        return
    press(exits[0])
    time.sleep(1.0)
    try:
        for button in nodes(app, 'push button'):
            if button.get_name() in ('Não', '&Não', 'No', '&No'):
                press(button)
                break
    except gi.repository.GLib.Error:
        pass  # the program has ended


def accept_new_job_setup(app, check, width='1000', height='1000', thickness='20'):
    """File New's job setup form in the start-up pane, filled in as a user does: millimetres, the width, height
    and thickness, then OK."""
    fields = {}
    for name in ('Largura (X):', 'Altura (Y):', 'Espessura (Z):'):
        found = [n for n in wait_for(app, None, name) if matches(n, 'text', name) or matches(n, 'entry', name)]
        check(len(found) == 1, 'the job setup form of the new job holds the field "%s"' % name)
        if found:
            fields[name] = found[0]
    if len(fields) < 3:
        return False
    millimetres = [n for n in nodes(app, 'radio button', 'mm')]
    check(len(millimetres) == 1, 'the job setup form offers millimetres')
    if millimetres:
        press(millimetres[0])
    for name, value in (('Largura (X):', width), ('Altura (Y):', height), ('Espessura (Z):', thickness)):
        Atspi.EditableText.set_text_contents(fields[name], value)
    time.sleep(0.5)
    ok = [n for n in nodes(app, 'push button', 'OK')]
    check(len(ok) == 1, "the job setup form's OK")
    if not ok:
        return False
    press(ok[0])
    # OK takes the frame into job mode, the drawing tab with its file group (read while the tab may still be
    # rebuilding, when the old group and the new one are both in the tree).
    check(len(wait_for(app, 'panel', 'Operações com Ficheiros', seconds=60)) >= 1,
          'job mode once the job setup form is accepted')
    return True


def start_new_job(check, **setup):
    """The program found on the accessibility bus (the check ends with a message when it never appears), then File
    New from the file menu and its job setup form accepted with the given sizes."""
    app = find_app('Kerfix Pro')
    if app is None:
        print('kerfix did not appear on the accessibility bus')
        sys.exit(1)
    new = nodes(app, 'menu item', 'Novo\tCtrl+N')
    check(len(new) >= 1, 'the New entry of the file menu')
    if new:
        press(new[0])
        accept_new_job_setup(app, check, **setup)
    return app

def save_job_as(app, check, path, inspect=None):
    """File Save As with `path` typed into the save-file dialog and "Guardar" pressed; `inspect` is given the
    dialog first. False when there was no dialog."""
    save_as = [n for n in nodes(app, 'menu item') if (n.get_name() or '').startswith('Guardar como')]
    check(len(save_as) >= 1, 'the Save As entry of the file menu')
    if save_as:
        press(save_as[0])
    dialogs = wait_for(app, 'dialog', 'Guardar Como')
    check(len(dialogs) == 1, 'the save-file dialog')
    if not dialogs:
        return False
    if inspect is not None:
        inspect(dialogs[0])
    names = [n for n in nodes(dialogs[0], 'text') if n.get_name() == 'Nome do Ficheiro:']
    check(len(names) == 1, 'the file name box')
    if names:
        Atspi.EditableText.set_text_contents(names[0], path)
        time.sleep(0.3)
        saves = nodes(dialogs[0], 'push button', 'Guardar')
        check(len(saves) == 1, 'the Save button')
        if saves:
            press(saves[0])
    return True


def choose_in_tool_database(app, check, select_button, name):
    """The tool database opened by a form's "Seleccionar ..." button; its list moved from the top down to the named
    tool by the arrow keys, as a user does, then OK."""
    press(select_button)
    database = wait_for(app, 'dialog', 'Base de Dados de Ferramentas')
    check(len(database) == 1, 'the tool database dialog')
    if not database:
        return False
    time.sleep(1.0)  # the dialog fills its lists once shown
    database = wait_for(app, 'dialog', 'Base de Dados de Ferramentas')
    tools = nodes(database[0], 'list', 'Lista de Ferramentas')
    names = [n.get_name() for n in nodes(tools[0], 'list item')] if tools else []
    check(name in names, 'the tool database lists "%s": %s' % (name, names))
    if name in names:
        # The list starts at the form's last tool: Home first.
        Atspi.Component.grab_focus(tools[0])
        time.sleep(0.3)
        Atspi.generate_keyboard_event(0xff50, None, Atspi.KeySynthType.SYM)
        time.sleep(0.3)
        for _ in range(names.index(name)):
            Atspi.generate_keyboard_event(0xff54, None, Atspi.KeySynthType.SYM)
            time.sleep(0.2)
        time.sleep(0.5)
    for ok in nodes(database[0], 'push button', 'OK'):
        press(ok)
    time.sleep(1.0)
    return name in names


def fill_labelled(panel, values):
    """Types values into the edits that follow the labels named in `values`, in the panel's reading order."""
    order = [n for n in nodes(panel) if n.get_role_name() in ('text', 'entry', 'label')]
    for i, n in enumerate(order[:-1]):
        if n.get_role_name() == 'label' and n.get_name() in values and order[i + 1].get_role_name() != 'label':
            Atspi.EditableText.set_text_contents(order[i + 1], values[n.get_name()])


def click_in_2d_view(app, check, x, y):
    """A left click `x`, `y` pixels into the 2D view."""
    views = [n for n in nodes(app, None, None) if n.get_role_name() in ('canvas', 'drawing area') or
             (n.get_name() or '') == 'Vista 2D']
    check(len(views) >= 1, 'the 2D view')
    if views:
        box = Atspi.Component.get_extents(views[0], Atspi.CoordType.SCREEN)
        Atspi.generate_mouse_event(box.x + x, box.y + y, 'b1c')
        time.sleep(1.0)


def show_toolpath_tab(app):
    """The toolpath pane by its edge button."""
    tab = wait_for(app, 'push button', 'Percursos', seconds=5)
    if tab:
        press(tab[0])
        time.sleep(0.5)


def draw_selected_rectangle(app, check):
    """A 120 x 60 rectangle about (150, 100) drawn through the rectangle form's "Criar" in a new 300 x 200 job and
    selected by a click on its left edge with the selection tool: the new job's view (741 x 699 pixels at 100%) shows
    the block whole, the rectangle's left edge (X 90) at mid height (Y 100) 243 and 355 pixels into the view."""
    rectangle = [b for b in nodes(app, 'push button') if b.get_description() == 'Desenhar Rectângulo']
    check(len(rectangle) >= 1, 'the drawing tab has the rectangle icon')
    if not rectangle:
        return False
    press(rectangle[0])
    forms = wait_for(app, 'panel', 'Desenhar Rectângulo')
    check(len(forms) >= 1, 'the rectangle form')
    if not forms:
        return False
    for name, value in (('X:', '150'), ('Y:', '100'), ('Largura (X)', '120'), ('Altura (Y)', '60')):
        found = [n for n in nodes(forms[0], None, name) if matches(n, 'text', name) or matches(n, 'entry', name)]
        check(len(found) == 1, 'the rectangle form names its edit "%s"' % name)
        if found:
            Atspi.EditableText.set_text_contents(found[0], value)
    time.sleep(0.5)
    for create in nodes(forms[0], 'push button', 'Criar'):
        press(create)
    time.sleep(1.0)
    for close in nodes(forms[0], 'push button', 'Fechar'):
        press(close)
    time.sleep(1.0)
    click_in_2d_view(app, check, 243, 355)
    return True


def open_form(app, check, description, caption):
    """A drawing tab icon (by its description) pressed; the form panel it shows, or None."""
    found = [b for b in nodes(app, 'push button') if b.get_description() == description]
    check(len(found) >= 1, 'the drawing tab has the icon "%s"' % description)
    if not found:
        return None
    press(found[0])
    form = wait_for(app, 'panel', caption)
    check(len(form) >= 1, 'the icon "%s" shows the form "%s"' % (description, caption))
    return form[0] if form else None


def set_field(form, check, name, value):
    """The form's edit named `name` set to `value`; the edit, or None."""
    found = [n for n in nodes(form, None, name) if matches(n, 'text', name) or matches(n, 'entry', name)]
    check(len(found) >= 1, 'the field "%s"' % name)
    if found:
        Atspi.EditableText.set_text_contents(found[0], value)
        time.sleep(0.2)
    return found[0] if found else None


def press_named(form, check, name, role='push button', wait=0.5):
    """The form's control of `role` named `name` pressed, then a pause of `wait` seconds."""
    found = nodes(form, role, name)
    check(len(found) >= 1, 'the %s "%s"' % (role, name))
    if found:
        press(found[0])
        time.sleep(wait)


def has_state(node, state):
    return node.get_state_set().contains(state)


def menu_entry(app, text):
    """The menu entry of that text, a checkable one first."""
    found = nodes(app, 'check menu item', text) or nodes(app, 'menu item', text)
    return found[0] if found else None


def wait_checked(app, text, checked, seconds=5):
    """Waits until the menu entry's check mark is as wanted; False when it is not within the time."""
    end = time.time() + seconds
    while time.time() < end:
        node = menu_entry(app, text)
        if node is not None and has_state(node, Atspi.StateType.CHECKED) == checked:
            return True
        time.sleep(0.2)
    return False
