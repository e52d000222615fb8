"""Drives the layer bar, the layer panel and the new-layer dialog of the running program through AT-SPI, as a new
user does: a new job, the bar's panel button, the panel's "Nova Camada", the dialog's OK; the new layer in the
panel's list; the bar's button hides the panel again; then the snap, notes and options dialogs
from the menus; a picture of the screen (KFX_SCREENSHOT) and Exit."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'app'))
import gi  # noqa: E402

from kerfix_atspi_support import (start_new_job, exit_answering_no, nodes, press,  # noqa: E402
                                  take_screenshot, wait_for)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def showing(node):
    try:
        return node.get_state_set().contains(gi.repository.Atspi.StateType.SHOWING)
    except gi.repository.GLib.Error:
        return False


app = start_new_job(check)

bar = wait_for(app, None, 'Barra de Camadas')
check(len(bar) == 1, 'the layer bar')
if bar:
    # The combos' names are their current entries; the headings label them.
    check(len(nodes(bar[0], 'combo box', 'Camada 1')) == 1, "the layer bar's combo shows the active layer")
    check(len(nodes(bar[0], 'label', 'Folha')) == 1, "the sheet combo's heading")
panel_button = wait_for(app, 'push button', 'Alternar a exibição da caixa de diálogo de gestão de das camadas')
check(len(panel_button) == 1, "the layer bar's panel button, named by its tooltip")
if panel_button:
    press(panel_button[0])
panel = wait_for(app, None, 'Gestor de Camadas')
check(len(panel) >= 1, 'the layer panel appears')
if panel:
    check(len(nodes(panel[0], 'check box', 'Todas as Camadas')) == 1, "the panel's all-visible switch")
    new_layer = nodes(panel[0], 'push button', 'Nova Camada')
    check(len(new_layer) == 1, "the panel's new-layer button")
    if new_layer:
        press(new_layer[0])
        dialog = wait_for(app, 'dialog', 'Adicionar Nova Camada')
        check(len(dialog) == 1, 'the new-layer dialog')
        if dialog:
            ok = nodes(dialog[0], 'push button', 'OK')
            if ok:
                press(ok[0])
        time.sleep(1.0)
        check(len(wait_for(panel[0], None, 'Camada 2')) >= 1, 'the new layer "Camada 2" is listed in the panel')
take_screenshot(check)

# The bar's button hides the shown panel again.
if panel_button and panel:
    press(panel_button[0])
    time.sleep(0.5)
    check(not showing(panel[0]), "the bar's button hides the shown panel")

for entry, caption in (('Opções de Agarrar\tF4', 'Definições de Snap'), ('Notes', 'Notes'),
                       ('Opções', 'Program Options')):
    items = nodes(app, 'menu item', entry)
    check(len(items) >= 1, 'the menu entry "%s"' % entry)
    if not items:
        continue
    press(items[0])
    dialog = wait_for(app, 'dialog', caption)
    check(len(dialog) == 1, 'the dialog "%s"' % caption)
    if dialog:
        ok = nodes(dialog[0], 'push button', 'OK')
        check(len(ok) == 1, 'the OK of "%s"' % caption)
        if ok:
            press(ok[0])
        time.sleep(0.5)

exit_answering_no(app, check)
print("layer panel accessibility checks run")
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
