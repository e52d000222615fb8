"""Drives the save-toolpath, time-summary and quick-engrave forms in the running program through AT-SPI: a job with
two toolpaths opened from the command line; the save icon puts the save form below the toolpath list, listing the
current toolpath with its tool, and the "all visible" check box turns the list into the reason why the two tools
cannot be written together; the time icon shows the summary alone with its total; the quick-engrave icon shows its
form with the post-processor section. A picture of the screen for each form (KFX_SCREENSHOT, suffixed); then
Exit."""
import os
import re
import subprocess
import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

from kerfix_atspi_support import exit_answering_no, find_app, nodes, press, wait_for  # noqa: E402

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def text_of(node):
    try:
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    except Exception:  # noqa: BLE001 - not a text object
        return node.get_name() or ''


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def picture(suffix):
    shot = os.environ.get('KFX_SCREENSHOT')
    if not shot:
        return
    base, ext = os.path.splitext(shot)
    path = '%s-%s%s' % (base, suffix, ext or '.png')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(['import', '-window', 'root', path], check=False)
    check(os.path.exists(path), 'the screen picture %s was taken' % suffix)


def icon(app, description):
    return [b for b in nodes(app, 'push button') if b.get_description() == description]


def post_lists(app):
    # A combo box is named by its current entry: a definition's "description (*.extension)".
    return [c for c in nodes(app, 'combo box') if showing(c) and re.search(r'\(\*\.\w+\)$', c.get_name() or '')]


def close_form(app):
    closes = [b for b in nodes(app, 'push button', 'Fechar') if showing(b)]
    check(len(closes) >= 1, 'the form has its Fechar button')
    if closes:
        press(closes[0])
        time.sleep(1.0)


app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)
check(len(wait_for(app, 'frame', 'job')) >= 1, 'the job opened from the command line')
edge = wait_for(app, 'push button', 'Percursos')
if edge:
    press(edge[0])
wait_for(app, 'tree', 'Percursos')

# The save form, below the list.
save = icon(app, 'Guardar Percurso')
check(len(save) >= 1, 'the toolpath tab has the save icon')
if save:
    press(save[0])
    lists = wait_for(app, 'text', 'Percursos a guardar ...')
    check(len(lists) == 1, 'the save icon shows the list of what will be written')
    check(len(nodes(app, 'tree', 'Percursos')) == 1, 'the toolpath list stays above the save form')
    if lists:
        listed = text_of(lists[0])
        check(re.search(r'Made\n {7}\[\d+\] ', listed) is not None, 'the current toolpath is listed with its tool: %r'
              % listed)
    check(len(post_lists(app)) == 1, "the post-processor list shows one of the installation's definitions")
    allVisible = nodes(app, 'check box', 'Juntar todos percursos visíveis num só')
    check(len(allVisible) == 1, 'the output-visible check box')
    if allVisible:
        press(allVisible[0])
        time.sleep(0.5)
        # Two toolpaths of tool number 1 with other geometry, or other tools without tool changes: a reason.
        reasons = [n for n in nodes(app, 'label', 'Percursos a guardar') if showing(n)]
        check(len(reasons) == 1, 'the reason replaces the list')
        check(not lists or not showing(lists[0]), 'the list is hidden while nothing can be written')
        savers = [b for b in nodes(app, 'push button') if b.get_name().startswith('Guardar Percurso')]
        check(len(savers) == 1 and not savers[0].get_state_set().contains(Atspi.StateType.ENABLED),
              'saving is off while nothing can be written')
    picture('save')
    close_form(app)

# The time summary, alone in the tab.
summary = icon(app, 'Tempo Estimado de Maquinação')
check(len(summary) >= 1, 'the toolpath tab has the time icon')
if summary:
    press(summary[0])
    totals = wait_for(app, 'label', 'Tempo total de maquinação')
    totals = [t for t in totals if re.fullmatch(r'\d\d+:\d\d:\d\d', t.get_name() or '') or
              re.fullmatch(r'\d\d+:\d\d:\d\d', text_of(t))]
    times = nodes(app, 'text', 'Tempos individuais de maquinação')
    check(len(times) == 1, 'the summary lists the toolpaths\' times')
    if times:
        check(text_of(times[0]).count('Made') == 2, 'both toolpaths are listed: %r' % text_of(times[0]))
    check(len(nodes(app, 'text', 'Mov. Rápido')) == 1, 'the rapid rate is named by its label')
    check(len(nodes(app, 'tree', 'Percursos')) == 0, 'the summary takes the tab alone')
    picture('summary')
    close_form(app)

# Quick engrave, alone in the tab, with its post-processor section.
engrave = icon(app, 'Criar Percurso de Gravação Rápida')
check(len(engrave) >= 1, 'the toolpath tab has the quick-engrave icon')
if engrave:
    press(engrave[0])
    outline = wait_for(app, 'radio button', 'Contorno')
    check(len(outline) == 1, 'the quick-engrave form shows its outline choice')
    check(len(nodes(app, 'text', 'Profundidade / Pressão')) == 1, 'the depth is named by its label')
    check(len([b for b in nodes(app, 'push button') if b.get_name().startswith('Guardar Percurso')]) == 1,
          'the form saves to a file')
    check(len(post_lists(app)) == 1, "the form's post-processor list shows one of the installation's definitions")
    check(len(nodes(app, 'push button', 'Mais passagens')) == 1, 'the pass count\'s arrows are named')
    picture('engrave')
    close_form(app)

exit_answering_no(app, check)
if failures:
    print('\n'.join(failures))
    sys.exit(1)
