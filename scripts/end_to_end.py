#!/usr/bin/env python3
"""Velkor from outside, as a new user meets it, on a display of its own: one case per application.

Every case starts the console with `bash scripts/run.sh ...` (VELKOR_EXE names the program) on a
fresh settings hive and data folder, drives it through the application command server (port
4001), judges it by screen grabs, replays the log it wrote and ends it with SIGTERM, which must
give exit 0. The Pellix case starts the single-sonar program the same way through
`bash scripts/pellix.sh` (PELLIX_EXE names it) and replays its log in Velkor.

Usage (24-bit display):
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" python3 end_to_end.py --case sonar --exe <Velkor> \\
      --pty-head <velkor_pty_head> [--usbl-log <velkor_usbl_log>] [--chart-grab <velkor_chart_grab>] [--scene-render <velkor_scene_render>]
      [--videosim-log <velkor_videosim_log>] [--pellix-exe <Pellix>]
      [--cpu-seconds 20] [--keep <folder>]
  ... end_to_end.py --cpu-report --exe <Velkor> [--pellix-exe <Pellix>] [--floor-exe <velkor_paint_floor>] [--cpu-seconds 20]
      [--pty-head <velkor_pty_head>] [--videosim-log <velkor_videosim_log>]
      [--cpu-apps 'Tavix,SB Profiler' or 'VideoSim,VideoSim (still),3-D Positioning']
  ... end_to_end.py --replay-report --exe <Velkor> [--keep <folder>]

Every case prints its program's processor use over --cpu-seconds. --cpu-report runs each shipped
application in turn on a fresh hive at 1200 x 900 and prints a table of their processor use and
start-up times with the machine's load; it judges nothing. --replay-report times the replay of a
60 s log of the Sonar, Profiler and Sidescan panes in one window at the fastest speed and prints
it with the start-up; it judges nothing either.

Exit 0 when the case passes, 1 when it fails, 2 when it cannot run (an unknown case, port 4001
held by another program).

A case is a function `case_<name>(run)` below, listed in CASES; `run` (a Run) holds the shared
parts. Its ctest entry is one `velkor_end_to_end(<Case> ...)` line in the CMakeLists.txt of the
application's tests (the function is in tests/support/CMakeLists.txt). Needs python3-xlib and
ImageMagick's `import`.
"""
import argparse
import contextlib
import glob
import math
import os
import re
import resource
import select
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

SCRIPTS = os.path.dirname(os.path.abspath(__file__))
COMMAND_PORT = 4001
OP_REPLAY_PAUSE, OP_START_LOG, OP_STOP_LOG = 29, 33, 35
ROOT_KEY = 'HKEY_CURRENT_USER\\Software\\Brantel\\Velkor'


class Failure(Exception):
    """The case ran and found a fault: exit 1."""


class Refused(Exception):
    """The case cannot run here: exit 2."""


def wait_for(cond, timeout, what, step=0.2):
    deadline = time.monotonic() + timeout
    while True:
        value = cond()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(what)
        time.sleep(step)


# --- the screen -------------------------------------------------------------------------------

class Grab:
    """The root window: width, height and rgb bytes, also kept in a PPM file."""

    def __init__(self, path, take=True):
        if take:
            subprocess.run(['import', '-window', 'root', '-depth', '8', 'ppm:' + path], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        with open(path, 'rb') as f:
            data = f.read()
        m = re.match(rb'P6\s+(\d+)\s+(\d+)\s+(\d+)\s', data)
        if not m or m.group(3) != b'255':
            raise Failure('unexpected grab format in %s' % path)
        self.path = path
        self.w, self.h = int(m.group(1)), int(m.group(2))
        self.rgb = data[m.end():m.end() + self.w * self.h * 3]

    def pixel(self, x, y):
        i = (y * self.w + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def bounding_box(self, colour):
        """(x0, y0, x1, y1) of the pixels of one colour, or None."""
        c = bytes(colour)
        x0, y0, x1, y1 = self.w, self.h, -1, -1
        for y in range(self.h):
            row = self.rgb[y * self.w * 3:(y + 1) * self.w * 3]
            first = row.find(c)
            while first >= 0 and first % 3:
                first = row.find(c, first + 1)
            if first < 0:
                continue
            last = row.rfind(c)
            while last >= 0 and last % 3:
                last = row.rfind(c, 0, last + 2)
            x0, x1 = min(x0, first // 3), max(x1, last // 3)
            y0, y1 = min(y0, y), max(y1, y)
        return None if x1 < 0 else (x0, y0, x1, y1)

    def count(self, colour, box):
        """The pixels of one colour inside a box (x0, y0, x1, y1), edges included."""
        c = bytes(colour)
        x0, y0, x1, y1 = box
        n = 0
        for y in range(y0, y1 + 1):
            row = self.rgb[(y * self.w + x0) * 3:(y * self.w + x1 + 1) * 3]
            at = row.find(c)
            while at >= 0:
                if at % 3 == 0:
                    n += 1
                    at = row.find(c, at + 3)
                else:
                    at = row.find(c, at + 1)
        return n

    def echo_share(self, background):
        """The share of echo greys (r = g = b > 0) inside the bounding box of the picture's
        background colour, or None without background."""
        box = self.bounding_box(background)
        if box is None:
            return None
        x0, y0, x1, y1 = box
        greys = 0
        for y in range(y0, y1 + 1):
            row = self.rgb[(y * self.w + x0) * 3:(y * self.w + x1 + 1) * 3]
            for i in range(0, len(row), 3):
                r, g, b = row[i], row[i + 1], row[i + 2]
                if r == g == b and r > 0:
                    greys += 1
        return greys / float((x1 - x0 + 1) * (y1 - y0 + 1))


def port_held(port):
    """True when another program holds the port (listening, or bound so we could not listen)."""
    with socket.socket() as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(('', port))
        except OSError:
            return True
    try:
        with socket.create_connection(('127.0.0.1', port), timeout=2):
            return True
    except OSError:
        return False


def frame(op, payload=b''):
    """A '#' frame carrying one command packet: length, op, payload."""
    packet = struct.pack('<HB', len(payload) + 3, op) + payload
    return b'#' + b'%04X' % len(packet) + packet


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
    # A value goes with its continuation lines (a hex value ends each but its last with "\\").
    body, k = [], at
    while k < end:
        first = k
        while k < end - 1 and lines[k].rstrip().endswith('\\'):
            k += 1
        k += 1
        if lines[first].split('=', 1)[0] not in ['"%s"' % n for n in values]:
            body += lines[first:k]
    body += ['"%s"=%s' % (n, v) for n, v in values.items()]
    return '\n'.join(lines[:at] + body + lines[end:])


def hive_value(text, key, name, root=ROOT_KEY):
    """The text of a value under key (continuation lines joined), or None."""
    header = '[%s\\%s]' % (root, key)
    lines = text.replace('\r\n', '\n').split('\n')
    if header not in lines:
        return None
    k = lines.index(header) + 1
    while k < len(lines) and not lines[k].startswith('['):
        line = lines[k]
        k += 1
        while line.rstrip().endswith('\\') and k < len(lines):
            line = line.rstrip()[:-1] + lines[k].strip()
            k += 1
        if line.split('=', 1)[0] == '"%s"' % name:
            return line.split('=', 1)[1]
    return None


def hive_names(text, key):
    """The value names under key, in the file's order."""
    header = '[%s\\%s]' % (ROOT_KEY, key)
    lines = text.replace('\r\n', '\n').split('\n')
    if header not in lines:
        return []
    names = []
    for line in lines[lines.index(header) + 1:]:
        if line.startswith('['):
            break
        m = re.match(r'"((?:[^"\\]|\\.)*)"=', line)
        if m:
            names.append(m.group(1))
    return names


def hex_bytes(value):
    """The bytes of a hex: value, or None for any other form."""
    if value is None or not value.startswith('hex:'):
        return None
    digits = value[4:].replace(' ', '').strip(',')
    return bytes(int(b, 16) for b in digits.split(',')) if digits else b''


def hex_value(data):
    return 'hex:' + ','.join('%02x' % b for b in data)


# --- what every case shares -------------------------------------------------------------------

class Run:
    """One case's run: a fresh hive and data folder, the console started through run.sh (Pellix
    through pellix.sh, on a hive of its own)."""

    def __init__(self, opts, root):
        self.opts = opts
        self.folder = os.path.abspath(opts.keep or root)
        os.makedirs(self.folder, exist_ok=True)
        runtime = os.path.join(root, 'run')
        os.mkdir(runtime, 0o700)
        self.root = root
        self.hive = os.path.join(root, 'Velkor.reg')
        self.pellix_hive = os.path.join(root, 'Pellix-hive.reg')
        self.env = dict(os.environ)
        self.env.pop('QT_QPA_PLATFORM', None)
        self.env.update(VELKOR_EXE=opts.exe, VELKOR_HIVE=self.hive, XDG_DATA_HOME=os.path.join(root, 'data'),
                        XDG_CONFIG_HOME=os.path.join(root, 'config'), XDG_RUNTIME_DIR=runtime)
        if opts.pellix_exe:
            self.env['PELLIX_EXE'] = opts.pellix_exe
        self.grabs = self.starts = 0
        self._display = None

    # the console

    def start(self, args, pellix=False):
        """The console through run.sh, or Pellix through pellix.sh on its own hive, working in
        the case's folder (where its logs go on fresh settings). The scripts exec the program,
        so the process is the program's."""
        if port_held(COMMAND_PORT):
            raise Refused('port %d is held by another program, so the command server would not be ours'
                          % COMMAND_PORT)
        # Its error output goes to a file: a pipe nobody reads while the case runs could fill
        # and stall the console.
        self.starts += 1
        err = open(os.path.join(self.folder, 'console-%d.stderr' % self.starts), 'w+b')
        if pellix:
            script, env, cwd = 'pellix.sh', dict(self.env, VELKOR_HIVE=self.pellix_hive), self.folder
        else:
            script, env, cwd = 'run.sh', self.env, None
        started = time.monotonic()
        proc = subprocess.Popen(['bash', os.path.join(SCRIPTS, script)] + args, env=env, cwd=cwd,
                                stdout=subprocess.DEVNULL, stderr=err)
        proc.err_file = err
        proc.started = started
        return proc

    def stop(self, proc, name):
        """SIGTERM; the console must end with exit 0."""
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                raise Failure('%s: still running 30 s after SIGTERM' % name)
        proc.err_file.seek(0)
        err = proc.err_file.read().decode(errors='replace')
        proc.err_file.close()
        if proc.returncode != 0:
            raise Failure('%s: exit code %d after SIGTERM: %s' % (name, proc.returncode, err[-2000:]))
        print('%s: ended with exit 0' % name)

    def command_client(self, proc, name, timeout=30):
        """A client of the application command server."""
        def connect():
            if proc.poll() is not None:
                raise Failure('%s: the console ended before its command server opened' % name)
            try:
                return socket.create_connection(('127.0.0.1', COMMAND_PORT), timeout=5)
            except OSError:
                return None
        return wait_for(connect, timeout, '%s: nothing listens on port %d' % (name, COMMAND_PORT), 0.5)

    def start_log(self, client, name):
        """Starts a log over the command connection; its path once it holds something. A log of
        that name kept from an earlier run (--keep) makes the console take a free name."""
        pattern = os.path.join(self.folder, name + '*.V4LOG')
        before = set(glob.glob(pattern))
        client.sendall(frame(OP_START_LOG, os.path.join(self.folder, name + '.V4LOG').encode() + b'\0'))
        fresh = lambda: [p for p in glob.glob(pattern) if p not in before and os.path.getsize(p) > 0]
        return wait_for(fresh, 20, '%s: no log in %s after the start command' % (name, self.folder))[0]

    def log_session(self, proc, name, grow=20000):
        """Starts a log over port 4001, lets it grow by `grow` bytes, stops it; the log's path
        once it has closed."""
        with self.command_client(proc, name) as client:
            log = self.start_log(client, name)
            grown = os.path.getsize(log) + grow
            wait_for(lambda: os.path.getsize(log) >= grown, 30, '%s: the log does not grow' % name)
            client.sendall(frame(OP_STOP_LOG))
            wait_for(lambda: log_closed(log), 20, '%s: the log %s is still open after the stop command' % (name, log))
        print('%s: log %s, %d bytes' % (name, log, os.path.getsize(log)))
        return log

    def replay(self, proc, name, log):
        """Moves the replay window off the main window and unpauses it over port 4001."""
        self.uncover(os.path.basename(log))
        with self.command_client(proc, name) as client:
            client.sendall(frame(OP_REPLAY_PAUSE, b'\0'))   # play

    # the screen

    def grab(self, name):
        self.grabs += 1
        return Grab(os.path.join(self.folder, '%s-%d.ppm' % (name, self.grabs)))

    def wait_for_grab(self, proc, name, test, timeout, what, step=1.0):
        """Grabs until test(grab) gives a true value, which it returns."""
        last = [None]

        def look():
            if proc.poll() is not None:
                raise Failure('%s: the console ended (exit %d) before %s' % (name, proc.returncode, what))
            g = self.grab(name)
            last[0] = g
            return test(g)
        try:
            return wait_for(look, timeout, '', step)
        except Failure:
            raise Failure('%s: no %s within %d s (last grab %s)' %
                          (name, what, timeout, last[0].path if last[0] else 'none'))

    def display(self):
        if self._display is None:
            from Xlib import display, error   # python3-xlib
            # A server started without -noreset starts afresh as its last client goes, and drops
            # a connection made meanwhile: try again for a while.
            deadline = time.monotonic() + 10
            while self._display is None:
                try:
                    self._display = display.Display()
                except (error.DisplayError, error.ConnectionClosedError, ConnectionError):
                    if time.monotonic() > deadline:
                        raise
                    time.sleep(0.1)
        return self._display

    def main_window(self, proc, titled=True, besides=None):
        """The console's largest mapped top-level window (by its _NET_WM_PID) with a title, or
        None; titled=False counts the untitled splash too, and a window titled `besides` (the
        replay window) is never the one."""
        from Xlib import X
        d = self.display()
        pid_atom = d.intern_atom('_NET_WM_PID')
        best = None
        for w in d.screen().root.query_tree().children:
            try:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                pid = w.get_full_property(pid_atom, X.AnyPropertyType)
                if pid is None or pid.value[0] != proc.pid:
                    continue
                if titled and not w.get_wm_name():
                    continue
                if besides is not None and w.get_wm_name() == besides:
                    continue
                g = w.get_geometry()
            except Exception:   # the window went while we looked
                continue
            if best is None or g.width * g.height > best[1].width * best[1].height:
                best = (w, g)
        return best

    def screen_size(self):
        s = self.display().screen()
        return s.width_in_pixels, s.height_in_pixels

    def resize(self, proc, name, width, height, besides=None):
        """Sets the main window's size as a user would drag it (no window manager here)."""
        w, _ = wait_for(lambda: self.main_window(proc, besides=besides), 30, '%s: no main window' % name)
        w.configure(x=0, y=0, width=width, height=height)
        self.display().sync()
        wait_for(lambda: (lambda m: m and (m[1].width, m[1].height) == (width, height))(
                 self.main_window(proc, besides=besides)),
                 10, '%s: the main window did not take %d x %d' % (name, width, height))

    def uncover(self, title, timeout=60):
        """Moves a window (by its title) to the screen's right edge, off the main window."""
        d = self.display()

        def move():
            for w in d.screen().root.query_tree().children:
                try:
                    if w.get_wm_name() == title:
                        w.configure(x=d.screen().width_in_pixels - w.get_geometry().width, y=0)
                        d.sync()
                        return True
                except Exception:   # the window went while we looked
                    continue
            return False
        wait_for(move, timeout, 'no window titled %s' % title, 0.5)

    # measurement

    def cpu(self, proc, name, seconds):
        """The whole process's processor time (all threads, user and system, from /proc) over a
        window, as per cent of one core; printed, not judged."""
        with self.cpu_over(proc, name) as figure:
            time.sleep(seconds)   # the measurement window itself
        return figure.share

    @contextlib.contextmanager
    def cpu_over(self, proc, name):
        """As cpu(), over the block it wraps (a wait the case makes anyway); the figure's share
        is set as the block ends."""
        def ticks():
            with open('/proc/%d/stat' % proc.pid) as f:
                fields = f.read().rsplit(')', 1)[1].split()
            return int(fields[11]) + int(fields[12])   # utime, stime
        hz = os.sysconf('SC_CLK_TCK')
        figure = argparse.Namespace(share=None)
        t0, c0 = time.monotonic(), ticks()
        yield figure
        t1, c1 = time.monotonic(), ticks()
        figure.share = (c1 - c0) / hz / (t1 - t0) * 100
        print('%s: cpu %.1f %% of one core over %.0f s (whole process, user and system)'
              % (name, figure.share, t1 - t0))

    @contextlib.contextmanager
    def cpu_of_helpers(self, name):
        """The processor time of the programs the block runs to their end (subprocess.run), from
        the kernel's count of waited-for children, as per cent of one core over the block."""
        def used():
            r = resource.getrusage(resource.RUSAGE_CHILDREN)
            return r.ru_utime + r.ru_stime
        t0, c0 = time.monotonic(), used()
        yield
        t1, c1 = time.monotonic(), used()
        print('%s: cpu %.1f %% of one core over its %.1f s run (whole process, user and system)'
              % (name, (c1 - c0) / (t1 - t0) * 100, t1 - t0))

    def startup(self, proc, name, drawn=None, what='first picture', timeout=60):
        """Seconds from the program's start to its first window mapped (the splash, where there is
        one), to its main window mapped and, given drawn(grab), to the first grab that drawn takes
        (else None); printed. Grabs follow each other without pause: a grab's own time (some
        tenths of a second) is the last figure's grain."""
        def mapped(titled):
            if proc.poll() is not None:
                raise Failure('%s: the program ended (exit %d) before its first window' % (name, proc.returncode))
            return self.main_window(proc, titled) is not None
        wait_for(lambda: mapped(False), timeout, '%s: no window within %d s' % (name, timeout), 0.02)
        first = time.monotonic() - proc.started
        wait_for(lambda: mapped(True), timeout, '%s: no main window within %d s' % (name, timeout), 0.02)
        window = time.monotonic() - proc.started
        picture = None
        if drawn is not None:
            taken = []

            def timed(g):   # as the grab ends, before the picture is judged
                taken[:] = [time.monotonic()]
                return drawn(g)
            self.wait_for_grab(proc, name, timed, timeout, what, step=0.0)
            picture = taken[0] - proc.started
        print('%s: start-up: first window mapped after %.2f s, main window after %.2f s%s' % (
            name, first, window, '' if picture is None else ', %s after %.2f s' % (what, picture)))
        return first, window, picture


# --- Sonar ------------------------------------------------------------------------------------

SONAR_BACKGROUND = (0, 0, 64)
SONAR_COM_PORT = 7
# The simulated scene's wall (src/sim/seabed_scene.h): its normal bearing in the picture (steps
# of 6400 a turn, clockwise from the top; the picture shows the head's bearing 1600 half a turn
# round, as the head's zero points back) and its range in metres.
WALL_BEARING, WALL_RANGE = 1600 + 3200, 40.0
SONAR_RANGE = 50.0   # the shipped defaults' range for the simulated card's head
CPU_WINDOW = (1200, 900)


def sonar_echoes(g):
    share = g.echo_share(SONAR_BACKGROUND)
    return share if share is not None and share >= 0.01 else None


def sonar_circle(g):
    """Centre and radius (pixels) of the sonar picture: the bounding box of its background colour,
    which fills the circle round the echoes."""
    box = g.bounding_box(SONAR_BACKGROUND)
    if box is None:
        return None
    x0, y0, x1, y1 = box
    return (x0 + x1) / 2.0, (y0 + y1) / 2.0, min(x1 - x0, y1 - y0) / 2.0


def sonar_grey(g, circle, bearing_steps, metres):
    """The grey level of the picture at a bearing and range: 0 on the background, None on the
    overlays (range rings, axes, the sweep line, markers)."""
    cx, cy, radius = circle
    a = bearing_steps * 2 * math.pi / 6400
    r = metres / SONAR_RANGE * radius
    x, y = int(round(cx + r * math.sin(a))), int(round(cy - r * math.cos(a)))
    if not (0 <= x < g.w and 0 <= y < g.h):
        return None
    rgb = g.pixel(x, y)
    if rgb == SONAR_BACKGROUND:
        return 0
    return rgb[0] if rgb[0] == rgb[1] == rgb[2] else None


def sonar_wall(g):
    """The wall as a bright arc at its bearing and range: on most bearings across its face the
    picture is bright within a metre and a half of the wall's range, the water before it (60 to
    85 % of that range) well darker and the picture just behind it dark; on the opposite
    bearings the same ranges are mostly not bright. The figures, or None."""
    circle = sonar_circle(g)
    if circle is None:
        return None

    def greys(b, frm, to, step):
        n = int(round((to - frm) / step))
        values = (sonar_grey(g, circle, b, frm + k * step) for k in range(n + 1))
        return [v for v in values if v is not None] or [0]
    bearings = [WALL_BEARING + k * 40 for k in range(-10, 11)]   # about 22 degrees either side
    lit = bright_opposite = 0
    walls, waters = [], []
    for b in bearings:
        at = WALL_RANGE / math.cos((b - WALL_BEARING) * 2 * math.pi / 6400)
        wall = max(greys(b, at - 1.5, at + 1.5, 0.1))
        water = greys(b, at * 0.6, at * 0.85, 0.5)
        water = sum(water) / len(water)
        behind = greys(b, at + 2.5, at + 4.5, 0.25)
        behind = sum(behind) / len(behind)
        walls.append(wall)
        waters.append(water)
        if wall >= 200 and water <= wall - 80 and behind <= 60:
            lit += 1
        if max(greys(b + 3200, at - 1.5, at + 1.5, 0.1)) >= 200:
            bright_opposite += 1
    if lit < len(bearings) * 2 // 3 or bright_opposite > len(bearings) // 3:
        return None
    return lit, len(bearings), sum(walls) / len(walls), sum(waters) / len(waters)


def first_window(run, proc, name):
    """On a fresh hive the main window covers at least half of the screen."""
    sw, sh = run.screen_size()
    seen = []

    def big():
        m = run.main_window(proc)
        if m:
            seen[:] = [m[1]]
        return m and m[1].width * m[1].height * 2 >= sw * sh
    try:
        # The window may map before it takes its placement: a short wait lets it settle.
        wait_for(big, 30, '')
    except Failure:
        raise Failure('%s: the first window is %s, under half of the %d x %d screen'
                      % (name, '%d x %d' % (seen[0].width, seen[0].height) if seen else 'not shown', sw, sh))
    g = seen[0]
    print('%s: first window %d x %d at %d,%d on a %d x %d screen' % (name, g.width, g.height, g.x, g.y, sw, sh))


def sonar_live(run, name, head=None, first=False):
    """The Sonar application live: picture, window checks, cpu, a log over port 4001."""
    proc = run.start(['Sonar'])
    try:
        # Echoes from a head behind a terminal mean the console opened its line; the head's
        # report of it waits in its pipe.
        run.startup(proc, name, sonar_echoes, 'first ping drawn')
        if head is not None:
            heard(head, name)
        if first:
            first_window(run, proc, name)
        run.resize(proc, name, *CPU_WINDOW)
        share = run.wait_for_grab(proc, name, sonar_echoes, 60, 'sonar picture with echoes')
        print('%s: %.1f %% echo greys in the sonar picture' % (name, share * 100))
        run.cpu(proc, name + ' %dx%d' % CPU_WINDOW, run.opts.cpu_seconds)
        wall = run.wait_for_grab(proc, name, sonar_wall, 60, 'wall as a bright arc at %d m' % WALL_RANGE)
        print('%s: the wall shows on %d of %d bearings, mean level %.0f, water before it %.0f'
              % ((name,) + wall))
        log = run.log_session(proc, name)
    finally:
        run.stop(proc, name)
    return log


def sonar_replay(run, name, log):
    proc = run.start([log])
    try:
        run.replay(proc, name, log)
        share = run.wait_for_grab(proc, name, sonar_echoes, 60, 'sonar picture with echoes')
        print('%s: %.1f %% echo greys in the sonar picture' % (name, share * 100))
    finally:
        run.stop(proc, name)


def live_and_replay(run, app, name, shown, before=None, grow=20000):
    """`app` live: `before(proc, name)` if given, then `shown(proc, name)`, then a log started and
    stopped over port 4001; then that log replayed (as name-replay) and `shown` again. The log's
    path."""
    proc = run.start([app])
    try:
        if before is not None:
            before(proc, name)
        shown(proc, name)
        run.cpu(proc, name, run.opts.cpu_seconds)
        log = run.log_session(proc, name, grow=grow)
    finally:
        run.stop(proc, name)
    replay = name + '-replay'
    proc = run.start([log])
    try:
        run.replay(proc, replay, log)
        shown(proc, replay)
    finally:
        run.stop(proc, replay)
    return log


def heard(head, name, timeout=30):
    """Waits for the head behind the pseudo-terminal to report the console on its line."""
    ready, _, _ = select.select([head.stdout], [], [], timeout)
    line = head.stdout.readline().decode(errors='replace') if ready else ''
    if not line.startswith('console on the line'):
        raise Failure('%s: the console did not open the head\'s pseudo-terminal within %d s' % (name, timeout))


def to_serial_head(hive, device):
    """The console without its card, its head on SONAR_COM_PORT, which device serves."""
    with open(hive, 'r', encoding='latin-1') as f:
        text = f.read()
    text = set_values(text, 'Comms', {'CardDriver': '"None"',
                                      'COM%d' % SONAR_COM_PORT: '"%s"' % device.replace('\\', '\\\\')})
    text = set_values(text, 'Comms\\SonarHead', {'ComDevice': 'hex:01', 'Enabled': 'hex:01',
                                                 'Port': 'dword:%08x' % SONAR_COM_PORT})
    with open(hive, 'w', encoding='latin-1', newline='\r\n') as f:
        f.write(text)


def case_sonar(run):
    """The Sonar application on both device paths, each shown, measured, logged and replayed.

      1. Fresh settings, `run.sh Sonar` (the shipped defaults: the simulated card). The first
         window fits the screen; at 1200 x 900 the picture shows echoes and the scene's wall;
         the process's cpu is reported; a log is started and stopped over port 4001.
      2. That log replayed (the replay window moved aside, unpaused over port 4001).
      3. The settings changed to a console without its card whose head answers on a
         pseudo-terminal (velkor_pty_head) mapped to a COM number; as in 1, the first window
         aside.
      4. That log replayed."""
    if not run.opts.pty_head:
        raise Refused('the sonar case needs --pty-head')
    log = sonar_live(run, 'card', first=True)
    sonar_replay(run, 'card-replay', log)

    device = os.path.join(run.root, 'head-tty')
    head = subprocess.Popen([run.opts.pty_head, device], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        ready = head.stdout.readline().decode(errors='replace')
        if not ready.startswith('ready'):
            raise Failure('the pseudo-terminal head did not start: %s' % head.stderr.read().decode(errors='replace'))
        to_serial_head(run.hive, device)
        log = sonar_live(run, 'serial', head)
    finally:
        head.terminate()
        head.wait(timeout=10)
    sonar_replay(run, 'serial-replay', log)
    print('sonar: both device paths shown, logged and replayed')


# --- Setup ------------------------------------------------------------------------------------

SETUP_OK_GREEN = (0, 255, 0)   # the Status cell of a node that answers


def green_rows(g):
    """(x1, y centre) of each run of rows whose Status cell is green, top to bottom: the
    Action cell lies just right of it."""
    c = bytes(SETUP_OK_GREEN)
    rows, y = [], 0
    while y < g.h:
        row = g.rgb[y * g.w * 3:(y + 1) * g.w * 3]
        at = row.find(c)
        while at >= 0 and at % 3:
            at = row.find(c, at + 1)
        if at < 0:
            y += 1
            continue
        y0 = y
        last = row.rfind(c)
        while last >= 0 and last % 3:
            last = row.rfind(c, 0, last + 2)
        while y < g.h and g.pixel(last // 3, y) == SETUP_OK_GREEN:
            y += 1
        if y - y0 >= 8:   # a cell, not a stray pixel of the status bar
            rows.append((last // 3, (y0 + y) // 2))
    return rows


def mapped_titled(run, wanted):
    """(title, window) of each mapped top-level window whose title `wanted` takes."""
    from Xlib import X
    for w in run.display().screen().root.query_tree().children:
        try:
            name = w.get_wm_name()
            if name and wanted(name) and w.get_attributes().map_state == X.IsViewable:
                yield name, w
        except Exception:   # the window went while we looked
            continue


def window_titled(run, title):
    return next((w for _, w in mapped_titled(run, lambda name: name == title)), None)


def setup_dialogs(run):
    """The mapped top-level windows whose titles end in "Setup" (the configuration dialogs)."""
    return list(mapped_titled(run, lambda name: name.endswith(' Setup')))


def xtest_click(run, x, y):
    from Xlib import X
    from Xlib.ext import xtest
    d = run.display()
    xtest.fake_input(d, X.MotionNotify, x=x, y=y)
    d.sync()
    time.sleep(0.2)
    xtest.fake_input(d, X.ButtonPress, 1)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()


def xtest_over(run, w):
    """The pointer to the middle of a window, so that keys go to it (no window manager)."""
    from Xlib import X
    from Xlib.ext import xtest
    g = w.get_geometry()
    xtest.fake_input(run.display(), X.MotionNotify, x=g.x + g.width // 2, y=g.y + g.height // 2)
    run.display().sync()
    time.sleep(0.2)


def xtest_keys(run, *names):
    from Xlib import X, XK
    from Xlib.ext import xtest
    d = run.display()
    for name in names:
        code = d.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(d, X.KeyPress, code)
        xtest.fake_input(d, X.KeyRelease, code)
        d.sync()
        time.sleep(0.2)


def window_grab(run, w, name):
    """A grab of one window by its id; not blank when its commonest colour covers under 95 %."""
    run.grabs += 1
    path = os.path.join(run.folder, '%s-%d.ppm' % (name, run.grabs))
    subprocess.run(['import', '-window', str(w.id), '-depth', '8', 'ppm:' + path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    g = Grab(path, take=False)
    counts = {}
    for i in range(0, len(g.rgb), 3 * 7):   # every seventh pixel is plenty
        counts[g.rgb[i:i + 3]] = counts.get(g.rgb[i:i + 3], 0) + 1
    share = max(counts.values()) / float(sum(counts.values()))
    print('%s: grab %s, %d x %d, commonest colour %.0f %%' % (name, path, g.w, g.h, share * 100))
    return share < 0.95


def hive_valid(path):
    with open(path, 'r', encoding='latin-1') as f:
        text = f.read()
    return text.startswith('REGEDIT4') and ROOT_KEY in text


def case_setup(run):
    """The Setup application opens the simulated sonar's configuration dialog.

      Fresh settings, `run.sh -S Setup` (service mode, so no confirmation; the shipped defaults:
      the simulated card and its sonar). "Setup" chosen in the sonar row's Action cell (pointer
      and keys through XTEST, no window manager) maps a window titled "Sonar Setup" whose grab
      is not blank; Escape cancels it; SIGTERM then gives exit 0 and a valid settings file."""
    name = 'setup'
    proc = run.start(['-S', 'Setup'])
    try:
        first_window(run, proc, name)
        rows = run.wait_for_grab(proc, name, lambda g: (lambda r: r if len(r) >= 2 else None)(green_rows(g)), 60,
                                 'two answering nodes (the card and its sonar)')
        print('%s: %d answering nodes' % (name, len(rows)))
        run.cpu(proc, name, run.opts.cpu_seconds)
        dialog = None
        for x1, y in reversed(rows):   # the sonar is below the card; try every row if not
            xtest_click(run, x1 + 30, y)
            time.sleep(0.5)
            xtest_keys(run, 'Home', 'Return')
            opened = wait_for(lambda: setup_dialogs(run), 30, '%s: no configuration dialog after "Setup"' % name, 0.5)
            title, w = opened[0]
            print('%s: "%s" opened' % (name, title))
            if title == 'Sonar Setup':
                dialog = w
                break
            xtest_over(run, w)
            xtest_keys(run, 'Escape')
            wait_for(lambda: not window_titled(run, title), 30, '%s: "%s" did not close on Escape' % (name, title), 0.5)
        if dialog is None:
            raise Failure('%s: no row opened "Sonar Setup"' % name)
        wait_for(lambda: window_grab(run, dialog, name), 20, '%s: the "Sonar Setup" window stays blank' % name, 1.0)
        xtest_over(run, dialog)
        xtest_keys(run, 'Escape')
        wait_for(lambda: not window_titled(run, 'Sonar Setup'), 30, '%s: "Sonar Setup" did not close on Escape' % name,
                 0.5)
        print('%s: "Sonar Setup" cancelled' % name)
    finally:
        run.stop(proc, name)
    if not hive_valid(run.hive):
        raise Failure('%s: the settings file %s is not a valid hive after the run' % (name, run.hive))
    print('setup: the sonar\'s configuration dialog opened from the Setup application and closed')


# --- Print ------------------------------------------------------------------------------------

QUICK_PRINT_NAME = re.compile(r'^\d{1,2}-\d\d-\d\d\.BMP$')


def xtest_chord(run, *names):
    """Keys held down in order, then let go in reverse (a modifier with its key)."""
    from Xlib import X, XK
    from Xlib.ext import xtest
    d = run.display()
    codes = [d.keysym_to_keycode(XK.string_to_keysym(n)) for n in names]
    for code in codes:
        xtest.fake_input(d, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, code)
    d.sync()
    time.sleep(0.3)


def quick_prints(run):
    """The time-named prints anywhere in the data folder."""
    found = []
    for folder, _, files in os.walk(run.env['XDG_DATA_HOME']):
        found += [os.path.join(folder, f) for f in files if QUICK_PRINT_NAME.match(f)]
    return found


def root_values(hive):
    """The values of the settings root as the hive's text writes them."""
    with open(hive, 'r', encoding='latin-1') as f:
        lines = f.read().splitlines()
    values, inside = {}, False
    for line in lines:
        if line.startswith('['):
            inside = line.strip() == '[%s]' % ROOT_KEY
        elif inside and '=' in line:
            k, v = line.split('=', 1)
            values[k.strip().strip('"')] = v.strip()
    return values


def case_print(run):
    """Quick Print to a file from the keyboard, then System Information from the Help menu.

      Fresh settings, `run.sh Sonar` (the shipped defaults: the simulated card). A click on the
      status bar makes the main window active (XTEST, no window manager); then Alt+F, P, Q turns
      "&Quick Print On"; Ctrl+F then writes an "h-mm-ss.BMP" of the main window's size into the
      data folder, showing echo greys inside the sonar's background. Help > "System Info" (keys)
      maps "System Information", whose grab is not blank; Escape closes it. SIGTERM gives exit 0
      and the hive holds "QuickPrint"=hex:01 at the root."""
    name = 'print'
    proc = run.start(['Sonar'])
    try:
        w, g = wait_for(lambda: run.main_window(proc), 30, '%s: no main window' % name)
        share = run.wait_for_grab(proc, name, sonar_echoes, 60, 'sonar picture with echoes')
        print('%s: %.1f %% echo greys on the screen' % (name, share * 100))
        run.cpu(proc, name, run.opts.cpu_seconds)
        w, g = run.main_window(proc)
        # Without a window manager a click makes the window the active one, whose shortcuts
        # work: on the status bar, which does nothing with it.
        xtest_click(run, g.x + g.width // 2, g.y + g.height - 8)
        time.sleep(0.5)
        xtest_chord(run, 'Alt_L', 'f')
        xtest_keys(run, 'p', 'q')
        if quick_prints(run):
            raise Failure('%s: a print before any was asked for' % name)
        xtest_chord(run, 'Control_L', 'f')
        prints = wait_for(lambda: quick_prints(run), 20, '%s: no h-mm-ss.BMP in the data folder after Ctrl+F' % name,
                          0.5)
        bmp = prints[0]
        # Whole when it reads back.
        ppm = os.path.join(run.folder, 'print.ppm')

        def converted():
            r = subprocess.run(['convert', bmp, '-depth', '8', 'ppm:' + ppm], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
            return r.returncode == 0
        wait_for(converted, 10, '%s: %s does not read as a bitmap' % (name, bmp), 0.5)
        shot = Grab(ppm, take=False)
        if (shot.w, shot.h) != (g.width, g.height):
            raise Failure('%s: %s is %d x %d, the main window %d x %d' % (name, bmp, shot.w, shot.h, g.width, g.height))
        echoes = shot.echo_share(SONAR_BACKGROUND)
        if not echoes:
            raise Failure('%s: %s shows no echo greys inside the sonar background' % (name, bmp))
        print('%s: %s, %d x %d, %.1f %% echo greys' % (name, os.path.basename(bmp), shot.w, shot.h, echoes * 100))

        # Help: "&About Velkor", "Velkor Guide", "System Info"; the keys open it on the first.
        xtest_over(run, w)
        xtest_chord(run, 'Alt_L', 'h')
        xtest_keys(run, 'Down', 'Down', 'Return')
        dialog = wait_for(lambda: window_titled(run, 'System Information'), 30,
                          '%s: no "System Information" window after Help > System Info' % name, 0.5)
        wait_for(lambda: window_grab(run, dialog, name), 20, '%s: the "System Information" window stays blank' % name,
                 1.0)
        xtest_over(run, dialog)
        xtest_keys(run, 'Escape')
        wait_for(lambda: not window_titled(run, 'System Information'), 30,
                 '%s: "System Information" did not close on Escape' % name, 0.5)
    finally:
        run.stop(proc, name)
    quick = root_values(run.hive).get('QuickPrint')
    if quick != 'hex:01':
        raise Failure('%s: the hive holds "QuickPrint"=%s at the root, not hex:01' % (name, quick))
    print('print: a quick print of the window written from the keys, System Information shown, Quick Print kept')


# --- Bathy ------------------------------------------------------------------------------------

OP_ALTITUDE = 78
# The simulated card's bathy head dives from 1 m to 60 m in a minute and back over a 75 m
# seabed (src/sim/sim_bathy.h), so its altimeter reads 15 m to 74 m and changes by at most a
# metre a second.
BATHY_SEABED, BATHY_TOP, BATHY_BOTTOM, BATHY_RATE = 75.0, 1.0, 60.0, 59.0 / 60.0
BATHY_WINDOW = (1200, 900)


def read_commands(sock, seconds, until=None):
    """The command packets a client gets over some seconds, or until `until(packets)` holds:
    (arrival time, op, payload)."""
    out, buf = [], b''
    end = time.monotonic() + seconds
    sock.settimeout(0.2)
    while time.monotonic() < end and not (until and until(out)):
        try:
            chunk = sock.recv(65536)
        except socket.timeout:
            continue
        if not chunk:
            break
        buf += chunk
        while True:
            at = buf.find(b'#')
            if at < 0 or len(buf) < at + 5:
                break
            try:
                n = int(buf[at + 1:at + 5], 16)
            except ValueError:
                buf = buf[at + 1:]
                continue
            if len(buf) < at + 5 + n:
                break
            packet = buf[at + 5:at + 5 + n]
            buf = buf[at + 5 + n:]
            if len(packet) >= 3:
                out.append((time.monotonic(), packet[2], packet[3:]))
    return out


def bathy_altitudes(run, proc, name, seconds=12):
    """The altitude broadcasts (op 78) over a while: each a metre value the dive allows, moving no
    faster than the head dives, and moving."""
    with run.command_client(proc, name) as client:
        packets = read_commands(client, seconds)
    values = [(t, struct.unpack('<d', p[:8])[0]) for t, op, p in packets if op == OP_ALTITUDE and len(p) >= 8]
    if len(values) < 5:
        raise Failure('%s: %d altitude broadcasts (op %d) in %d s' % (name, len(values), OP_ALTITUDE, seconds))
    lo, hi = BATHY_SEABED - BATHY_BOTTOM - 0.5, BATHY_SEABED - BATHY_TOP + 0.5
    for t, v in values:
        if not lo <= v <= hi:
            raise Failure('%s: altitude %.3f m outside the dive\'s %.0f..%.0f m' % (name, v, lo, hi))
    for (t0, v0), (t1, v1) in zip(values, values[1:]):
        if abs(v1 - v0) > BATHY_RATE * (t1 - t0) + 1.0:
            raise Failure('%s: altitude jumps from %.3f to %.3f m in %.1f s' % (name, v0, v1, t1 - t0))
    moved = max(v for _, v in values) - min(v for _, v in values)
    if moved < 2:
        raise Failure('%s: the altitude stays within %.2f m over %d s' % (name, moved, seconds))
    print('%s: %d altitude broadcasts, %.2f m to %.2f m' % (name, len(values), values[0][1], values[-1][1]))


YELLOW = re.compile(rb'(?=[\xc8-\xff][\xc8-\xff][\x00-\x50])')


def yellow_columns(g):
    """The rows of the yellow pixels (red and green 200 or more, blue 80 or less) of each column."""
    cols = {}
    for m in YELLOW.finditer(g.rgb):
        i = m.start()
        if i % 3 == 0:
            y, x = divmod(i // 3, g.w)
            cols.setdefault(x, []).append(y)
    return cols


def chart_bands(g, min_white=300, min_rows=100, gap=3):
    """The row ranges of the charts, top to bottom: runs of at least min_rows rows that hold
    min_white or more white pixels each (a chart's background; the pane's panels and the
    window's own background hold none), through gaps of a few rows (the grid's lines)."""
    bands, start, last = [], None, None
    for y in range(g.h + 1):
        white = y < g.h and g.rgb[y * g.w * 3:(y + 1) * g.w * 3].count(b'\xff\xff\xff') >= min_white
        if white:
            if start is None:
                start = y
            last = y
        elif start is not None and (y == g.h or y - last > gap):
            if last - start + 1 >= min_rows:
                bands.append((start, last))
            start = None
    return bands


def white_span(g, y):
    """The first and last column of the longest run of white pixels in row y."""
    best, run_start = (0, -1), None
    for x in range(g.w + 1):
        if x < g.w and g.pixel(x, y) == (255, 255, 255):
            if run_start is None:
                run_start = x
        elif run_start is not None:
            if x - run_start > best[1] - best[0] + 1:
                best = (run_start, x - 1)
            run_start = None
    return best


def depth_line(g):
    """The depth line in the time chart (the upper chart of the pane): yellow pixels inside the
    first chart band (its rows, and the columns of its white top margin), at least 15 of them
    over at least 10 rows, as the dive's depth changes. Their count, top and bottom rows, the
    chart's box, or None."""
    bands = chart_bands(g)
    if not bands:
        return None
    top, bottom = bands[0]
    left, right = white_span(g, top + 1)
    rows = [y for x, ys in yellow_columns(g).items() if left <= x <= right for y in ys if top <= y <= bottom]
    if len(rows) < 15 or max(rows) - min(rows) < 10:
        return None
    return len(rows), min(rows), max(rows), (left, top, right, bottom)


def bathy_line(run, proc, name):
    found = run.wait_for_grab(proc, name, depth_line, 90, 'yellow depth line in the time chart')
    print('%s: depth line of %d pixels over rows %d..%d of the time chart at %s'
          % (name, found[0], found[1], found[2], found[3]))


def case_bathy(run):
    """The Bathy application on the simulated card's bathy head, logged and replayed.

      1. Fresh settings, `run.sh Bathy` (the shipped defaults: the simulated card with a bathy
         head on node 40). A client on port 4001 gets altitude broadcasts (op 78) that follow
         the head's dive; the time chart shows the depth line (yellow); a log is started and
         stopped over port 4001 (ops 33 and 35).
      2. That log replayed: the depth line again."""
    def before(proc, name):
        run.resize(proc, name, *BATHY_WINDOW)
        bathy_altitudes(run, proc, name)

    live_and_replay(run, 'Bathy', 'bathy', lambda proc, name: bathy_line(run, proc, name), before, grow=2000)
    print('bathy: altitude followed the dive, the depth line shown live and on replay')


# --- Doppler ----------------------------------------------------------------------------------

# The strip chart's colours of beams 0 and 1: one pixel per record each while the log runs.
DOPPLER_BEAMS = (('beam 0', (255, 0, 0)), ('beam 1', (0, 128, 0)))
DOPPLER_MORE = 20          # pixels of each beam's colour beyond a console without the log
DOPPLER_WINDOW = (1200, 900)
DOPPLER_SETTLE = 5         # seconds a console without the log runs before its grab


def doppler_counts(g):
    box = (0, 0, g.w - 1, g.h - 1)
    return [g.count(colour, box) for _, colour in DOPPLER_BEAMS]


def set_doppler_node(hive, node):
    with open(hive, 'r', encoding='latin-1') as f:
        text = f.read()
    text = set_values(text, 'Comms', {'SimDopplerNode': 'dword:%08x' % node})
    with open(hive, 'w', encoding='latin-1', newline='\r\n') as f:
        f.write(text)


def install_settings(run, app, name):
    """A first start of `run.sh <app>` that only installs the shipped settings."""
    proc = run.start([app])
    try:
        wait_for(lambda: run.main_window(proc), 30, '%s-install: no main window' % name)
    finally:
        run.stop(proc, name + '-install')
    wait_for(lambda: os.path.exists(run.hive), 10, '%s: no settings hive after the first start' % name)


def doppler_baseline(run):
    """The beam colours on the screen of `run.sh Doppler` with the log taken off the card."""
    # The first start installs the shipped settings; the log then leaves the card.
    install_settings(run, 'Doppler', 'doppler')
    set_doppler_node(run.hive, 0)
    proc = run.start(['Doppler'])
    try:
        run.resize(proc, 'doppler-none', *DOPPLER_WINDOW)
        time.sleep(DOPPLER_SETTLE)
        counts = doppler_counts(run.grab('doppler-none'))
    finally:
        run.stop(proc, 'doppler-none')
    set_doppler_node(run.hive, 70)
    print('doppler-none: %s' % ', '.join('%s %d pixels' % (b, n) for (b, _), n in zip(DOPPLER_BEAMS, counts)))
    return counts


def doppler_shown(run, proc, name, baseline):
    def traces(g):
        counts = doppler_counts(g)
        return counts if all(n >= b + DOPPLER_MORE for n, b in zip(counts, baseline)) else None
    counts = run.wait_for_grab(proc, name, traces, 60, 'beam traces in the strip chart')
    print('%s: %s' % (name, ', '.join('%s %d pixels' % (b, n) for (b, _), n in zip(DOPPLER_BEAMS, counts))))


def case_doppler(run):
    """The Doppler application on the simulated card's Doppler log, shown, logged and replayed.

      1. Fresh settings installed by a first start; `run.sh Doppler` with "SimDopplerNode" 0
         (no log on the card) gives the screen's count of the strip chart's beam colours, red
         (255, 0, 0) and green (0, 128, 0).
      2. `run.sh Doppler` on the shipped defaults (the log on node 70): at least 20 more pixels
         of each colour; a log is started and stopped over port 4001.
      3. That log replayed (the replay window moved aside, unpaused over port 4001): the same
         check. SIGTERM ends each run with exit 0."""
    baseline = doppler_baseline(run)

    def before(proc, name):
        run.resize(proc, name, *DOPPLER_WINDOW)

    live_and_replay(run, 'Doppler', 'doppler', lambda proc, name: doppler_shown(run, proc, name, baseline),
                    before, grow=8000)
    print('doppler: beam traces shown live and on replay')


# --- Sidescan and SB Profiler -------------------------------------------------------------------

# The waterfalls' palette ("Colours\\Sonar"): index 5 where no line is drawn yet. Lines enter at
# one edge (the top, or the right for the SB profiler's plots) and push the background away.
WATERFALL_BACKGROUND = (0, 0, 64)
WATERFALL_APPS = (('Sidescan', 'sidescan'), ('SB Profiler', 'sbprofiler'))
WATERFALL_TEXTURE = 12   # distinct echo greys that make a row or column of drawn lines


def grey_levels(g, pixels):
    return {r for r, gr, b in pixels if r == gr == b and 0 < r < 255}


def waterfall_box(g):
    """The box round the waterfall: its background, grown over the adjacent rows and columns of
    drawn lines (those with a textured range of echo greys), or None."""
    box = g.bounding_box(WATERFALL_BACKGROUND)
    if box is None:
        return None
    x0, y0, x1, y1 = box
    row = lambda y, a, b: grey_levels(g, (g.pixel(x, y) for x in range(a, b + 1)))
    col = lambda x, a, b: grey_levels(g, (g.pixel(x, y) for y in range(a, b + 1)))
    while y0 > 0 and len(row(y0 - 1, x0, x1)) >= WATERFALL_TEXTURE:
        y0 -= 1
    while y1 + 1 < g.h and len(row(y1 + 1, x0, x1)) >= WATERFALL_TEXTURE:
        y1 += 1
    while x0 > 0 and len(col(x0 - 1, y0, y1)) >= WATERFALL_TEXTURE:
        x0 -= 1
    while x1 + 1 < g.w and len(col(x1 + 1, y0, y1)) >= WATERFALL_TEXTURE:
        x1 += 1
    return x0, y0, x1, y1


def waterfall_echoes(g):
    """The share of echo greys (r = g = b > 0) in the waterfall, when at least 1 %, else None."""
    box = waterfall_box(g)
    if box is None or box[2] - box[0] < 50 or box[3] - box[1] < 50:
        return None
    x0, y0, x1, y1 = box
    greys = 0
    for y in range(y0, y1 + 1):
        row = g.rgb[(y * g.w + x0) * 3:(y * g.w + x1 + 1) * 3]
        for i in range(0, len(row), 3):
            if row[i] == row[i + 1] == row[i + 2] and row[i] > 0:
                greys += 1
    share = greys / float((x1 - x0 + 1) * (y1 - y0 + 1))
    return share if share >= 0.01 else None


def waterfall_shown(run, proc, name, app):
    share = run.wait_for_grab(proc, name, waterfall_echoes, 60, '%s waterfall with echoes' % app)
    print('%s: %.1f %% echo greys in the waterfall' % (name, share * 100))


def case_sidescan(run):
    """The Sidescan and SB Profiler applications on the simulated card, shown, logged and replayed.

      For each of `run.sh Sidescan` and `run.sh "SB Profiler"` on fresh settings (the shipped
      defaults: the simulated card with the sidescan and sub-bottom heads on their nodes):
      1. At 1200 x 900 the waterfall shows echo greys; a log is started and stopped over port
         4001.
      2. That log replayed (the replay window moved aside, unpaused over port 4001): echo greys
         again. SIGTERM ends each run with exit 0."""
    for app, name in WATERFALL_APPS:
        live_and_replay(run, app, name, lambda proc, name, app=app: waterfall_shown(run, proc, name, app),
                        lambda proc, name: run.resize(proc, name, *CPU_WINDOW))
    print('sidescan: both applications shown, logged and replayed')
# --- Profiler ---------------------------------------------------------------------------------

PROFILER_BACKGROUND = (0, 0, 64)
# Each head's dots and the fill of its symbol (a circle of 10 pixels across fills some 50 pixels):
# 45 pixels more than that mean the head's profile shows (one line of the shipped settings
# puts some 80 dots on the seabed).
PROFILER_HEADS = (('head 0', (255, 0, 0)), ('head 1', (0, 255, 0)))
PROFILER_MIN_PIXELS = 95


def profiler_dots(g):
    """The pixels of each head's colour inside the bounding box of the picture's background, when
    both heads show more than their symbols; else None."""
    box = g.bounding_box(PROFILER_BACKGROUND)
    if box is None:
        return None
    counts = [g.count(colour, box) for _, colour in PROFILER_HEADS]
    return counts if min(counts) >= PROFILER_MIN_PIXELS else None


def profiler_shown(run, proc, name):
    counts = run.wait_for_grab(proc, name, profiler_dots, 60, 'profiles of both heads in the picture')
    print('%s: %s' % (name, ', '.join('%s %d pixels' % (h, n) for (h, _), n in zip(PROFILER_HEADS, counts))))


def case_profiler(run):
    """The Profiler application on the simulated pair, shown, logged and replayed.

      1. Fresh settings, `run.sh Profiler` (the shipped defaults: the simulated card with the
         profiler pair on its nodes). Inside the picture's background (0, 0, 64) head 0's red
         (255, 0, 0) and head 1's green (0, 255, 0) show; a log is started and stopped over
         port 4001.
      2. That log replayed (the replay window moved aside, unpaused over port 4001): both
         colours again. SIGTERM ends each run with exit 0."""
    live_and_replay(run, 'Profiler', 'profiler', lambda proc, name: profiler_shown(run, proc, name))
    print('profiler: both heads shown, logged and replayed')


# --- Tavix ------------------------------------------------------------------------------------

TAVIX_POD_NODE = 50   # "SimTavixNode" of the shipped defaults
MT_TAVIX_DATA = 33
TAVIX_DATA_LENGTH = 51


def log_messages(path):
    """(tx, message type, length) of each record of a closed log, found through its index."""
    return [(tx, t, n) for tx, t, n, _ in log_records(path)]


def log_records(path):
    """(tx, message type, length, the record's bytes) of each record of a closed log."""
    with open(path, 'rb') as f:
        data = f.read()
    if len(data) < 80:
        raise Failure('%s: shorter than a log header' % path)
    count, = struct.unpack_from('<i', data, 44)
    index_start, index_end = struct.unpack_from('<ii', data, 56)
    if count < 0 or index_start < 80 or index_start + 4 * count > min(index_end, len(data)):
        raise Failure('%s: no index for its %d records' % (path, count))
    out = []
    for pos in struct.unpack_from('<%di' % count, data, index_start):
        if pos < 80 or pos + 15 > len(data):
            raise Failure('%s: a record at %d outside the file' % (path, pos))
        length, = struct.unpack_from('<H', data, pos)
        out.append((data[pos + 10], data[pos + 12], length, data[pos:pos + length]))
    return out


def tavix_polled(name, log):
    """The pod's data messages in the log: whole, and more than a few (the pod is polled)."""
    pod = [n for tx, t, n in log_messages(log) if tx == TAVIX_POD_NODE and t == MT_TAVIX_DATA]
    if len(pod) < 5:
        raise Failure('%s: %d data messages of the pod on node %d in %s' % (name, len(pod), TAVIX_POD_NODE, log))
    cut = [n for n in pod if n != TAVIX_DATA_LENGTH]
    if cut:
        raise Failure('%s: pod data messages of %s bytes in the log' % (name, sorted(set(cut))))
    print('%s: %d data messages of the pod in the log' % (name, len(pod)))


def case_tavix(run):
    """The Tavix application on the simulated card's sonar and pod, logged and replayed.

      1. Fresh settings, `run.sh Tavix` (the shipped defaults: the simulated card with the sonar
         on node 2, the pod on node 50 and the bathy head on node 40). At 1200 x 900 the sonar
         picture in the pane shows echo greys inside its background (0, 0, 64); a log is started
         and stopped over port 4001 (ops 33 and 35) and holds the pod's data messages, each
         whole (the pod is polled one message per request).
      2. That log replayed (the replay window moved aside, unpaused over port 4001): echo greys
         again. SIGTERM ends each run with exit 0."""
    def shown(proc, name):
        share = run.wait_for_grab(proc, name, sonar_echoes, 60, 'sonar picture with echoes')
        print('%s: %.1f %% echo greys in the sonar picture' % (name, share * 100))

    log = live_and_replay(run, 'Tavix', 'tavix', shown, lambda proc, name: run.resize(proc, name, *CPU_WINDOW))
    tavix_polled('tavix', log)
    print('tavix: the sonar shown live and on replay, the pod polled into the log')


# --- USBL positioning ----------------------------------------------------------------------------

USBL_HUB_NODE = 90
MT_QUOR_NAV_DATA, MT_QUOR_NAV_RUVEL_HS_DATA = 52, 77
USBL_RECORD_LENGTH = 199   # header and the 184-byte navigation record
USBL_FIX_TYPE_AT = 15 + 4
USBL_FIX = 30


def usbl_log_holds_fixes(name, log):
    """The hub's raw parts and whole navigation records with fixes, in the log."""
    records = log_records(log)
    raw = [n for tx, t, n, _ in records if tx == USBL_HUB_NODE and t == MT_QUOR_NAV_RUVEL_HS_DATA]
    nav = [(n, r) for tx, t, n, r in records if t == MT_QUOR_NAV_DATA]
    if not raw:
        raise Failure('%s: no raw data parts from node %d in %s' % (name, USBL_HUB_NODE, log))
    cut = sorted(set(n for n, _ in nav if n != USBL_RECORD_LENGTH))
    if cut:
        raise Failure('%s: navigation records of %s bytes in the log' % (name, cut))
    fixes = [r for n, r in nav if r[USBL_FIX_TYPE_AT] == USBL_FIX]
    if not fixes:
        raise Failure('%s: none of the %d navigation records in %s holds a fix' % (name, len(nav), log))
    print('%s: %d raw parts, %d navigation records, %d with a fix' % (name, len(raw), len(nav), len(fixes)))


def case_usbl(run):
    """A log of the positioning road replayed by a console that has never seen the hub.

      1. `velkor_usbl_log <log>` (--usbl-log) pings the simulated hub through two
         pseudo-terminals and writes a log with the hub's raw parts (node 90) and the positioning
         node's navigation records: whole 199-byte records, fixes among them.
      2. `run.sh <log>` on fresh settings opens the replay window titled after the log; unpaused
         over port 4001 it plays, and the console is still up 10 s later. SIGTERM: exit 0."""
    if not run.opts.usbl_log:
        raise Refused('the usbl case needs --usbl-log')
    target = os.path.join(run.folder, 'usbl.V4LOG')
    made = subprocess.run([run.opts.usbl_log, target], env=dict(run.env, QT_QPA_PLATFORM='offscreen'),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240)
    if made.returncode != 0:
        raise Failure('usbl: velkor_usbl_log ended with %d: %s' % (made.returncode, made.stderr.decode(errors='replace')[-2000:]))
    log = made.stdout.decode(errors='replace').strip().splitlines()[-1]
    if not os.path.isfile(log):
        raise Failure('usbl: no log at %s' % log)
    usbl_log_holds_fixes('usbl', log)

    proc = run.start([log])
    try:
        run.replay(proc, 'usbl-replay', log)
        up = max(10.0, run.opts.cpu_seconds)
        with run.cpu_over(proc, 'usbl-replay'):
            end = time.monotonic() + up
            while time.monotonic() < end:
                if proc.poll() is not None:
                    raise Failure('usbl-replay: the console ended (exit %d) while replaying' % proc.returncode)
                time.sleep(0.5)
        print('usbl-replay: the console is up %.0f s into the replay' % up)
    finally:
        run.stop(proc, 'usbl-replay')


# --- Positioning --------------------------------------------------------------------------------

POSITIONING_PANE_KEY = 'Apps\\Positioning\\Positioning'
POSITIONING_HEAD_KEY = 'Heads\\QuorNav 90'
POSITIONING_JOB = 'Quay'
POSITIONING_JOB_FILE = os.path.join(os.path.dirname(SCRIPTS), 'tests', 'positioning', 'data', 'fixed_datum_job.reg')
SHIPPED_DEFAULTS = os.path.join(os.path.dirname(SCRIPTS), 'apps', 'velkor', 'defaults')
# The hub's channels as channel setup stores them: its control on a serial channel, its raw
# blocks on the hub link with the hub's node; each port mapped to one of the hub's terminals.
HUB_CONTROL_COM, HUB_DATA_COM = 17, 18
# The node's stored parameters: their size, the transponder-mode byte and the ID set's bits.
PARAMS_SIZE, PARAMS_TRANSPONDER_MODE, PARAMS_ID_SET = 95, 43, 59
HUB_TRANSPONDERS = (3, 5)          # velkor_pty_head --hub answers these and the responder (0)
PPI_BACKGROUND_ENTRY, FIX_MARKER_ENTRY = 5, 128
FIX_MARKER_MORE = 30               # fix-marker pixels beyond those of the PPI without the hub
POSITIONING_WINDOW = (1200, 900)
USBL_PING_ID_AT = 15 + 70
POSITIONING_LOG_GROWTH = 4000     # bytes: a few dozen navigation records


def read_hive(path):
    with open(path, 'r', encoding='latin-1') as f:
        return f.read()


def write_hive(path, text):
    with open(path, 'w', encoding='latin-1', newline='\r\n') as f:
        f.write(text)


def shipped_settings():
    """The shipped default settings as one text (their fragments in name order)."""
    return '\n'.join(read_hive(p) for p in sorted(glob.glob(os.path.join(SHIPPED_DEFAULTS, '*.reg'))))


def ppi_colours(text):
    """(PPI background, fix marker): entries 5 and 128 of the "Colours\\Sonar" scheme the
    pane's key selects ("ColourScheme"; the first scheme without it)."""
    names = hive_names(text, 'Colours\\Sonar')
    chosen = hive_value(text, POSITIONING_PANE_KEY, 'ColourScheme')
    index = int(chosen[6:], 16) if chosen and chosen.startswith('dword:') else 0
    if not 0 <= index < len(names):
        raise Failure('positioning: no colour scheme %d among %s' % (index, names))
    data = hex_bytes(hive_value(text, 'Colours\\Sonar', names[index])) or b''
    entries = {data[k]: tuple(data[k + 1:k + 4]) for k in range(0, len(data) - 3, 4)}
    if PPI_BACKGROUND_ENTRY not in entries or FIX_MARKER_ENTRY not in entries:
        raise Failure('positioning: the scheme %s sets no entry %d or %d'
                      % (names[index], PPI_BACKGROUND_ENTRY, FIX_MARKER_ENTRY))
    return entries[PPI_BACKGROUND_ENTRY], entries[FIX_MARKER_ENTRY]


def ppi_box(g, background):
    """The PPI: the bounding box of the tallest band of rows holding its background colour (the
    status panel above it, in the same colour, is a band of its own), or None."""
    c = bytes(background)
    bands, start = [], None
    for y in range(g.h + 1):
        row = g.rgb[y * g.w * 3:(y + 1) * g.w * 3] if y < g.h else b''
        at = row.find(c)
        while at >= 0 and at % 3:
            at = row.find(c, at + 1)
        if at >= 0 and start is None:
            start = y
        elif at < 0 and start is not None:
            bands.append((start, y - 1))
            start = None
    if not bands:
        return None
    y0, y1 = max(bands, key=lambda b: b[1] - b[0])
    band = Grab.__new__(Grab)
    band.w, band.h, band.rgb = g.w, y1 - y0 + 1, g.rgb[y0 * g.w * 3:(y1 + 1) * g.w * 3]
    x0, _, x1, _ = band.bounding_box(background)
    return x0, y0, x1, y1


def positioning_markers(g, colours):
    """The fix-marker pixels inside the PPI, or None without a PPI on the screen."""
    background, marker = colours
    box = ppi_box(g, background)
    return None if box is None else g.count(marker, box)


def quoted_path(path):
    return '"%s"' % path.replace('\\', '\\\\')


def to_fixture_job(text, folder):
    """The settings text with the fixed-datum job made current, exactly as the job store writes
    it (the job store's tests hold it to this file)."""
    job = read_hive(POSITIONING_JOB_FILE).replace('\r\n', '\n')
    if not job.startswith('REGEDIT4\n'):
        raise Failure('positioning: %s is not a REGEDIT4 file' % POSITIONING_JOB_FILE)
    text = text.replace('\r\n', '\n').rstrip('\n') + '\n' + job[len('REGEDIT4'):]
    return set_values(text, 'NavV4', {'CurrentPath': quoted_path(folder), 'CurrentJob': quoted_path(POSITIONING_JOB)})


def to_hub_links(text, control, data):
    """The settings text with the hub's two channels on its terminals and the node pinging the
    hub's transponders in transponder mode."""
    params = hex_bytes(hive_value(text, POSITIONING_HEAD_KEY, 'Params'))
    if params is None or len(params) != PARAMS_SIZE:
        raise Failure('positioning: the first start stored no %d-byte "Params" under %s'
                      % (PARAMS_SIZE, POSITIONING_HEAD_KEY))
    params = bytearray(params)
    params[PARAMS_TRANSPONDER_MODE] = 1
    params[PARAMS_ID_SET:PARAMS_ID_SET + 32] = bytes(32)
    for k in HUB_TRANSPONDERS:
        params[PARAMS_ID_SET + k // 8] |= 1 << (k % 8)
    text = set_values(text, POSITIONING_HEAD_KEY, {'Params': hex_value(params)})
    text = set_values(text, 'Comms', {'COM%d' % HUB_CONTROL_COM: quoted_path(control),
                                      'COM%d' % HUB_DATA_COM: quoted_path(data)})
    text = set_values(text, 'Comms\\UsblHub', {'ComDevice': 'hex:01', 'Enabled': 'hex:01',
                                               'Port': 'dword:%08x' % HUB_CONTROL_COM})
    return set_values(text, 'Comms\\UsblHubHs', {'ComDevice': 'hex:08', 'Enabled': 'hex:01',
                                                 'Port': 'dword:%08x' % HUB_DATA_COM,
                                                 'Node': 'dword:%08x' % USBL_HUB_NODE})


def to_positioning_hub(hive, folder, control, data):
    """The settings plus a fixed-datum job made current and the hub's links."""
    write_hive(hive, to_fixture_job(to_hub_links(read_hive(hive), control, data), folder))


@contextlib.contextmanager
def positioning_hub(run):
    """`velkor_pty_head <control> --hub <data>` running: (the process, its control terminal, its
    data terminal); SIGTERM ends it afterwards."""
    control, data = os.path.join(run.root, 'hub-control'), os.path.join(run.root, 'hub-data')
    # Its error output goes to a file: a full pipe would stall it.
    hub_err = open(os.path.join(run.folder, 'hub.stderr'), 'w+b')
    hub = subprocess.Popen([run.opts.pty_head, control, '--hub', data], stdout=subprocess.PIPE, stderr=hub_err)
    try:
        ready = hub.stdout.readline().decode(errors='replace')
        if not ready.startswith('ready'):
            hub_err.seek(0)
            raise Failure('the pseudo-terminal hub did not start: %s' % hub_err.read().decode(errors='replace'))
        yield hub, control, data
    finally:
        # A write to a terminal nobody reads any more holds its loop for a while before it
        # sees the signal.
        hub.terminate()
        try:
            hub.wait(timeout=30)
        except subprocess.TimeoutExpired:
            hub.kill()
            hub.wait()
            raise Failure('the pseudo-terminal hub still ran 30 s after SIGTERM')
        finally:
            hub_err.close()


def transponder_fixes(name, log):
    """Whole navigation records in the log, with fixes of the hub's transponders and none of
    the responder: what the status "USBL Xpdr Ok" stands for."""
    nav = [(n, r) for tx, t, n, r in log_records(log) if t == MT_QUOR_NAV_DATA]
    cut = sorted(set(n for n, _ in nav if n != USBL_RECORD_LENGTH))
    if cut:
        raise Failure('%s: navigation records of %s bytes in %s' % (name, cut, log))
    fixes = [r for _, r in nav if r[USBL_FIX_TYPE_AT] == USBL_FIX]
    pinged = sorted(set(struct.unpack_from('<H', r, USBL_PING_ID_AT)[0] for r in fixes))
    if not fixes or not set(pinged) <= set(HUB_TRANSPONDERS):
        raise Failure('%s: %d navigation records, %d fixes of IDs %s in %s; wanted fixes of transponders %s only'
                      % (name, len(nav), len(fixes), pinged, log, list(HUB_TRANSPONDERS)))
    print('%s: %d navigation records, %d fixes of transponders %s' % (name, len(nav), len(fixes), pinged))


def case_positioning(run):
    """The Positioning application on the simulated hub in transponder mode, logged and replayed.

      1. Fresh settings installed by a first start of `run.sh Positioning`, whose hub channels
         are not set up: at 1200 x 900 the count of fix-marker pixels (scheme entry 128) inside
         the PPI background (entry 5), the colours read from the "Colours\\Sonar" scheme the pane
         uses.
      2. A fixed-datum job as the job store writes it (tests/positioning/data) made current; the
         hub's control (ComDevice 1) and raw-block (ComDevice 8, node 90) channels on the two
         terminals of `velkor_pty_head --hub`; the node's "Params" in transponder mode on the
         hub's transponders 3 and 5, without the responder.
      3. `run.sh Positioning`: at least 30 fix-marker pixels more inside the PPI; a log started and
         stopped over port 4001 (ops 33 and 35) holds whole navigation records with fixes of the
         transponders only.
      4. That log replayed (the replay window moved aside, unpaused over port 4001): the markers
         again. SIGTERM ends each run with exit 0."""
    if not run.opts.pty_head:
        raise Refused('the positioning case needs --pty-head')
    shipped = ppi_colours(shipped_settings())
    proc = run.start(['Positioning'])
    try:
        run.resize(proc, 'positioning-none', *POSITIONING_WINDOW)
        g = run.wait_for_grab(proc, 'positioning-none', lambda g: positioning_markers(g, shipped) is not None and g,
                              60, 'PPI background')
    finally:
        run.stop(proc, 'positioning-none')
    wait_for(lambda: os.path.exists(run.hive), 10, 'positioning: no settings hive after the first start')
    colours = ppi_colours(read_hive(run.hive))
    baseline = positioning_markers(g, colours)
    if baseline is None:
        raise Failure('positioning-none: no PPI background %s in %s' % (colours[0], g.path))
    print('positioning-none: PPI background %s, %d fix-marker pixels %s' % (colours[0], baseline, colours[1]))

    with positioning_hub(run) as (hub, control, data):
        to_positioning_hub(run.hive, run.folder, control, data)

        def before(proc, name):
            heard(hub, name)
            run.resize(proc, name, *POSITIONING_WINDOW)

        def shown(proc, name):
            def markers(g):
                n = positioning_markers(g, colours)
                return n if n is not None and n >= baseline + FIX_MARKER_MORE else None
            n = run.wait_for_grab(proc, name, markers, 60, 'fix markers in the PPI')
            print('%s: %d fix-marker pixels in the PPI' % (name, n))

        log = live_and_replay(run, 'Positioning', 'positioning', shown, before, grow=POSITIONING_LOG_GROWTH)
    transponder_fixes('positioning', log)
    print('positioning: transponder fixes shown live and on replay')


# --- the 2-D chart ------------------------------------------------------------------------------

CHART_SIZE = (800, 600)          # velkor_chart_grab's control
CHART_DPI = 96                   # the offscreen platform's
CHART_BITMAP = (400, 320)        # pixels, one metre each
CHART_ORIGIN = (500000, 6000000)
CHART_SCALE = 2500
QUADRANTS = {'red': (255, 0, 0), 'lime': (0, 255, 0), 'yellow': (255, 255, 0), 'blue': (0, 0, 255)}
# name, easting, northing of the features the point file places
CHART_FEATURES = [('Wreck site', 500100, 6000240), ('Buoy 2', 500300, 6000080)]
MARKER_SIZE = 15                 # its hot spot: (width div 2, height - 3)


def crlf(lines):
    return ''.join(l + '\r\n' for l in lines).encode('latin-1')


def quadrant_bmp(path, w, h):
    """A 24-bit BMP of four quadrants: red top left, lime top right, yellow bottom left, blue
    bottom right."""
    subprocess.run(['convert', '-size', '%dx%d' % (w, h), 'xc:blue',
                    '-fill', 'red', '-draw', 'rectangle 0,0 %d,%d' % (w // 2 - 1, h // 2 - 1),
                    '-fill', 'lime', '-draw', 'rectangle %d,0 %d,%d' % (w // 2, w - 1, h // 2 - 1),
                    '-fill', 'yellow', '-draw', 'rectangle 0,%d %d,%d' % (h // 2, w // 2 - 1, h - 1),
                    '-type', 'TrueColor', 'BMP3:' + path], check=True)


def chart_files(folder):
    """What an operator brings: the chart INI, its bitmap, a point file, the markers."""
    charts = os.path.join(folder, 'charts')
    markers = os.path.join(folder, 'Markers')
    os.makedirs(charts)
    os.makedirs(markers)
    w, h = CHART_BITMAP
    quadrant_bmp(os.path.join(charts, 'quadrants.bmp'), w, h)
    # The marker: a square of 49 shades of magenta on white, an 8-bit palette BMP (so many
    # colours need eight bits); white, its bottom-left colour, is transparent.
    draw = []
    for k in range(49):
        c = 255 - k
        draw += ['-fill', 'rgb(%d,0,%d)' % (c, c), '-draw', 'point %d,%d' % (4 + k % 7, 4 + k // 7)]
    subprocess.run(['convert', '-size', '%dx%d' % (MARKER_SIZE, MARKER_SIZE), 'xc:white'] + draw +
                   ['-type', 'Palette', 'BMP3:' + os.path.join(markers, 'wreck.bmp')], check=True)
    with open(os.path.join(markers, 'wreck.bmp'), 'rb') as f:
        bpp, = struct.unpack_from('<H', f.read(30), 28)
    if bpp != 8:
        raise Refused('convert made a %d-bit marker, not an 8-bit palette one' % bpp)
    with open(os.path.join(markers, 'MarkerFiles.Ini'), 'wb') as f:
        f.write(crlf(['MarkerFileV1.0A', 'Markers,1', 'MK,1,"Wreck",wreck.bmp']))
    with open(os.path.join(folder, 'Sonv3Ch.Ini'), 'wb') as f:
        f.write(crlf(['; Charts of the harbour survey', '[BMPCHART]', 'CHARTPATH=charts', 'CHARTSETS=1',
                      'CHARTSET="Harbour Set"', '',
                      '[Harbour Set]', '; name, bitmap, size X, size Y, origin E, origin N, two reals',
                      'CHARTS=1', 'CURCHART=1',
                      'CHART1="Inner Harbour",quadrants.bmp,%d,%d,%d,%d,0,0' % ((w, h) + CHART_ORIGIN)]))
    long_comment = ';' + ','.join('remark %d' % k for k in range(150))
    assert len(long_comment) > 1000
    with open(os.path.join(folder, 'features.txt'), 'wb') as f:
        f.write(crlf([';*HeaderID,Type,Title', '*POINTFILEA,0,"Harbour features"',
                      ';Rectypes 0=Null, 1=Snail, 2=Marker, 3=Vectors, 4=Polygon', '*RECTYPE,2',
                      ';Coordinate types 0=Geog, 1=Grid', '*COORDTYPE,1', long_comment] +
                     ['"%s",%d,N,%d,E,0' % f for f in CHART_FEATURES]))


class ChartGeometry:
    """Where the chart control puts a bitmap pixel and a grid position, worked out as it does:
    the chart centred, stretched by the table scale's zoom."""

    def __init__(self):
        self.w, self.h = CHART_SIZE
        bw, bh = CHART_BITMAP
        self.bh = bh
        screen_mpp = 0.0254 / CHART_DPI
        native = 1.0 / screen_mpp        # one metre a pixel
        self.zoom = native / CHART_SCALE
        self.src_w, self.src_h = math.trunc(self.w / self.zoom), math.trunc(self.h / self.zoom)
        self.left = bw // 2 - math.trunc(self.w / 2 / self.zoom)
        self.top = bh // 2 - math.trunc(self.h / 2 / self.zoom)
        self.view_left_e = self.left + CHART_ORIGIN[0]
        self.view_bottom_n = (bh - (self.top + self.src_h)) + CHART_ORIGIN[1]
        self.m_per_pixel = screen_mpp * (native / self.zoom)

    def pixel(self, bx, by):
        """The screen pixel showing bitmap pixel (bx, by)."""
        return (int((bx + 0.5 - self.left) * self.w / self.src_w), int((by + 0.5 - self.top) * self.h / self.src_h))

    def grid(self, e, n):
        return (round((e - self.view_left_e) / self.m_per_pixel),
                self.h - round((n - self.view_bottom_n) / self.m_per_pixel))


def magenta(px):
    r, g, b = px
    return g == 0 and r == b and r >= 200


def chart_shown(g, geo):
    """The quadrants where the chart puts them, the markers on the features, nothing else magenta."""
    bw, bh = CHART_BITMAP
    # Away from the features, which lie in the quadrants' middles.
    quads = [('red', bw // 8, bh // 8), ('lime', 7 * bw // 8, bh // 8),
             ('yellow', bw // 8, 7 * bh // 8), ('blue', 7 * bw // 8, 7 * bh // 8)]
    for name, bx, by in quads:
        x, y = geo.pixel(bx, by)
        for dx in range(-2, 3):
            for dy in range(-2, 3):
                if g.pixel(x + dx, y + dy) != QUADRANTS[name]:
                    raise Failure('chart: the %s quadrant is not at (%d, %d): %s there' %
                                  (name, x + dx, y + dy, g.pixel(x + dx, y + dy)))
    # The quadrants meet where the bitmap's middle column and row are.
    for (bx0, by0, a), (bx1, by1, b) in [((bw // 2 - 2, bh // 4, 'red'), (bw // 2 + 1, bh // 4, 'lime')),
                                         ((bw // 4, bh // 2 - 2, 'red'), (bw // 4, bh // 2 + 1, 'yellow'))]:
        for bx, by, name in [(bx0, by0, a), (bx1, by1, b)]:
            px = g.pixel(*geo.pixel(bx, by))
            if px != QUADRANTS[name]:
                raise Failure('chart: bitmap pixel (%d, %d) shows %s, not %s' % (bx, by, px, name))
    corner = g.pixel(2, 2)
    if corner in QUADRANTS.values():
        raise Failure('chart: the chart covers the corner of the view, %s' % (corner,))
    hot_x, hot_y = MARKER_SIZE // 2, MARKER_SIZE - 3
    boxes = []
    for name, e, n in CHART_FEATURES:
        x, y = geo.grid(e, n)
        box = (x - hot_x, y - hot_y, x - hot_x + MARKER_SIZE - 1, y - hot_y + MARKER_SIZE - 1)
        boxes.append(box)
        # The square is the marker's pixels 4 to 10 each way; a pixel of slack for rounding.
        square = (box[0] + 3, box[1] + 3, box[0] + 11, box[1] + 11)
        inside = sum(1 for yy in range(square[1], square[3] + 1) for xx in range(square[0], square[2] + 1)
                     if magenta(g.pixel(xx, yy)))
        if inside != 49:
            raise Failure('chart: %d of the marker\'s 49 pixels in %s for %r' % (inside, square, name))
        if g.pixel(box[0], box[1]) == (255, 255, 255):
            raise Failure('chart: the marker\'s white background is drawn for %r' % name)
        print('chart: marker of %r at (%d, %d)' % (name, x, y))
    stray = [(xx, yy) for yy in range(g.h) for xx in range(g.w)
             if magenta(g.pixel(xx, yy)) and not any(b[0] <= xx <= b[2] and b[1] <= yy <= b[3] for b in boxes)]
    if stray:
        raise Failure('chart: marker pixels away from the features, first at %s' % (stray[0],))


def hive_holds_chart_list(path):
    with open(path, 'rb') as f:
        text = f.read().decode('utf-8', errors='replace')
    charts = r'\[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor\\NavV4\\NavJobs\\Chart\\Charts'
    if not re.search(charts + r'\]', text, re.I):
        raise Failure('chart: the hive %s holds no chart list' % path)
    if not re.search(charts + r'\\Inner Harbour\][^\[]*"SizeX"=hex:', text, re.I):
        raise Failure('chart: the hive %s lists no chart "Inner Harbour" with its size' % path)
    if not re.search(r'"CurrentChart"="Inner Harbour"', text):
        raise Failure('chart: the hive %s names no current chart' % path)
    print('chart: the hive holds the chart list')


def case_chart(run):
    """The 2-D chart from an operator's own files, as a text editor and ImageMagick make them.

      1. A folder with a chart INI "Sonv3Ch.Ini" (CR LF, comments, quoted names with blanks)
         naming a 24-bit BMP of four coloured quadrants in its chart folder, a point file (CR LF,
         comments, a line over 1000 characters, quoted names with blanks) placing two features in
         grid metres, and "Markers/MarkerFiles.Ini" with an 8-bit palette BMP marker.
      2. `velkor_chart_grab <folder> <png> --scale 2500` (--chart-grab) on a fresh VELKOR_HIVE
         exits 0; its picture shows each quadrant's colour where the chart's georeferencing puts
         it and the marker, without its background, with its hot spot on each feature; the hive
         holds the chart list."""
    if not run.opts.chart_grab:
        raise Refused('the chart case needs --chart-grab')
    folder = os.path.join(run.folder, 'chart-files')
    chart_files(folder)
    png = os.path.join(run.folder, 'chart.png')
    with run.cpu_of_helpers('chart'):
        made = subprocess.run([run.opts.chart_grab, folder, png, '--scale', str(CHART_SCALE),
                               '--size', '%dx%d' % CHART_SIZE],
                              env=dict(run.env, QT_QPA_PLATFORM='offscreen'),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    out = made.stdout.decode(errors='replace')
    if made.returncode != 0:
        raise Failure('chart: velkor_chart_grab ended with %d: %s%s' %
                      (made.returncode, out[-1000:], made.stderr.decode(errors='replace')[-2000:]))
    print(out.strip())
    if 'features.txt: %d points' % len(CHART_FEATURES) not in out:
        raise Failure('chart: the point file did not read as %d points' % len(CHART_FEATURES))
    ppm = os.path.join(run.folder, 'chart.ppm')
    subprocess.run(['convert', png, '-depth', '8', 'ppm:' + ppm], check=True)
    g = Grab(ppm, take=False)
    if (g.w, g.h) != CHART_SIZE:
        raise Failure('chart: a picture of %dx%d' % (g.w, g.h))
    chart_shown(g, ChartGeometry())
    hive_holds_chart_list(run.hive)


# --- 3-D positioning ----------------------------------------------------------------------------

POSITIONING3D_APP = 'Positioning3D'
POSITIONING3D_CHART = 'Quay Approaches'
POSITIONING3D_BITMAP = (400, 320)        # pixels
POSITIONING3D_METRES = (800.0, 640.0)    # the chart's size; its middle, where the quadrants meet, on the datum
PPI_PEN = (255, 0, 0)                    # the PPI's rings and cross (the overlay painter's pen)
QUADRANT_MIN_SHARE = 0.01                # of the window, for each quadrant's colour
PPI_PEN_MORE = 100                       # thin PPI-red pixels beyond those without job or fixes
RING_CENTRE_SLACK = 8                    # pixels between the PPI's centre and the quadrants' meeting
CROSS_MIN = 50                           # thin PPI-red pixels in the cross's row and column
# bytes: half a dozen navigation records. This window's log grows more slowly than the 2-D
# window's (in the sanitized build on a virtual display about one record in two seconds).
POSITIONING3D_LOG_GROWTH = 1200
# Snyder's transverse Mercator series on WGS-84 (table entry 9), as the console works out grid
# positions: a, b, k0, false easting.
WGS84 = (6378137.0, 6356752.3142, 0.9996, 500000.0)
UTM_BANDS = 'CDEFGHJKLMNPQRSTUVWX'


def utm_of(lat, lon):
    """(easting, northing, zone, band) of a position north of the equator."""
    a, b, k0, false_e = WGS84
    e2 = 1 - b * b / (a * a)
    ep2 = e2 / (1 - e2)
    zone = min(max(math.floor(lon / 6) + 31, 1), 60)
    band = UTM_BANDS[min(max(math.floor(lat / 8) + 11, 1), len(UTM_BANDS)) - 1]
    phi = math.radians(lat)
    s, c, t = math.sin(phi), math.cos(phi), math.tan(phi)
    n = a / math.sqrt(1 - e2 * s * s)
    tt, cc = t * t, ep2 * c * c
    aa = c * math.radians(lon - (6.0 * zone - 183))
    a2 = aa * aa
    e4, e6 = e2 * e2, e2 ** 3
    m = a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi
             - (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * math.sin(2 * phi)
             + (15 * e4 / 256 + 45 * e6 / 1024) * math.sin(4 * phi) - (35 * e6 / 3072) * math.sin(6 * phi))
    east = k0 * n * aa * (1 + (1 - tt + cc) * a2 / 6 + (5 - 18 * tt + tt * tt + 72 * cc - 58 * ep2) * a2 * a2 / 120) + false_e
    north = k0 * (m + n * t * a2 * (0.5 + (5 - tt + 9 * cc + 4 * cc * cc) * a2 / 24
                                    + (61 - 58 * tt + tt * tt + 600 * cc - 330 * ep2) * a2 * a2 / 720))
    return east, north, zone, band


def double_value(v):
    return hex_value(struct.pack('<d', v))


def job_datum():
    """The fixture job's datum: latitude and longitude in degrees."""
    text = read_hive(POSITIONING_JOB_FILE)
    key = 'NavV4\\NavJobs\\%s\\Platform' % POSITIONING_JOB
    values = [hex_bytes(hive_value(text, key, n)) for n in ('DatumLat', 'DatumLon')]
    if any(v is None or len(v) != 8 for v in values):
        raise Failure('positioning3d: no 8-byte datum under %s in %s' % (key, POSITIONING_JOB_FILE))
    return tuple(struct.unpack('<d', v)[0] for v in values)


def to_job_chart(text, folder):
    """The settings text with the fixture job's chart list as the job store's chart list writes
    it: one chart, a four-quadrant bitmap in `folder` whose middle lies on the job's datum."""
    os.makedirs(folder, exist_ok=True)
    bmp = os.path.join(folder, 'quay.bmp')
    quadrant_bmp(bmp, *POSITIONING3D_BITMAP)
    east, north, zone, band = utm_of(*job_datum())
    w, h = POSITIONING3D_METRES
    key = 'NavV4\\NavJobs\\%s\\Charts' % POSITIONING_JOB
    text = set_values(text, key, {'ChartPath': quoted_path(folder), 'ChartIni': '"Sonv3Ch.Ini"',
                                  'CurrentChart': '"%s"' % POSITIONING3D_CHART, 'ShowChart': 'hex:01',
                                  'ShowGrid': 'hex:00'})
    return set_values(text, key + '\\' + POSITIONING3D_CHART, {
        'BmpPath': quoted_path(bmp), 'SizeX': double_value(w), 'SizeY': double_value(h),
        'OriginX': double_value(east - w / 2), 'OriginY': double_value(north - h / 2), 'ZoneP': '"%s"' % band,
        'ZoneM': 'dword:%08x' % zone, 'Ellipsoid': 'dword:00000009', 'LatDeg': double_value(0),
        'LonDeg': double_value(0), 'HaveGeogs': 'dword:00000000'})


def window_box(run, proc, besides=None):
    """The main window's box on the screen (x0, y0, x1, y1), or None."""
    m = run.main_window(proc, besides=besides)
    if not m:
        return None
    sw, sh = run.screen_size()
    g = m[1]
    return max(g.x, 0), max(g.y, 0), min(g.x + g.width, sw) - 1, min(g.y + g.height, sh) - 1


def steady_grab(run, proc, name):
    """A grab with the main window's box, taken while the window stood mapped at the same place
    before and after it: the world's picture may make the window anew once, as it first shows."""
    def once():
        before = window_box(run, proc)
        if before is None:
            return None
        g = run.grab(name)
        return (g, before) if window_box(run, proc) == before else None
    return wait_for(once, 30, '%s: the main window went before its grab' % name, 0.5)


def quadrant_shares(g, box):
    x0, y0, x1, y1 = box
    area = float((x1 - x0 + 1) * (y1 - y0 + 1))
    return {name: g.count(c, box) / area for name, c in QUADRANTS.items()}


def thin_at(g, c, x, y):
    """True when the pixel at (x, y), of colour bytes c, lies on a line one pixel wide: both its
    neighbours across the line in another colour (a pen's stroke, not the inside of a patch)."""
    at = lambda x, y: g.rgb[(y * g.w + x) * 3:(y * g.w + x) * 3 + 3]
    return (at(x - 1, y) != c and at(x + 1, y) != c) or (at(x, y - 1) != c and at(x, y + 1) != c)


def thin_strokes(g, colour, box):
    """The pixels of one colour inside a box that lie on lines one pixel wide: their count, and
    their counts by row and by column."""
    c = bytes(colour)
    x0, y0, x1, y1 = box
    n, rows, cols = 0, {}, {}
    for y in range(max(y0, 1), min(y1, g.h - 2) + 1):
        row = g.rgb[(y * g.w + x0) * 3:(y * g.w + x1 + 1) * 3]
        i = row.find(c)
        while i >= 0:
            if i % 3:
                i = row.find(c, i + 1)
                continue
            x = x0 + i // 3
            if 0 < x < g.w - 1 and thin_at(g, c, x, y):
                n += 1
                rows[y] = rows.get(y, 0) + 1
                cols[x] = cols.get(x, 0) + 1
            i = row.find(c, i + 3)
    return n, rows, cols


def quadrant_meeting(g, box):
    """Where the chart's quadrants meet on the screen (north up: lime's bottom-left corner and
    yellow's top-right), or None unless both show."""
    def inside(colour):
        x0, y0, x1, y1 = box
        band = Grab.__new__(Grab)
        band.w, band.h = g.w, y1 - y0 + 1
        band.rgb = g.rgb[y0 * g.w * 3:(y1 + 1) * g.w * 3]
        found = band.bounding_box(colour)
        return found and (found[0], found[1] + y0, found[2], found[3] + y0)
    lime, yellow = inside(QUADRANTS['lime']), inside(QUADRANTS['yellow'])
    if not lime or not yellow:
        return None
    return (lime[0] + yellow[2]) / 2.0, (lime[3] + yellow[1]) / 2.0


def cross_centre(rows, cols):
    """Where the PPI's cross lines meet, from thin_strokes' counts of the PPI's colour: the row
    and the column holding the most (the cross's lines are its longest straight strokes; label
    gaps and ring arcs make short runs), or None unless each holds CROSS_MIN."""
    if not rows:
        return None
    y, x = max(rows, key=rows.get), max(cols, key=cols.get)
    return (x, y) if rows[y] >= CROSS_MIN and cols[x] >= CROSS_MIN else None


def chart_and_rings(run, proc, name, baseline):
    """Waits for a grab with every quadrant's colour over QUADRANT_MIN_SHARE of the window, at
    least PPI_PEN_MORE thin PPI-red pixels beyond the baseline, and the rings centred where the
    quadrants meet: on the datum, where the fixes put the ship."""
    seen = {}

    def look(g):
        box = window_box(run, proc)
        if box is None:
            return None
        shares = quadrant_shares(g, box)
        seen.update(shares=shares)
        if min(shares.values()) < QUADRANT_MIN_SHARE:
            return None
        pen, rows, cols = thin_strokes(g, PPI_PEN, box)
        seen.update(pen=pen)
        if pen < baseline + PPI_PEN_MORE:
            return None
        meeting, cross = quadrant_meeting(g, box), cross_centre(rows, cols)
        seen.update(meeting=meeting, cross=cross)
        if meeting is None or cross is None:
            return None
        if math.hypot(cross[0] - meeting[0], cross[1] - meeting[1]) > RING_CENTRE_SLACK:
            return None
        return shares, pen, meeting, cross
    try:
        shares, pen, meeting, cross = run.wait_for_grab(
            proc, name, look, 90, 'chart (each quadrant over %.0f %% of the window) with PPI rings round the datum'
            % (QUADRANT_MIN_SHARE * 100))
    except Failure as e:
        raise Failure('%s; last seen %s' % (e, seen))
    print('%s: %s of the window; %d thin PPI-red pixels (%d without job or fixes); the PPI centred at '
          '(%d, %d), the quadrants meet at (%.1f, %.1f)' % (
              name, ', '.join('%s %.1f %%' % (k, v * 100) for k, v in shares.items()), pen, baseline,
              cross[0], cross[1], meeting[0], meeting[1]))


def case_positioning3d(run):
    """The 3-D Positioning application: the job's chart and the PPI rings of the hub's fixes,
    logged and replayed.

      1. Fresh settings installed by a first start of `run.sh Positioning3D` (no job, no hub):
         at 1200 x 900 the count of thin red pixels (the PPI's pen, lines one pixel wide).
      2. The fixed-datum job of the 2-D case made current, with a chart list as the job store
         writes it: one chart, a four-quadrant 24-bit BMP (red, lime, yellow, blue) whose middle
         lies on the job's datum; the hub links of the 2-D case (`velkor_pty_head --hub`, the
         node in transponder mode on transponders 3 and 5).
      3. `run.sh Positioning3D` at 1200 x 900: each quadrant's colour over at least 1 % of the
         window, at least 100 thin red pixels more than in 1, and the rings centred where the
         quadrants meet (the fixes put the ship on the datum; before any it stands at the
         chart's corner). A log started and stopped over port 4001 (ops 33 and 35) holds whole
         navigation records with fixes of the hub's transponders only.
      4. That log replayed (the replay window moved aside, unpaused over port 4001): chart and
         rings again. SIGTERM ends each run with exit 0."""
    if not run.opts.pty_head:
        raise Refused('the positioning3d case needs --pty-head')
    name = 'positioning3d'
    proc = run.start([POSITIONING3D_APP])
    try:
        run.resize(proc, name + '-none', *POSITIONING_WINDOW)
        g, box = steady_grab(run, proc, name + '-none')
    finally:
        run.stop(proc, name + '-none')
    baseline = thin_strokes(g, PPI_PEN, box)[0]
    print('%s-none: %d thin PPI-red pixels without job or fixes' % (name, baseline))
    wait_for(lambda: os.path.exists(run.hive), 10, '%s: no settings hive after the first start' % name)

    with positioning_hub(run) as (hub, control, data):
        to_positioning_hub(run.hive, run.folder, control, data)
        write_hive(run.hive, to_job_chart(read_hive(run.hive), os.path.join(run.folder, 'charts3d')))

        def before(proc, name):
            heard(hub, name)
            run.resize(proc, name, *POSITIONING_WINDOW)

        log = live_and_replay(run, POSITIONING3D_APP, name,
                              lambda proc, name: chart_and_rings(run, proc, name, baseline), before,
                              grow=POSITIONING3D_LOG_GROWTH)
    transponder_fixes(name, log)
    print('positioning3d: the chart and the PPI rings of transponder fixes shown live and on replay')


# --- the 3-D scene engine ------------------------------------------------------------------------

SCENE_BACKGROUND = (0, 0, 0)   # the default fog colour, which the background takes
SCENE_MIN_SHARE = 0.05


def case_scene(run):
    """The default scene, drawn by the engine on a fresh data folder.

      `velkor_scene_render <png>` (--scene-render), with the run's fresh data folder and settings
      hive, loads the scene the engine writes when it is missing ("Scenes/SimV4_3.ini" in the
      data folder) and saves one 800 x 600 frame. Turned into PPM by ImageMagick, at least 5 % of
      its pixels differ from the background colour."""
    if not run.opts.scene_render:
        raise Refused('the scene case needs --scene-render')
    png = os.path.join(run.folder, 'scene.png')
    with run.cpu_of_helpers('scene'):
        made = subprocess.run([run.opts.scene_render, png], env=dict(run.env, QT_QPA_PLATFORM='offscreen'),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240)
    out = made.stdout.decode(errors='replace')
    if made.returncode != 0:
        raise Failure('scene: velkor_scene_render ended with %d: %s' % (made.returncode, made.stderr.decode(errors='replace')[-2000:]))
    scene = os.path.join(run.env['XDG_DATA_HOME'], 'Velkor', 'Scenes', 'SimV4_3.ini')
    if not os.path.isfile(scene):
        raise Failure('scene: no default scene written at %s' % scene)
    ppm = os.path.join(run.folder, 'scene.ppm')
    subprocess.run(['convert', png, '-depth', '8', 'ppm:' + ppm], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE)
    picture = Grab(ppm, take=False)
    if (picture.w, picture.h) != (800, 600):
        raise Failure('scene: a %d x %d frame, not 800 x 600' % (picture.w, picture.h))
    background = bytes(SCENE_BACKGROUND)
    same = sum(1 for i in range(0, len(picture.rgb), 3) if picture.rgb[i:i + 3] == background)
    share = 1 - same / float(picture.w * picture.h)
    print('scene: %s%.1f %% of the frame differs from the background' % (out.splitlines()[0] + '; ' if out else '', share * 100))
    if share < SCENE_MIN_SHARE:
        raise Failure('scene: only %.1f %% of the frame differs from the background (%s)' % (share * 100, png))


# --- ROV -----------------------------------------------------------------------------------------

ROV_COM_PORT = 9
ROV_CURSOR_RED = (255, 0, 0)   # the depth scale's cursor (and the Rx LED while frames come)
ROV_MIN_RED = 8
ROV_MIN_COLOURS = 6


def to_vehicle_channel(hive, device):
    """The vehicle's channel as an operator adds it in Com Setup, on a COM number naming device."""
    with open(hive, 'r', encoding='latin-1') as f:
        text = f.read()
    text = set_values(text, 'Comms', {'COM%d' % ROV_COM_PORT: '"%s"' % device.replace('\\', '\\\\')})
    text = set_values(text, 'Comms\\Vehicle_1', {'ComDevice': 'hex:06', 'EventChar': 'hex:00', 'Enabled': 'hex:01',
                                                 'Port': 'dword:%08x' % ROV_COM_PORT})
    with open(hive, 'w', encoding='latin-1', newline='\r\n') as f:
        f.write(text)


def rov_shown(g):
    """The pane drawn: some of the cursor's red and more than a few colours (compass strip, scale)."""
    red = g.count(ROV_CURSOR_RED, (0, 0, g.w - 1, g.h - 1))
    colours = {g.rgb[i:i + 3] for i in range(0, len(g.rgb), 3 * 7)}
    return (red, len(colours)) if red >= ROV_MIN_RED and len(colours) >= ROV_MIN_COLOURS else None


def case_rov(run):
    """The ROV application flying the simulated vehicle behind a pseudo-terminal.

      1. Fresh settings installed by a first start of `run.sh ROV`.
      2. `velkor_pty_head <path> --rov` (--pty-head) publishes the vehicle's terminal; the hive
         gains "Comms\\Vehicle_1" (device 6, binary) on a COM number naming it.
      3. `run.sh ROV`: the console opens the vehicle's line, the pane is drawn (its red depth
         cursor, the compass strip and the scale), SIGTERM ends it with exit 0.
      4. The vehicle, ended, reports one command per frame: every frame it sent answered a
         command, and the console sent at most one command more than frames (the time-out's
         first, and one whose frame came as it ended). Without a window manager the console may
         not be the active application: its commands then carry zeros and still count."""
    if not run.opts.pty_head:
        raise Refused('the rov case needs --pty-head')
    install_settings(run, 'ROV', 'rov')

    device = os.path.join(run.root, 'rov-tty')
    vehicle = subprocess.Popen([run.opts.pty_head, device, '--rov'], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        ready = vehicle.stdout.readline().decode(errors='replace')
        if not ready.startswith('ready'):
            raise Failure('the simulated vehicle did not start: %s' % vehicle.stderr.read().decode(errors='replace'))
        to_vehicle_channel(run.hive, device)
        proc = run.start(['ROV'])
        try:
            heard(vehicle, 'rov')
            red, colours = run.wait_for_grab(proc, 'rov', rov_shown, 60, 'the ROV pane with its red depth cursor')
            print('rov: %d red pixels, %d colours sampled' % (red, colours))
            run.cpu(proc, 'rov', max(3.0, run.opts.cpu_seconds))   # meanwhile a few more frames and commands
        finally:
            run.stop(proc, 'rov')
    finally:
        vehicle.terminate()
        out, err = vehicle.communicate(timeout=10)
    text = out.decode(errors='replace')
    counts = {}
    for line in text.splitlines():
        for what in ('frames sent', 'commands heard'):
            if line.startswith(what + ' '):
                counts[what] = int(line[len(what) + 1:])
    if len(counts) != 2:
        raise Failure('rov: the vehicle did not report its counts: %s %s' % (text, err.decode(errors='replace')[-500:]))
    frames, commands = counts['frames sent'], counts['commands heard']
    print('rov: the vehicle sent %d frames and heard %d commands' % (frames, commands))
    if frames < 3:
        raise Failure('rov: only %d frames were asked for' % frames)
    if not frames <= commands <= frames + 2:
        raise Failure('rov: %d commands for %d frames, not one per frame' % (commands, frames))


# --- Pellix --------------------------------------------------------------------------------------

PELLIX_SAMPLE = os.path.join(os.path.dirname(SCRIPTS), 'apps', 'pellix', 'Pellix.reg')
PELLIX_ROOT_KEY = 'HKEY_CURRENT_USER\\Software\\Brantel\\Pellix'
PELLIX_APP = 'Single Sonar'   # the sample's application, which its logs' settings copy names
PELLIX_SONAR_NODE = 2         # the sample's simulated sonar ("SimSonarNode")
OP_APP, OP_GET_APP = 8, 9
PELLIX_LOG_GROWTH = 20000


def command_text(run, proc, name, op, answer, timeout=20):
    """The text a get command (op) sent over port 4001 gets back in its answer (op `answer`)."""
    with run.command_client(proc, name) as client:
        client.sendall(frame(op))
        packets = read_commands(client, timeout, lambda got: any(o == answer for _, o, _ in got))
    texts = [p.split(b'\0', 1)[0].decode('utf-8', errors='replace') for _, o, p in packets if o == answer]
    if not texts:
        raise Failure('%s: no answer (op %d) to command %d within %d s' % (name, answer, op, timeout))
    return texts[0]


def logs_under(*folders):
    """{path: size} of the logs anywhere under the folders."""
    found = {}
    for top in folders:
        for folder, _, files in os.walk(top):
            for f in files:
                if f.upper().endswith('.V4LOG'):
                    path = os.path.join(folder, f)
                    with contextlib.suppress(OSError):
                        found[path] = os.path.getsize(path)
    return found


def log_closed(path):
    """True when the log reads whole through its index, which is written as it closes."""
    try:
        log_records(path)
        return True
    except (Failure, OSError, struct.error):
        return False


def pellix_chord(run, proc, name, *keys):
    """A key chord to Pellix's window, given the input focus first as a window manager would give
    it (a click would land on the picture, where clicks mean cursor reports)."""
    from Xlib import X
    w, _ = wait_for(lambda: run.main_window(proc), 30, '%s: no main window' % name)
    d = run.display()
    w.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    if getattr(d.get_input_focus().focus, 'id', None) != w.id:
        raise Failure('%s: the main window does not take the input focus' % name)
    xtest_chord(run, *keys)


def pellix_key_log(run, proc, name):
    """Ctrl+L starts an automatic log that grows; Ctrl+L again stops it. The log's path."""
    folders = (run.folder, run.env['XDG_DATA_HOME'])
    before = logs_under(*folders)
    pellix_chord(run, proc, name, 'Control_L', 'l')
    fresh = lambda: {p: n for p, n in logs_under(*folders).items() if p not in before and n > 0}
    made = wait_for(fresh, 20, '%s: no automatic log after Ctrl+L (looked in %s)' % (name, ', '.join(folders)))
    if len(made) != 1:
        raise Failure('%s: Ctrl+L started %d logs: %s' % (name, len(made), sorted(made)))
    log = next(iter(made))
    grown = os.path.getsize(log) + PELLIX_LOG_GROWTH
    wait_for(lambda: os.path.getsize(log) >= grown, 30, '%s: the automatic log %s does not grow' % (name, log))
    pellix_chord(run, proc, name, 'Control_L', 'l')
    wait_for(lambda: log_closed(log), 20, '%s: the automatic log %s is still open after Ctrl+L again' % (name, log))
    records = log_messages(log)
    head = sum(1 for tx, _, _ in records if tx == PELLIX_SONAR_NODE)
    if head < 10:
        raise Failure('%s: %d of the %d records in %s come from the sonar on node %d'
                      % (name, head, len(records), log, PELLIX_SONAR_NODE))
    print('%s: Ctrl+L logged %s, %d bytes, %d records, %d of them the sonar\'s'
          % (name, log, os.path.getsize(log), len(records), head))
    return log


def case_pellix(run):
    """Pellix, the single-sonar program, as a new user starts it; its log replayed in Velkor.

      1. Fresh settings hive and data folder, `bash scripts/pellix.sh` (PELLIX_EXE from
         --pellix-exe): the sample settings apps/pellix/Pellix.reg are copied into the data
         folder and imported (the simulated card with its sonar): a client on port 4001 gets
         "Single Sonar" from the get-application command (9, answered by 8); the picture shows
         echo greys inside its background (0, 0, 64); Ctrl+L (XTEST, the window given the input
         focus) starts an automatic log in Pellix's working folder that grows with the sonar's
         records, Ctrl+L again closes it. SIGTERM: exit 0, and the hive keeps automatic logging
         off.
      2. `bash scripts/run.sh <that log>` on a fresh Velkor hive: the replay window moved aside
         and unpaused over port 4001, Velkor opens the application the log's settings copy names
         ("Single Sonar", its one Sonar pane on Pellix's head) and the picture shows echo greys.
         SIGTERM: exit 0."""
    if not run.opts.pellix_exe:
        raise Refused('the pellix case needs --pellix-exe')
    name = 'pellix'
    sample = os.path.join(run.env['XDG_DATA_HOME'], 'Pellix', 'Pellix.reg')
    for path in (run.pellix_hive, sample):
        if os.path.exists(path):
            raise Failure('%s: %s is there before the first start' % (name, path))
    proc = run.start([], pellix=True)
    try:
        wait_for(lambda: os.path.isfile(sample), 30, '%s: pellix.sh put no sample settings at %s' % (name, sample))
        with open(sample, 'rb') as a, open(PELLIX_SAMPLE, 'rb') as b:
            if a.read() != b.read():
                raise Failure('%s: %s is not a copy of %s' % (name, sample, PELLIX_SAMPLE))
        app = command_text(run, proc, name, OP_GET_APP, OP_APP)
        if app != PELLIX_APP:
            raise Failure('%s: the get-application command answers %r, not %r' % (name, app, PELLIX_APP))
        print('%s: the sample copied into the data folder; port %d answers %r' % (name, COMMAND_PORT, app))
        share = run.wait_for_grab(proc, name, sonar_echoes, 60, 'sonar picture with echoes')
        print('%s: %.1f %% echo greys in the sonar picture' % (name, share * 100))
        run.cpu(proc, name, run.opts.cpu_seconds)
        log = pellix_key_log(run, proc, name)
    finally:
        run.stop(proc, name)
    # Ctrl+L's stop also ends automatic logging, so the next start logs nothing by itself.
    auto = hive_value(read_hive(run.pellix_hive), 'Log', 'AutoLogOn', PELLIX_ROOT_KEY)
    if auto not in (None, 'hex:00'):
        raise Failure('%s: the hive holds "AutoLogOn"=%s after Ctrl+L stopped the log' % (name, auto))

    replay = 'pellix-replay'
    if os.path.exists(run.hive):
        raise Failure('%s: the Velkor hive %s is there before the replay' % (replay, run.hive))
    proc = run.start([log])
    try:
        run.replay(proc, replay, log)
        share = run.wait_for_grab(proc, replay, sonar_echoes, 60, 'sonar picture with echoes')
        print('%s: %.1f %% echo greys in the sonar picture' % (replay, share * 100))
        app = command_text(run, proc, replay, OP_GET_APP, OP_APP)
        if app != PELLIX_APP:
            raise Failure('%s: Velkor replays the log in %r, not the log\'s %r' % (replay, app, PELLIX_APP))
        print('%s: Velkor replays the log in %r' % (replay, app))
    finally:
        run.stop(proc, replay)
    print('pellix: the sample settings shown, answered, logged from the keys and replayed in Velkor')


# --- the video simulator -------------------------------------------------------------------------

VIDEOSIM_MIN_COLOURS = 100   # distinct colours: shading, not a flat fill or a notice's text
VIDEOSIM_MAX_COMMONEST = 0.5  # the commonest colour's share at most


def videosim_scene(g, box, hole):
    """The scene drawn in the middle of the main window's box (x0, y0, x1, y1), which the pane
    fills: its middle half each way, the replay window's box `hole` left out, holds at least
    VIDEOSIM_MIN_COLOURS colours, none of them on more than VIDEOSIM_MAX_COMMONEST of it. Before
    the load the pane is one colour; the engine's notice is text on one. (colours, commonest
    share), or None."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0 + 1, y1 - y0 + 1
    counts = {}
    for y in range(y0 + h // 4, y1 - h // 4 + 1):
        for x in range(x0 + w // 4, x1 - w // 4 + 1):
            if hole and hole[0] <= x <= hole[2] and hole[1] <= y <= hole[3]:
                continue
            px = g.pixel(x, y)
            counts[px] = counts.get(px, 0) + 1
    total = sum(counts.values())
    if not total:
        return None
    commonest = max(counts.values()) / float(total)
    return (len(counts), commonest) if len(counts) >= VIDEOSIM_MIN_COLOURS and commonest <= VIDEOSIM_MAX_COMMONEST else None


def case_videosim(run):
    """A log of a video simulator peer replayed: the console shows the scene it loads.

      1. `velkor_videosim_log <log>` (--videosim-log) writes a log whose settings snapshot is
         the shipped defaults with "VideoSim" current, holding a switch to camera video, a load
         of "SimV4_3.ini" for the simulator's node 243 and command lists that dim the vehicle's
         light.
      2. `run.sh <log>` on fresh settings (its first start) replays it: the replay window, titled
         after the log, is moved aside and the replay unpaused over port 4001 (it may have run
         already). The scene is drawn (llvmpipe on the virtual display): the middle of the main
         window holds many colours, no one of them on half of it (not the pane's flat colour
         before the load, not the engine's notice). SIGTERM: exit 0."""
    if not run.opts.videosim_log:
        raise Refused('the videosim case needs --videosim-log')
    target = os.path.join(run.folder, 'videosim.V4LOG')
    made = subprocess.run([run.opts.videosim_log, target], env=dict(run.env, QT_QPA_PLATFORM='offscreen'),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240)
    if made.returncode != 0:
        raise Failure('videosim: velkor_videosim_log ended with %d: %s'
                      % (made.returncode, made.stderr.decode(errors='replace')[-2000:]))
    log = made.stdout.decode(errors='replace').strip().splitlines()[-1]
    if not os.path.isfile(log):
        raise Failure('videosim: no log at %s' % log)
    print('videosim: log %s, %d records' % (log, len(log_records(log))))

    name = 'videosim-replay'
    proc = run.start([log])
    try:
        run.replay(proc, name, log)
        box = wait_for(lambda: window_box(run, proc), 30, '%s: no main window' % name)
        replay_window = window_titled(run, os.path.basename(log))
        hole = None
        if replay_window is not None:
            r = replay_window.get_geometry()
            hole = (r.x, r.y, r.x + r.width - 1, r.y + r.height - 1)
        colours, commonest = run.wait_for_grab(proc, name, lambda g: videosim_scene(g, box, hole), 60,
                                               'scene drawn in the main window')
        print('videosim: %d colours in the middle of the main window, the commonest on %.1f %% of it'
              % (colours, commonest * 100))
        run.cpu(proc, name, run.opts.cpu_seconds)
    finally:
        run.stop(proc, name)

CASES = {
    'sonar': case_sonar,
    'setup': case_setup,
    'print': case_print,
    'sidescan': case_sidescan,
    'profiler': case_profiler,
    'bathy': case_bathy,
    'doppler': case_doppler,
    'tavix': case_tavix,
    'usbl': case_usbl,
    'positioning': case_positioning,
    'positioning3d': case_positioning3d,
    'chart': case_chart,
    'scene': case_scene,
    'rov': case_rov,
    'videosim': case_videosim,
    'pellix': case_pellix,
}


# --- the processor report ---------------------------------------------------------------------

# Each shipped application as a new user starts it on the simulated card: its title, its
# arguments (None: Pellix through pellix.sh) and the grab that shows it drawn (None: its window
# mapped is all the start-up figure waits for).
REPORT_APPS = (
    ('Sonar', ['Sonar'], sonar_echoes),
    ('Setup', ['-S', 'Setup'], lambda g: len(green_rows(g)) >= 2),
    ('Profiler', ['Profiler'], profiler_dots),
    ('Video (no camera)', ['Video'], None),
    ('Doppler', ['Doppler'], None),
    ('Bathy', ['Bathy'], depth_line),
    ('Tavix', ['Tavix'], sonar_echoes),
    ('SB Profiler', ['SB Profiler'], waterfall_echoes),
    ('Sidescan', ['Sidescan'], waterfall_echoes),
    ('Test (service)', ['-S', 'Test'], None),
    ('Spectrum (service)', ['-S', 'Spectrum'], None),
    ('Positioning', ['Positioning'], None),
    ('Pellix', None, sonar_echoes),
)


def report_one(opts, title, args, drawn):
    """One application on a fresh hive and data folder: (first window s, main window s,
    picture s, cpu %)."""
    with tempfile.TemporaryDirectory() as root:
        run = Run(opts, root)
        proc = run.start(args or [], pellix=args is None)
        try:
            first, window, picture = run.startup(proc, title, drawn)
            run.resize(proc, title, *CPU_WINDOW)
            share = run.cpu(proc, title + ' %dx%d' % CPU_WINDOW, opts.cpu_seconds)
        finally:
            try:
                run.stop(proc, title)
            finally:
                if run._display is not None:
                    run._display.close()
    return first, window, picture, share


# The 3-D windows, each as its case sets it up, with the frames its world draws counted: the
# world writes a debug line per frame drawn, turned on through the logging rules, and the lines
# in the program's error output are counted over the measuring window.
FRAME_RULES = 'velkor.world.frames.debug=true'
FRAME_LINE = b'velkor.world.frames: frame'
SCENE_SETTLE = 4   # seconds after the scene shows: its caption goes and a still world rests


def frames_drawn(proc):
    with open(proc.err_file.name, 'rb') as f:
        return f.read().count(FRAME_LINE)


def cpu_and_frames(run, proc, name, seconds):
    """(cpu %, frames drawn a second) over one window."""
    with run.cpu_over(proc, name) as figure:
        f0, t0 = frames_drawn(proc), time.monotonic()
        time.sleep(seconds)   # the measurement window itself
        f1, t1 = frames_drawn(proc), time.monotonic()
    fps = (f1 - f0) / (t1 - t0)
    print('%s: %.1f frames drawn a second' % (name, fps))
    return figure.share, fps


def still_scene(path):
    """The scene file with its tethered transponders' pings switched off (interval 0, the field
    before the picture of each XPDR value), as an operator would edit it."""
    with open(path, 'r', encoding='latin-1', newline='') as f:
        lines = f.read().split('\r\n')
    for i, line in enumerate(lines):
        if line.startswith('XPDR='):
            fields = line.split(',')
            fields[-2] = '0'
            lines[i] = ','.join(fields)
    with open(path, 'w', encoding='latin-1', newline='') as f:
        f.write('\r\n'.join(lines))


def report_videosim(opts):
    """The video simulator with the shipped scene loaded by a replayed peer's log (as the
    videosim case loads it): as shipped, its particles drifting and its transponder pinging
    once a second; then on the same data folder still: the scene's pings switched off and the
    log switching the particles off. Rows of (title, first window s, main window s, scene s,
    cpu %, frames a second)."""
    rows = []
    with tempfile.TemporaryDirectory() as root:
        run = Run(opts, root)
        run.env['QT_LOGGING_RULES'] = FRAME_RULES
        try:
            for title, still in (('VideoSim', False), ('VideoSim (still)', True)):
                target = os.path.join(run.folder, 'videosim%s.V4LOG' % ('-still' if still else ''))
                made = subprocess.run([opts.videosim_log, target] + (['--still'] if still else []),
                                      env=dict(run.env, QT_QPA_PLATFORM='offscreen'),
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240)
                if made.returncode != 0:
                    raise Failure('%s: velkor_videosim_log ended with %d: %s'
                                  % (title, made.returncode, made.stderr.decode(errors='replace')[-2000:]))
                log = made.stdout.decode(errors='replace').strip().splitlines()[-1]
                if still:
                    scene = os.path.join(run.env['XDG_DATA_HOME'], 'Velkor', 'Scenes', 'SimV4_3.ini')
                    if not os.path.isfile(scene):
                        raise Failure('%s: no scene at %s after the first run' % (title, scene))
                    still_scene(scene)
                proc = run.start([log])
                try:
                    first, window, _ = run.startup(proc, title)
                    run.replay(proc, title, log)
                    # The replay window may still be the larger: never take it for the main one.
                    run.resize(proc, title, *CPU_WINDOW, besides=os.path.basename(log))
                    box = window_box(run, proc, besides=os.path.basename(log))
                    replay_window = window_titled(run, os.path.basename(log))
                    hole = None
                    if replay_window is not None:
                        r = replay_window.get_geometry()
                        hole = (r.x, r.y, r.x + r.width - 1, r.y + r.height - 1)
                    run.wait_for_grab(proc, title, lambda g: videosim_scene(g, box, hole), 60, 'scene drawn')
                    picture = time.monotonic() - proc.started
                    time.sleep(SCENE_SETTLE)
                    share, fps = cpu_and_frames(run, proc, title + ' %dx%d' % CPU_WINDOW, opts.cpu_seconds)
                finally:
                    run.stop(proc, title)
                rows.append((title, first, window, picture, share, fps))
        finally:
            if run._display is not None:
                run._display.close()
    return rows


def report_positioning3d(opts):
    """The 3-D positioning window with live fixes and its chart, as the positioning3d case sets
    them up: fresh settings from a first start, the fixed-datum job with its chart, the hub's
    links (`velkor_pty_head --hub`). One row, as report_videosim's."""
    title = '3-D Positioning'
    with tempfile.TemporaryDirectory() as root:
        run = Run(opts, root)
        run.env['QT_LOGGING_RULES'] = FRAME_RULES
        try:
            proc = run.start([POSITIONING3D_APP])
            try:
                wait_for(lambda: run.main_window(proc), 60, '%s: no main window on the first start' % title)
            finally:
                run.stop(proc, title + ' (first start)')
            wait_for(lambda: os.path.exists(run.hive), 10, '%s: no settings hive after the first start' % title)
            with positioning_hub(run) as (hub, control, data):
                to_positioning_hub(run.hive, run.folder, control, data)
                write_hive(run.hive, to_job_chart(read_hive(run.hive), os.path.join(run.folder, 'charts3d')))
                proc = run.start([POSITIONING3D_APP])
                try:
                    first, window, _ = run.startup(proc, title)
                    heard(hub, title)
                    run.resize(proc, title, *CPU_WINDOW)

                    def chart(g):
                        box = window_box(run, proc)
                        return box and min(quadrant_shares(g, box).values()) >= QUADRANT_MIN_SHARE
                    run.wait_for_grab(proc, title, chart, 90, 'chart drawn')
                    picture = time.monotonic() - proc.started
                    time.sleep(SCENE_SETTLE)
                    share, fps = cpu_and_frames(run, proc, title + ' %dx%d' % CPU_WINDOW, opts.cpu_seconds)
                finally:
                    run.stop(proc, title)
        finally:
            if run._display is not None:
                run._display.close()
    return [(title, first, window, picture, share, fps)]


# Each: its rows' titles, what it needs, and the function that measures them.
REPORT_WORLDS = (
    (('3-D Positioning',), 'pty_head', report_positioning3d),
    (('VideoSim', 'VideoSim (still)'), 'videosim_log', report_videosim),
)


# The machine's floor: a bare window doing the least a waterfall does per line (velkor_paint_floor),
# at the rates the applications get new data: the Sonar's frames and the SB Profiler's lines.
FLOOR_RATES = (15, 24)


def floor_one(opts, rate):
    """The floor program at rate lines a second, measured as an application is: its cpu %."""
    name = 'bare window, %d lines a second' % rate
    with tempfile.TemporaryDirectory() as root:
        run = Run(opts, root)
        proc = subprocess.Popen([opts.floor_exe, str(rate)], env=run.env, stdout=subprocess.DEVNULL)
        proc.started = time.monotonic()
        try:
            run.startup(proc, name)
            run.resize(proc, name, *CPU_WINDOW)
            return run.cpu(proc, name, opts.cpu_seconds)
        finally:
            proc.terminate()
            proc.wait()
            if run._display is not None:
                run._display.close()


def cpu_report(opts):
    """Every shipped application's processor use at 1200 x 900 and its start-up, as a table (only
    those --cpu-apps names, when given); judges nothing. Exit 1 when an application could not be
    measured."""
    load_before = os.getloadavg()
    wanted = lambda title: opts.cpu_apps is None or title in opts.cpu_apps
    rows, worlds, faults = [], [], 0
    for title, args, drawn in REPORT_APPS:
        if not wanted(title):
            continue
        if args is None and not opts.pellix_exe:
            rows.append((title, 'no --pellix-exe', '', '', '', ''))
            continue
        try:
            first, window, picture, share = report_one(opts, title, args, drawn)
            rows.append((title, '%.1f' % share, '%.2f' % first, '%.2f' % window,
                         '-' if picture is None else '%.2f' % picture,
                         '-' if picture is None else '%.2f' % (picture - window)))
        except (Failure, Refused) as e:
            faults += 1
            sys.stderr.write('end to end: cpu report: %s\n' % e)
            rows.append((title, 'not measured', '', '', '', ''))
    for titles, needs, measure in REPORT_WORLDS:
        if not any(wanted(t) for t in titles):
            continue
        if not getattr(opts, needs):
            rows.extend((t, 'no --%s' % needs.replace('_', '-'), '', '', '', '') for t in titles)
            continue
        try:
            for title, first, window, picture, share, fps in measure(opts):
                rows.append((title, '%.1f' % share, '%.2f' % first, '%.2f' % window, '%.2f' % picture,
                             '%.2f' % (picture - window)))
                worlds.append((title, share, fps))
        except (Failure, Refused) as e:
            faults += 1
            sys.stderr.write('end to end: cpu report: %s\n' % e)
            rows.extend((t, 'not measured', '', '', '', '') for t in titles)
    floors = []
    for rate in FLOOR_RATES:
        if not opts.floor_exe:
            floors.append((rate, 'no --floor-exe'))
            continue
        try:
            floors.append((rate, '%.1f' % floor_one(opts, rate)))
        except Failure as e:
            faults += 1
            sys.stderr.write('end to end: cpu report: %s\n' % e)
            floors.append((rate, 'not measured'))
    load_after = os.getloadavg()
    print()
    print('cpu report: whole process (user and system, from /proc) over %.0f s at %d x %d on the simulated card;'
          % ((opts.cpu_seconds,) + CPU_WINDOW))
    print('start-up: seconds from the start to the first window mapped (the splash, where there is one), to')
    print('the main window mapped and to the first picture drawn (its grain a screen grab, some tenths of a')
    print('second; "-" where the window is all it waits for), and from the main window to that picture')
    print()
    head = ('application', 'cpu, % of one core', 'first window, s', 'main window, s', 'first picture, s',
            'picture after main, s')
    print('| %-18s | %18s | %15s | %14s | %16s | %21s |' % head)
    print('|%s|%s:|%s:|%s:|%s:|%s:|' % ('-' * 20, '-' * 19, '-' * 16, '-' * 15, '-' * 17, '-' * 22))
    for row in rows:
        print('| %-18s | %18s | %15s | %14s | %16s | %21s |' % row)
    print()
    print('the machine\'s floor, measured the same way: a bare window that scrolls by a column, paints it and')
    print('shows a new read-out text at each wake of its data thread, and does nothing else (velkor_paint_floor)')
    print()
    for rate, share in floors:
        print('| %-32s | %18s |' % ('%d lines a second' % rate, share))
    if worlds:
        floor = dict(floors).get(FLOOR_RATES[-1])
        floor = float(floor) if floor and floor.replace('.', '', 1).isdigit() else None
        print()
        print('the 3-D windows beside it: the frames their world drew a second over the same window (a line of')
        print('velkor.world.frames per frame) and their cpu as times the floor at %d lines a second' % FLOOR_RATES[-1])
        print()
        print('| %-32s | %18s | %15s | %15s |' % ('application', 'cpu, % of one core', 'frames a second',
                                                  'times the floor'))
        print('|%s|%s:|%s:|%s:|' % ('-' * 34, '-' * 19, '-' * 16, '-' * 16))
        for title, share, fps in worlds:
            print('| %-32s | %18.1f | %15.1f | %15s |' % (title, share, fps,
                                                          '%.2f' % (share / floor) if floor else '-'))
    print()
    print('load average (1, 5, 15 min): %.2f %.2f %.2f before, %.2f %.2f %.2f after; %d processors'
          % (load_before + load_after + (os.cpu_count(),)))
    return 1 if faults else 0


# --- the replay report ------------------------------------------------------------------------

# One window holding the Sonar, Profiler and Sidescan panes side by side, each pane's settings
# those of the shipped application of its name, as an operator would put them together.
REPLAY_APP = 'Three Heads'
REPLAY_PANES = (('Sonar', 'Apps\\Sonar\\Sonar'), ('Profiler', 'Apps\\Profiler\\Profiler'),
                ('Sidescan', 'Apps\\Sidescan\\Sidescan'))
REPLAY_LAYOUT = '3,2,33,67,%s,,,' % ','.join(p for p, _ in REPLAY_PANES)
REPLAY_LOG_SECONDS = 60
OP_REPLAY_FILE, OP_REPLAY_STARTED = 25, 26
OP_GET_LOG_INFO, OP_LOG_INFO, OP_SET_LOG_INFO = 37, 38, 39


def to_three_panes(text):
    """The settings plus REPLAY_APP, made current."""
    text = set_values(text, 'Apps\\' + REPLAY_APP, {'Access': 'hex:01', 'AppConfig': '"%s"' % REPLAY_LAYOUT})
    for pane, source in REPLAY_PANES:
        values = {n: hive_value(text, source, n) for n in hive_names(text, source)}
        if not values:
            raise Failure('replay report: the settings hold no %s to copy' % source)
        text = set_values(text, 'Apps\\%s\\%s' % (REPLAY_APP, pane), values)
    return text


def log_span(path):
    """(seconds from the first record's time to the last's, records) of a closed log."""
    times = [struct.unpack_from('<d', rec, 2)[0] for _, _, _, rec in log_records(path)]
    if len(times) < 2:
        raise Failure('%s: %d records' % (path, len(times)))
    return (times[-1] - times[0]) * 86400.0, len(times)


def log_for(run, proc, name, seconds):
    """A log started over port 4001, stopped `seconds` later; its path once it has closed."""
    with run.command_client(proc, name) as client:
        log = run.start_log(client, name)
    time.sleep(seconds)   # the log's span itself
    # A new connection: the server drops one that has been silent for a minute.
    with run.command_client(proc, name) as client:
        client.sendall(frame(OP_STOP_LOG))
        wait_for(lambda: log_closed(log), 20, '%s: the log %s is still open after the stop command' % (name, log))
    return log


def timed_replay(run, proc, name, log):
    """The log replayed at the fastest speed over port 4001: (seconds, cpu % of one core) from
    the notice that it started (sent once its panes are built, before the first record) to the
    notice that it paused at its last record."""
    def ticks():
        with open('/proc/%d/stat' % proc.pid) as f:
            fields = f.read().rsplit(')', 1)[1].split()
        return int(fields[11]) + int(fields[12])   # utime, stime
    info = command_text(run, proc, name, OP_GET_LOG_INFO, OP_LOG_INFO).split(',')
    if len(info) < 5:
        raise Failure('%s: the log settings %r hold no replay speed' % (name, ','.join(info)))
    info[4] = '0'   # the fastest
    state = argparse.Namespace(seen=0, start=None, ticks=0, end=None, used=0)

    def ended(packets):
        for at, op, payload in packets[state.seen:]:
            if state.start is None:
                if op == OP_REPLAY_STARTED:
                    state.start, state.ticks = at, ticks()
            elif op == OP_REPLAY_PAUSE and payload[:1] == b'\1':
                state.end, state.used = at, ticks() - state.ticks
                break
        state.seen = len(packets)
        return state.end is not None
    with run.command_client(proc, name) as client:
        client.sendall(frame(OP_SET_LOG_INFO, ','.join(info).encode() + b'\0'))
        client.sendall(frame(OP_REPLAY_FILE, log.encode() + b'\0'))
        read_commands(client, 600, ended)
    if state.end is None:
        raise Failure('%s: the replay %s' % (name, 'did not start' if state.start is None
                                             else 'did not reach its end within 600 s'))
    seconds = state.end - state.start
    return seconds, state.used / os.sysconf('SC_CLK_TCK') / seconds * 100


def replay_report(opts):
    """A log of the Sonar, Profiler and Sidescan panes in one window on the simulated card, 60 s
    long, replayed at the fastest speed in the console that wrote it; prints the log's span and
    records, the replay's time, how many times real time that is and the process's processor use
    over it, and the console's start-up. Judges nothing; exit 1 when it could not measure."""
    name = 'replay report'
    load_before = os.getloadavg()
    with tempfile.TemporaryDirectory() as root:
        run = Run(opts, root)
        try:
            install_settings(run, 'Sonar', name)
            write_hive(run.hive, to_three_panes(read_hive(run.hive)))
            proc = run.start([REPLAY_APP])
            try:
                first, window, picture = run.startup(proc, name, sonar_echoes, 'first ping drawn')
                run.resize(proc, name, *CPU_WINDOW)
                log = log_for(run, proc, 'three-heads', REPLAY_LOG_SECONDS)
                span, records = log_span(log)
                print('%s: log %s, %.1f s, %d records' % (name, log, span, records))
                seconds, share = timed_replay(run, proc, name, log)
                drawn = run.grab(name).echo_share(SONAR_BACKGROUND) or 0.0
            finally:
                run.stop(proc, name)
        except (Failure, Refused) as e:
            sys.stderr.write('end to end: replay report: %s\n' % e)
            return 1
        finally:
            if run._display is not None:
                run._display.close()
    load_after = os.getloadavg()
    print()
    print('replay report: %s (%s panes in one window at %d x %d on the simulated card)'
          % ((REPLAY_APP, ', '.join(p for p, _ in REPLAY_PANES)) + CPU_WINDOW))
    print('  start-up: first window mapped after %.2f s, main window after %.2f s, first ping drawn after %.2f s'
          % (first, window, picture))
    print('  log: %.1f s, %d records' % (span, records))
    print('  replay at the fastest speed: %.3f s, %.1f times real time, %d records a second'
          % (seconds, span / seconds, records / seconds))
    print('  cpu over the replay: %.1f %% of one core (whole process, user and system)' % share)
    print('  after it: echo greys on %.1f %% of the panes\' pictures' % (drawn * 100))
    print('  (timed from the notice that the replay started, its panes built, to the notice that it')
    print('  paused at its last record)')
    print('load average (1, 5, 15 min): %.2f %.2f %.2f before, %.2f %.2f %.2f after; %d processors'
          % (load_before + load_after + (os.cpu_count(),)))
    return 0


# --- the driver -------------------------------------------------------------------------------

def list_cases():
    lines = ['cases:']
    for name, fn in CASES.items():
        lines.append('  %-10s %s' % (name, (fn.__doc__ or '').strip().split('\n')[0]))
    return '\n'.join(lines) + '\n'


def main():
    ap = argparse.ArgumentParser(description='Velkor from outside, one case per application.')
    ap.add_argument('--case', help='the case to run: ' + ', '.join(CASES))
    ap.add_argument('--cpu-report', action='store_true',
                    help='instead of a case, every shipped application\'s cpu at 1200 x 900 and start-up, as a table')
    ap.add_argument('--replay-report', action='store_true',
                    help='instead of a case, time the replay of a 60 s log of three panes at the fastest speed')
    ap.add_argument('--exe', default=os.environ.get('VELKOR_EXE'),
                    help='the Velkor program run.sh starts (default: $VELKOR_EXE)')
    ap.add_argument('--pty-head', help='the simulated head behind a pseudo-terminal (velkor_pty_head)')
    ap.add_argument('--usbl-log', help='the program that writes a log of the positioning road (velkor_usbl_log)')
    ap.add_argument('--chart-grab', help='the program that shows an operator\'s chart files (velkor_chart_grab)')
    ap.add_argument('--scene-render', help='the program that draws the default scene to a picture (velkor_scene_render)')
    ap.add_argument('--videosim-log', help='the program that writes a log of a video simulator peer (velkor_videosim_log)')
    ap.add_argument('--pellix-exe', default=os.environ.get('PELLIX_EXE'),
                    help='the Pellix program pellix.sh starts (default: $PELLIX_EXE)')
    ap.add_argument('--floor-exe', help='for --cpu-report, the bare window measured as the machine\'s floor '
                    '(velkor_paint_floor)')
    ap.add_argument('--cpu-apps', help='for --cpu-report, only these applications (titles as the table shows '
                    'them, comma separated); the floor is measured whenever --floor-exe is given')
    ap.add_argument('--cpu-seconds', type=float, default=20.0,
                    help='the window of each cpu measurement, in seconds (default 20)')
    ap.add_argument('--keep', help='a folder to keep the grabs and logs in')
    opts = ap.parse_args()

    if sum(map(bool, (opts.case, opts.cpu_report, opts.replay_report))) > 1:
        sys.stderr.write('end to end: give one of --case, --cpu-report and --replay-report\n')
        return 2
    if opts.case not in CASES and not opts.cpu_report and not opts.replay_report:
        sys.stderr.write('end to end: %s\n%s' % ('no case given' if opts.case is None
                                                  else 'unknown case %r' % opts.case, list_cases()))
        return 2
    if not opts.exe:
        sys.stderr.write('end to end: no program: give --exe or set VELKOR_EXE\n')
        return 2
    if opts.cpu_seconds <= 0:
        sys.stderr.write('end to end: --cpu-seconds must be above 0\n')
        return 2
    if opts.cpu_apps is not None:
        opts.cpu_apps = [t.strip() for t in opts.cpu_apps.split(',') if t.strip()]
        known = [t for t, _, _ in REPORT_APPS] + [t for ts, _, _ in REPORT_WORLDS for t in ts]
        unknown = [t for t in opts.cpu_apps if t not in known]
        if unknown:
            sys.stderr.write('end to end: --cpu-apps: unknown %s; the applications are %s\n'
                             % (', '.join(unknown), ', '.join(known)))
            return 2
    opts.exe = os.path.abspath(opts.exe)
    if opts.pellix_exe:
        opts.pellix_exe = os.path.abspath(opts.pellix_exe)
    if opts.floor_exe:
        opts.floor_exe = os.path.abspath(opts.floor_exe)
    if port_held(COMMAND_PORT):
        sys.stderr.write('end to end: port %d is held by another program; end it first (nothing started)\n'
                         % COMMAND_PORT)
        return 2
    if opts.cpu_report:
        return cpu_report(opts)
    if opts.replay_report:
        return replay_report(opts)
    with tempfile.TemporaryDirectory() as root:
        try:
            CASES[opts.case](Run(opts, root))
        except Refused as e:
            sys.stderr.write('end to end: %s: %s\n' % (opts.case, e))
            return 2
        except Failure as e:
            sys.stderr.write('end to end: %s: %s\n' % (opts.case, e))
            return 1
    print('end to end: %s passed' % opts.case)
    return 0


if __name__ == '__main__':
    sys.exit(main())
