"""The user guide in the running program, driven through AT-SPI as a user drives it: Help > Contents shows the
guide's first page (in the program's own window, as the test's desktop names no web browser), a form's help
button shows that form's page, a modal dialog's help button its own, and Qt's file dialog speaks Portuguese."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'app'))

import gi  # noqa: E402

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

from kerfix_atspi_support import (accept_new_job_setup, exit_answering_no, find_app, nodes, press,  # noqa: E402
                                  take_screenshot, wait_for)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def showing(role, name):
    return [n for n in nodes(app, role, name) if n.get_state_set().contains(Atspi.StateType.SHOWING)]


def guide_text(seconds=10):
    """The text the guide window shows, once it shows one."""
    end = time.time() + seconds
    while time.time() < end:
        for window in [n for n in nodes(app, None, 'Ajuda') if n.get_role_name() in ('frame', 'label', 'text')]:
            for node in nodes(window):
                try:
                    text = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
                except (gi.repository.GLib.Error, TypeError, AttributeError):
                    continue
                if text and len(text) > 40:
                    return text
        time.sleep(0.3)
    return ''


def open_dialog(entry, what, wait=1.5):
    """The dialog that the menu entry shows, or None."""
    found = nodes(app, 'menu item', entry)
    check(len(found) >= 1, 'the menu entry "%s"' % entry)
    if not found:
        return None
    press(found[0])
    time.sleep(wait)
    dialogs = [d for d in nodes(app, 'dialog') if d.get_state_set().contains(Atspi.StateType.SHOWING)]
    check(len(dialogs) == 1, '%s shows a dialog' % what)
    return dialogs[0] if dialogs else None


def press_first(dialog, name):
    for button in nodes(dialog, 'push button', name):
        press(button)
        time.sleep(1.0)
        return


app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)

# Start-up ends with the splash gone and the main window brought to the front: only then is a new window in
# front to stay.
time.sleep(6.0)

# Help > Contents: the guide's first page.
contents = nodes(app, 'menu item', 'Tópicos de Ajuda')
check(len(contents) >= 1, 'the Help menu offers "Tópicos de Ajuda"')
if contents:
    press(contents[0])
    text = guide_text()
    check('Primeiros passos' in text, 'the guide window shows the first page: %r' % text[:80])

# A new job, the rectangle form, its help button.
new = nodes(app, 'menu item', 'Novo\tCtrl+N')
check(len(new) >= 1, 'the New entry')
if new:
    press(new[0])
    accept_new_job_setup(app, check, width='300', height='200', thickness='20')
    rectangle = [b for b in nodes(app, 'push button') if b.get_description() == 'Desenhar Rectângulo']
    check(len(rectangle) >= 1, 'the drawing tab has the rectangle icon')
    if rectangle:
        press(rectangle[0])
        check(len(wait_for(app, 'panel', 'Desenhar Rectângulo')) >= 1, 'the rectangle form')
        help_buttons = showing('push button', 'Ajuda')
        check(len(help_buttons) == 1, 'the form header has one help button: %d' % len(help_buttons))
        if help_buttons:
            press(help_buttons[0])
            time.sleep(1.0)
            text = guide_text()
            check('Desenhar Rectângulo' in text and 'Largura' in text,
                  "the help button shows the rectangle form's page: %r" % text[:80])

# A modal dialog's help button: the snap options' page, in a guide window the reader can use over the dialog and
# that stays open once the dialog is closed.
dialog = open_dialog('Opções de Agarrar\tF4', 'the snap options dialog')
if dialog is not None:
    help_buttons = nodes(dialog, 'push button', 'Ajuda')
    check(len(help_buttons) == 1, 'the snap options dialog has one help button: %d' % len(help_buttons))
    if help_buttons:
        check(bool(help_buttons[0].get_description()), "the dialog's help button says what it does")
        press(help_buttons[0])
        time.sleep(1.0)
        text = guide_text()
        check('Opções de Agarrar' in text, "the dialog's help button shows its page: %r" % text[:80])
    press_first(dialog, 'OK')
    check('Opções de Agarrar' in guide_text(), 'the guide stays open once the dialog is closed')

# File > Open: Qt's dialog in Portuguese, closed with its Cancel.
dialog = open_dialog('Abrir...\tCtrl+O', 'File > Open', wait=2.0)
if dialog is not None:
    names = {b.get_name() for b in nodes(dialog, 'push button')}
    check('Cancelar' in names and 'Abrir' in names, "the file dialog's buttons speak Portuguese: %s" % names)
    take_screenshot(check)
    press_first(dialog, 'Cancelar')

exit_answering_no(app, check)
for f in failures:
    print('FAIL: ' + f)
sys.exit(1 if failures else 0)
