#!/usr/bin/env python3
"""Starts the console on an X server of its own, ends that server under it (a display closed, a
remote session dropped) and checks the console ends soon after, says why, saves its settings and
frees its hive: a second start opens the same hive.

Usage: python3 lost_display.py <Velkor executable>
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import display

from xvfb_smoke import main_window

END_WITHIN_S = 10


def fail(text, *procs):
    for p in procs:
        if p is not None and p.poll() is None:
            p.kill()
            p.wait()
    sys.stderr.write('lost display: %s\n' % text)
    sys.exit(1)


def start_server():
    """An Xvfb on a display number it picks itself; the server and the display's name."""
    r, w = os.pipe()
    server = subprocess.Popen(['Xvfb', '-displayfd', str(w), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                              pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        number = f.readline().strip()   # written once the server takes connections
    if not number.isdigit():
        fail('Xvfb did not start', server)
    return server, ':' + number


def main():
    exe = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        run = os.path.join(root, 'run')
        os.mkdir(run, 0o700)
        hive = os.path.join(root, 'Velkor.reg')
        env = dict(os.environ)
        env.pop('QT_QPA_PLATFORM', None)
        env.pop('WAYLAND_DISPLAY', None)
        env.update(VELKOR_HIVE=hive, XDG_DATA_HOME=os.path.join(root, 'data'),
                   XDG_CONFIG_HOME=os.path.join(root, 'config'), XDG_RUNTIME_DIR=run)

        server, name = start_server()
        env['DISPLAY'] = name
        proc = subprocess.Popen([exe, '-P', '-R'], env=env, stderr=subprocess.PIPE)
        d = display.Display(name)
        deadline = time.monotonic() + 60
        while main_window(d) is None:
            if proc.poll() is not None:
                fail('the console ended before its window showed: %s' % proc.stderr.read().decode(errors='replace'),
                     server)
            if time.monotonic() > deadline:
                fail('no main window within 60 s', proc, server)
            time.sleep(0.2)
        d.close()

        # The links and their threads are at work once the window shows; now the display goes.
        server.kill()
        server.wait()
        try:
            rc = proc.wait(timeout=END_WITHIN_S)
        except subprocess.TimeoutExpired:
            fail('still running %d s after its display went' % END_WITHIN_S, proc)
        err = proc.stderr.read().decode(errors='replace')
        if rc == 0 or rc < 0:
            fail('ended with %d: %s' % (rc, err))
        if 'display lost' not in err:
            fail('no word of the lost display: %s' % err)
        if os.path.exists(hive + '.lock'):
            fail('the hive is still locked: %s' % err)
        with open(hive, 'rb') as f:
            text = f.read().decode('latin-1')
        section = re.search(r'\[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor\\Apps\\Sonar\]\r?\n(.*?)(\r?\n\r?\n|$)',
                            text, re.S)
        if not section or '"Position"=' not in section.group(1):
            fail('the window placement was not saved: %s' % err)

        # A new start takes the same hive: it holds the lock and keeps running.
        env['QT_QPA_PLATFORM'] = 'offscreen'
        again = subprocess.Popen([exe, '-P', '-R'], env=env, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 60
        while True:
            try:
                with open(hive + '.lock', 'rb') as f:
                    lock = f.read()
            except OSError:
                lock = b''
            if lock.split(b'\n')[0].strip() == str(again.pid).encode():
                break
            if again.poll() is not None:
                fail('a new start did not open the hive: %s' % again.stderr.read().decode(errors='replace'))
            if time.monotonic() > deadline:
                fail('a new start did not take the hive within 60 s', again)
            time.sleep(0.1)
        again.send_signal(signal.SIGTERM)
        try:
            rc = again.wait(timeout=30)
        except subprocess.TimeoutExpired:
            fail('the new start did not end on SIGTERM', again)
        if rc != 0:
            fail('the new start ended with %d: %s' % (rc, again.stderr.read().decode(errors='replace')))
    print('lost display: the console ended within %d s, saved and freed its hive' % END_WITHIN_S)


if __name__ == '__main__':
    main()
