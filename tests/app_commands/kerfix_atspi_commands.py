"""Drives the toolpath tab's commands in the running program through AT-SPI: File New, then the material setup icon
shows the material setup form alone in the toolpath pane, Recalculate All without toolpaths shows message 632,
and the V-bit carving icon shows its form (a panel named by the form's caption), whose close brings the icons back; a
picture of the screen (KFX_SCREENSHOT) with the material setup form shown; then Exit."""
import sys
import time

from kerfix_atspi_support import (start_new_job, exit_answering_no, nodes, press, take_screenshot,
                                   wait_for)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def icon(app, description):
    return [b for b in nodes(app, 'push button') if b.get_description() == description]


def press_icon(app, description):
    buttons = icon(app, description)
    check(len(buttons) >= 1, 'the toolpath tab has the icon "%s"' % description)
    if buttons:
        press(buttons[0])
    return bool(buttons)


app = start_new_job(check)

# Recalculate All of a job without toolpaths: message 632, answered OK.
if press_icon(app, 'Recalcular Todos os Percursos'):
    found = wait_for(app, None, 'OK', 5)
    labels = [n for n in nodes(app, 'label') if 'Nenhuns percursos para recalcular' in (n.get_name() or '')]
    texts = [n for n in nodes(app) if 'Nenhuns percursos para recalcular' in (n.get_name() or '') or
             'Nenhuns percursos para recalcular' in (n.get_description() or '')]
    check(len(texts) >= 1 or len(labels) >= 1, 'Recalculate All without toolpaths shows message 632')
    for button in nodes(app, 'push button', 'OK'):
        press(button)
        break
    time.sleep(0.5)

# The material setup form, alone in the toolpath pane.
if press_icon(app, 'Configurar Material'):
    check(len(wait_for(app, 'panel', 'Definições do Material')) >= 1,
          'the material setup icon shows the form "Definições do Material"')
    time.sleep(1.0)
    take_screenshot(check)
    cancel = [b for b in nodes(app, 'push button', 'Cancelar')]
    if cancel:
        press(cancel[0])
        time.sleep(0.5)

# With the material set up, the V-bit carving icon shows its form (alone in the toolpath pane), and its close
# brings the tab's icons back.
if press_icon(app, 'Criar percurso Kerfix'):
    shown = wait_for(app, 'panel', 'Percurso de Entalhe/Gravação')
    check(len(shown) >= 1, 'the V-bit carving icon shows the form "Percurso de Entalhe/Gravação"')
    close = nodes(shown[0], 'push button', 'Fechar') if shown else []
    check(len(close) == 1, "the V-bit carving form's close")
    if close:
        press(close[0])
        time.sleep(1.0)
        check(len(icon(app, 'Criar percurso Kerfix')) >= 1, 'the toolpath tab has its icons again')

exit_answering_no(app, check)
if failures:
    print('\n'.join(failures))
    sys.exit(1)
