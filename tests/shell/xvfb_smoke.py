#!/usr/bin/env python3
"""Starts the console on a display of its own (run under xvfb-run, no window manager), waits for
its main window, closes it as a window manager would and checks the orderly end.

Usage: xvfb-run -a python3 xvfb_smoke.py <Velkor executable>
"""
import os
import re
import subprocess
import sys
import tempfile
import time

from Xlib import X, display
from Xlib.protocol import event

SPLASH = (320, 190)


def main_window(d):
    """The mapped top-level window named Velkor that is not the splash, or None."""
    for w in d.screen().root.query_tree().children:
        try:
            if w.get_attributes().map_state != X.IsViewable:
                continue
            name = w.get_wm_name() or ''
            g = w.get_geometry()
        except Exception:   # the window went while we looked
            continue
        if name == 'Velkor' and (g.width, g.height) != SPLASH:
            return w
    return None


def fail(text, proc=None):
    if proc is not None and proc.poll() is None:
        proc.kill()
    sys.stderr.write('xvfb smoke: %s\n' % text)
    sys.exit(1)


def main():
    exe = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        run = os.path.join(root, 'run')
        os.mkdir(run, 0o700)
        env = dict(os.environ)
        env.pop('QT_QPA_PLATFORM', None)
        env.update(VELKOR_HIVE=os.path.join(root, 'Velkor.reg'), XDG_DATA_HOME=os.path.join(root, 'data'),
                   XDG_CONFIG_HOME=os.path.join(root, 'config'), XDG_RUNTIME_DIR=run)
        proc = subprocess.Popen([exe], env=env, stderr=subprocess.PIPE)
        d = display.Display()
        deadline = time.monotonic() + 30
        w = None
        while w is None:
            if proc.poll() is not None:
                fail('the console ended before its window showed: %s' % proc.stderr.read().decode(errors='replace'))
            if time.monotonic() > deadline:
                fail('no main window within 30 s', proc)
            w = main_window(d)
            if w is None:
                time.sleep(0.2)

        protocols = d.intern_atom('WM_PROTOCOLS')
        delete = d.intern_atom('WM_DELETE_WINDOW')
        w.send_event(event.ClientMessage(window=w, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0])))
        d.flush()
        try:
            rc = proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            fail('still running 15 s after its window was closed', proc)
        err = proc.stderr.read().decode(errors='replace')
        if rc != 0:
            fail('exit code %d: %s' % (rc, err))

        with open(env['VELKOR_HIVE'], 'rb') as f:
            hive = f.read().decode('latin-1')
        section = re.search(r'\[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor\\Apps\\Sonar\]\r?\n(.*?)(\r?\n\r?\n|$)',
                            hive, re.S)
        if not section:
            fail('no Sonar application in the hive')
        for value in ('"Position"=', '"WindowState"='):
            if value not in section.group(1):
                fail('%s missing under the Sonar application' % value)
    print('xvfb smoke: main window shown and closed in order')


if __name__ == '__main__':
    main()
