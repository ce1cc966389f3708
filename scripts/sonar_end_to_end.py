#!/usr/bin/env python3
"""The Sonar application from outside, as a new user meets it, on a display of its own.

Each run starts the console with `bash scripts/run.sh ...`, waits until a screen grab shows a
sonar picture with echoes on it, and ends the console with SIGTERM, which must give exit 0.

  1. Fresh settings, `run.sh Sonar` (the shipped defaults: the simulated card). A client of
     the application command server (port 4001) starts a log in a temporary folder, then stops it.
  2. `run.sh <that log>` replays it: the replay window, which opens over the main window, is
     moved aside and the replay unpaused over port 4001.
  3. The settings changed to a console without its card ("CardDriver" "None") whose head answers
     on a pseudo-terminal (velkor_pty_head) mapped to a COM number; run and log as in 1.
  4. That log replayed.

A grab shows a sonar picture when, inside the bounding box of the picture's background colour
(0, 0, 64), at least 1 % of the pixels are echo greys (r = g = b > 0).

Usage (24-bit display):
  xvfb-run -a -s "-screen 0 1280x1024x24" python3 sonar_end_to_end.py --exe <Velkor> --pty-head <velkor_pty_head>
"""
import argparse
import glob
import os
import re
import select
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

SCRIPTS = os.path.dirname(os.path.abspath(__file__))
BACKGROUND = (0, 0, 64)
COMMAND_PORT = 4001
OP_REPLAY_PAUSE, OP_START_LOG, OP_STOP_LOG = 29, 33, 35
COM_PORT = 7
ROOT_KEY = 'HKEY_CURRENT_USER\\Software\\Brantel\\Velkor'


class Failure(Exception):
    pass


# --- the screen -------------------------------------------------------------------------------

def grab(path):
    """The root window as (width, height, rgb bytes), also kept in path (a PPM file)."""
    subprocess.run(['import', '-window', 'root', '-depth', '8', 'ppm:' + path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    with open(path, 'rb') as f:
        data = f.read()
    m = re.match(rb'P6\s+(\d+)\s+(\d+)\s+(\d+)\s', data)
    if not m or m.group(3) != b'255':
        raise Failure('unexpected grab format in %s' % path)
    w, h = int(m.group(1)), int(m.group(2))
    return w, h, data[m.end():m.end() + w * h * 3]


def echo_share(w, h, rgb):
    """The share of echo greys inside the background's bounding box, or None without background."""
    bg = bytes(BACKGROUND)
    x0, y0, x1, y1 = w, h, -1, -1
    for y in range(h):
        row = rgb[y * w * 3:(y + 1) * w * 3]
        first = row.find(bg)
        while first >= 0 and first % 3:
            first = row.find(bg, first + 1)
        if first < 0:
            continue
        last = row.rfind(bg)
        while last >= 0 and last % 3:
            last = row.rfind(bg, 0, last + 2)
        x0, x1 = min(x0, first // 3), max(x1, last // 3)
        y0, y1 = min(y0, y), max(y1, y)
    if x1 < 0:
        return None
    greys = 0
    for y in range(y0, y1 + 1):
        row = rgb[(y * w + x0) * 3:(y * w + x1 + 1) * 3]
        for i in range(0, len(row), 3):
            r, g, b = row[i], row[i + 1], row[i + 2]
            if r == g == b and r > 0:
                greys += 1
    return greys / float((x1 - x0 + 1) * (y1 - y0 + 1))


def wait_for_echoes(proc, folder, name, timeout=60):
    deadline = time.monotonic() + timeout
    share = None
    n = 0
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise Failure('%s: the console ended (exit %d) before its picture showed' % (name, proc.returncode))
        n += 1
        share = echo_share(*grab(os.path.join(folder, '%s-%d.ppm' % (name, n))))
        if share is not None and share >= 0.01:
            print('%s: %.1f %% echo greys in the sonar picture' % (name, share * 100))
            return
        time.sleep(1)
    raise Failure('%s: no sonar picture with echoes within %d s (%s)' %
                  (name, timeout, 'no background colour' if share is None else '%.2f %% echo greys' % (share * 100)))


# --- the console ------------------------------------------------------------------------------

def start(env, args):
    return subprocess.Popen(['bash', os.path.join(SCRIPTS, 'run.sh')] + args, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def stop(proc, name):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            raise Failure('%s: still running 30 s after SIGTERM' % name)
    err = proc.stderr.read().decode(errors='replace')
    if proc.returncode != 0:
        raise Failure('%s: exit code %d after SIGTERM: %s' % (name, proc.returncode, err[-2000:]))
    print('%s: ended with exit 0' % name)


def frame(op, payload=b''):
    """A '#' frame carrying one command packet: length, op, payload."""
    packet = struct.pack('<HB', len(payload) + 3, op) + payload
    return b'#' + b'%04X' % len(packet) + packet


def command_client(proc, name, timeout=30):
    deadline = time.monotonic() + timeout
    while True:
        if proc.poll() is not None:
            raise Failure('%s: the console ended before its command server opened' % name)
        try:
            return socket.create_connection(('127.0.0.1', COMMAND_PORT), timeout=5)
        except OSError:
            if time.monotonic() > deadline:
                raise Failure('%s: nothing listens on port %d' % (name, COMMAND_PORT))
            time.sleep(0.5)


def wait_for(cond, timeout, what):
    deadline = time.monotonic() + timeout
    while not cond():
        if time.monotonic() > deadline:
            raise Failure(what)
        time.sleep(0.2)


def log_session(proc, folder, name):
    """Starts a log over port 4001, lets it grow, stops it; the log's path."""
    target = os.path.join(folder, name + '.V4LOG')
    with command_client(proc, name) as client:
        client.sendall(frame(OP_START_LOG, target.encode() + b'\0'))
        logs = lambda: glob.glob(os.path.join(folder, name + '*.V4LOG'))
        wait_for(lambda: logs() and os.path.getsize(logs()[0]) > 0, 20,
                 '%s: no log in %s after the start command' % (name, folder))
        log = logs()[0]
        grown = os.path.getsize(log) + 20000
        wait_for(lambda: os.path.getsize(log) >= grown, 30, '%s: the log does not grow' % name)
        client.sendall(frame(OP_STOP_LOG))
        # Stopped when its size holds still.
        def settled():
            size = os.path.getsize(log)
            time.sleep(0.5)
            return os.path.getsize(log) == size
        wait_for(settled, 20, '%s: the log still grows after the stop command' % name)
    print('%s: log %s, %d bytes' % (name, log, os.path.getsize(log)))
    return log


def port_free(port):
    """The command server must be the console's own: nothing else may hold its port."""
    with socket.socket() as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(('', port))
        except OSError:
            raise Failure('port %d is held by another program, so the command server would not be ours' % port)


def run_and_log(env, folder, name, head=None):
    port_free(COMMAND_PORT)
    proc = start(env, ['Sonar'])
    try:
        if head is not None:
            heard(head, name)
        wait_for_echoes(proc, folder, name)
        log = log_session(proc, folder, name)
    finally:
        stop(proc, name)
    return log


def uncover(title, timeout=30):
    """Moves the replay window (titled after its log) off the main window, as a user would drag it."""
    from Xlib import display   # python3-xlib
    d = display.Display()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for w in d.screen().root.query_tree().children:
            try:
                if w.get_wm_name() == title:
                    w.configure(x=d.screen().width_in_pixels - w.get_geometry().width, y=0)
                    d.sync()
                    return
            except Exception:   # the window went while we looked
                continue
        time.sleep(0.5)
    raise Failure('no replay window titled %s' % title)


def replay(env, folder, name, log):
    port_free(COMMAND_PORT)
    proc = start(env, [log])
    try:
        uncover(os.path.basename(log))
        with command_client(proc, name) as client:
            client.sendall(frame(OP_REPLAY_PAUSE, b'\0'))   # play
            wait_for_echoes(proc, folder, name)
    finally:
        stop(proc, name)


def heard(head, name, timeout=30):
    """Waits for the head behind the pseudo-terminal to report the console on its line."""
    ready, _, _ = select.select([head.stdout], [], [], timeout)
    line = head.stdout.readline().decode(errors='replace') if ready else ''
    if not line.startswith('console on the line'):
        raise Failure('%s: the console did not open the head\'s pseudo-terminal within %d s' % (name, timeout))


# --- settings ---------------------------------------------------------------------------------

def set_values(text, key, values):
    """REGEDIT4 text with the named values set under key (made when missing)."""
    header = '[%s\\%s]' % (ROOT_KEY, key)
    lines = text.replace('\r\n', '\n').split('\n')
    try:
        at = lines.index(header) + 1
    except ValueError:
        lines += ['', header, '']
        at = len(lines) - 1
    end = at
    while end < len(lines) and lines[end].strip() and not lines[end].startswith('['):
        end += 1
    body = [l for l in lines[at:end] if l.split('=', 1)[0] not in ['"%s"' % n for n in values]]
    body += ['"%s"=%s' % (n, v) for n, v in values.items()]
    return '\n'.join(lines[:at] + body + lines[end:])


def to_serial_head(hive, device):
    """The console without its card, its head on COM_PORT, which device serves."""
    with open(hive, 'r', encoding='latin-1') as f:
        text = f.read()
    text = set_values(text, 'Comms', {'CardDriver': '"None"',
                                      'COM%d' % COM_PORT: '"%s"' % device.replace('\\', '\\\\')})
    text = set_values(text, 'Comms\\SonarHead', {'ComDevice': 'hex:01', 'Enabled': 'hex:01',
                                                 'Port': 'dword:%08x' % COM_PORT})
    with open(hive, 'w', encoding='latin-1', newline='\r\n') as f:
        f.write(text)


# --- the runs ---------------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--exe', required=True, help='the Velkor program run.sh starts')
    ap.add_argument('--pty-head', required=True, help='the simulated head behind a pseudo-terminal')
    ap.add_argument('--keep', help='a folder to keep the grabs and logs in')
    opts = ap.parse_args()

    with tempfile.TemporaryDirectory() as root:
        folder = os.path.abspath(opts.keep or root)
        os.makedirs(folder, exist_ok=True)
        run = os.path.join(root, 'run')
        os.mkdir(run, 0o700)
        env = dict(os.environ)
        env.pop('QT_QPA_PLATFORM', None)
        hive = os.path.join(root, 'Velkor.reg')
        env.update(VELKOR_EXE=opts.exe, VELKOR_HIVE=hive, XDG_DATA_HOME=os.path.join(root, 'data'),
                   XDG_CONFIG_HOME=os.path.join(root, 'config'), XDG_RUNTIME_DIR=run)

        log = run_and_log(env, folder, 'card')
        replay(env, folder, 'card-replay', log)

        device = os.path.join(root, 'head-tty')
        head = subprocess.Popen([opts.pty_head, device], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            ready = head.stdout.readline().decode(errors='replace')
            if not ready.startswith('ready'):
                raise Failure('the pseudo-terminal head did not start: %s' % head.stderr.read().decode(errors='replace'))
            to_serial_head(hive, device)
            log = run_and_log(env, folder, 'serial', head)
        finally:
            head.terminate()
            head.wait(timeout=10)
        replay(env, folder, 'serial-replay', log)
    print('sonar end to end: both device paths shown, logged and replayed')


if __name__ == '__main__':
    try:
        main()
    except Failure as e:
        sys.stderr.write('sonar end to end: %s\n' % e)
        sys.exit(1)
