"""Drives the running program through AT-SPI as an assistive tool would: the start-up pane and its groups, the menu
entries, the About box reached from the help menu, and Exit."""
import sys
import time

from kerfix_atspi_support import find_app, nodes, press

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)
frames = nodes(app, 'frame', 'Kerfix Pro')
check(len(frames) == 1, 'one main window named by the product')
startup = nodes(app, 'frame', 'Inicialização')
check(len(startup) == 1, 'the start-up pane is a window named by its title')
if startup:
    pane = startup[0]
    check(not [b for b in nodes(pane, 'push button') if b.get_name() in ('Fechar', 'Flutuar', 'Close', 'Float')],
          'the start-up pane has no caption buttons')
    tasks = nodes(pane, 'panel', 'Tarefas de Inicialização')
    check(len(tasks) == 1, 'group 153 is a panel named by its caption')
    if tasks:
        buttons = nodes(tasks[0], 'push button')
        check([(b.get_name(), b.get_description()) for b in buttons] ==
              [('Cria um trabalho novo', 'Novo'), ('Abre um trabalho existente', 'Abrir')],
              'New and Open are push buttons named by their prompts with their tooltips')
    check(len(nodes(pane, 'label', 'Nenhuns ficheiros abertos recentemente')) == 1, 'the no-recent-files text')
check(not nodes(app, 'push button', 'Percursos'), 'closed panes leave no edge button')
labels = [n for n in nodes(app, 'label') if n.get_parent() and n.get_parent().get_role_name() == 'status bar']
check(len(labels) == 3, 'the status panes are labels')

about = nodes(app, 'menu item', 'Acerca do Kerfix Pro ...')
check(len(about) == 1, 'the About entry of the help menu')
if about:
    press(about[0])
    box = None
    end = time.time() + 10
    while time.time() < end and box is None:
        found = [d for d in nodes(app) if d.get_role_name() == 'dialog' and d.get_name() == 'Acerca do Kerfix Pro']
        box = found[0] if found else None
        time.sleep(0.2)
    check(box is not None, 'the About box opens from the menu')
    if box is not None:
        ok = [b for b in nodes(box, 'push button') if b.get_name() in ('OK', 'Ok', '&OK')]
        check(bool(ok), 'the About box has its OK button')
        if ok:
            press(ok[0])
            time.sleep(0.5)

exits = nodes(app, 'menu item', 'Sair')
check(len(exits) == 1, 'the Exit entry')
if exits:
    press(exits[0])

print("accessibility checks run: About box %s" % ("seen" if about else "missing"))
for failure in failures:
    print('FAILED:', failure)
sys.exit(1 if failures else 0)
