"""The example gadget Moldura in the running program, through AT-SPI and the Gadgets menu: without a job it asks
for a selection; then KFX_KERFIX started with a job of two squares (made by KFX_TOOL job-new), both selected with
a rubber band in the 2D view, frames them 5 mm outside their box on the layer "Moldura", the frame left selected
(the status bar shows its size and layer), a picture of the screen (KFX_SCREENSHOT) and Exit."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'app'))

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

from kerfix_atspi_support import exit_answering_no, find_app, nodes, press, take_screenshot  # noqa: E402

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def named(app, text, seconds=10):
    """The nodes whose name holds the text, waited for."""
    end = time.time() + seconds
    while True:
        found = [n for n in nodes(app) if text in (n.get_name() or '')]
        if found or time.time() > end:
            return found
        time.sleep(0.3)


def frame_gadget(app):
    items = nodes(app, 'menu item', 'Moldura')
    check(len(items) == 1, 'the Gadgets menu holds Exemplos > Moldura')
    if items:
        press(items[0])
    return bool(items)


app = find_app('Kerfix Pro')
if app is None:
    print('kerfix did not appear on the accessibility bus')
    sys.exit(1)
if frame_gadget(app):
    asked = named(app, 'Seleccione primeiro os vectores a emoldurar')
    check(len(asked) >= 1, 'without a selection the gadget asks for one')
    for button in nodes(app, 'push button'):
        if button.get_name() in ('OK', '&OK'):
            press(button)
            break
    time.sleep(0.5)
exit_answering_no(app, check)
time.sleep(2.0)

folder = tempfile.mkdtemp()
squares = os.path.join(folder, 'squares.txt')
with open(squares, 'w') as f:
    f.write('contour closed\n  p 200 200 0\n  l 500 200 0\n  l 500 400 0\n  l 200 400 0\nend\n'
            'contour closed\n  p 600 500 0\n  l 800 500 0\n  l 800 800 0\n  l 600 800 0\nend\n')
job = os.path.join(folder, 'squares.krf')
made = subprocess.run([os.environ['KFX_TOOL'], 'job-new', job, '--fixture', squares], stdout=subprocess.DEVNULL)
check(made.returncode == 0 and os.path.exists(job), 'kfxtool job-new wrote the job')

second = subprocess.Popen([os.environ['KFX_KERFIX'], job], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1.0)
app = find_app('Kerfix Pro', seconds=40)
check(app is not None, 'the program with the job appeared')
if app is not None:
    check(len(named(app, 'Operações com Ficheiros', seconds=30)) >= 1, 'job mode')
    time.sleep(1.5)
    # A rubber band from above left of the squares to below right of them, in screen pixels of the 2D view.
    x0, y0, x1, y1 = 300, 150, 1150, 850
    Atspi.generate_mouse_event(x0, y0, 'b1p')
    for k in range(1, 11):
        time.sleep(0.05)
        Atspi.generate_mouse_event(x0 + (x1 - x0) * k // 10, y0 + (y1 - y0) * k // 10, 'abs')
    Atspi.generate_mouse_event(x1, y1, 'b1r')
    time.sleep(1.0)
    if frame_gadget(app):
        status = named(app, 'L:Moldura')
        check(len(status) >= 1, 'the frame is the selection, on the layer Moldura')
        check(any('W:610.000' in (n.get_name() or '') and 'H:610.000' in (n.get_name() or '') for n in status),
              'the frame lies 5 mm outside the squares: %s' % [n.get_name() for n in status])
    time.sleep(1.0)
    take_screenshot(check)
    exit_answering_no(app, check)
try:
    check(second.wait(timeout=20) == 0, 'the program with the job ends cleanly')
except subprocess.TimeoutExpired:
    second.kill()
    check(False, 'the program with the job ended')

for f in failures:
    print('FAILED: ' + f)
sys.exit(1 if failures else 0)
