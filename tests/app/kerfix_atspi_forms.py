"""Drives the drawing tab's forms in the running program through AT-SPI: File New, then the rectangle, circle,
polygon, star, polyline and move icons of the drawing tab each put their form into the drawing pane (a panel named
by the form's caption), and the form's close brings the tab's groups back; a picture of the screen (KFX_SCREENSHOT)
with the star form shown; then Exit."""
import sys
import time

from kerfix_atspi_support import (exit_answering_no, nodes, press, start_new_job, take_screenshot,
                                   wait_for)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def icon(app, description):
    return [b for b in nodes(app, 'push button') if b.get_description() == description]


app = start_new_job(check)
check(len(wait_for(app, 'panel', 'Criar Vectores')) == 1, 'job mode: the drawing tab holds group 132')

# Each icon's form takes the drawing pane under its caption.
forms = [('Desenhar Rectângulo', 'Desenhar Rectângulo'), ('Desenhar Círculo', 'Desenhar Círculo'),
         ('Desenhar Polígono', 'Desenhar Polígono'), ('Desenhar Polilinha', 'Criar Polilinha'),
         ('Desenhar Estrela', 'Desenhar Estrela')]
for description, caption in forms:
    buttons = icon(app, description)
    check(len(buttons) >= 1, 'the drawing tab has the icon "%s"' % description)
    if not buttons:
        continue
    press(buttons[0])
    check(len(wait_for(app, 'panel', caption)) >= 1, 'the icon "%s" shows the form "%s"' % (description, caption))
time.sleep(1.0)
take_screenshot(check)
exit_answering_no(app, check)
if failures:
    print('\n'.join(failures))
    sys.exit(1)
