"""Reading and driving top-level windows through the window manager (openbox in the sandbox):
wmctrl for the window list and requests, xprop for properties, xwininfo for geometry, and
ImageMagick's import for pictures."""

import collections
import os
import re
import subprocess

from .waiting import wait_for_value

# xprop and wmctrl print titles in the locale's encoding.
_UTF8_ENV = dict(os.environ, LC_ALL="C.UTF-8")
Geometry = collections.namedtuple("Geometry", "x y width height viewable")


def _run(*argv, check=True):
    done = subprocess.run(argv, capture_output=True, env=_UTF8_ENV, timeout=20)
    if check and done.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(argv), done.returncode,
                                                   done.stderr.decode(errors="replace")))
    return done.stdout.decode("utf-8", errors="replace")


def client_windows():
    """(window id, pid) of every window the window manager manages, in its order."""
    out = _run("wmctrl", "-lp", check=False)
    windows = []
    for line in out.splitlines():
        parts = line.split(None, 3)
        if len(parts) >= 3:
            windows.append((parts[0], int(parts[2])))
    return windows


def windows_of(pid):
    return [Window(wid) for wid, owner in client_windows() if owner == pid]


def _unquote_xprop(text):
    """xprop writes a string as "..." with \\" \\\\ and octal escapes."""
    raw = bytearray()
    i = 0
    data = text.encode("utf-8")
    while i < len(data):
        c = data[i]
        if c == 0x5C and i + 1 < len(data):  # backslash
            octal = re.match(rb"[0-7]{1,3}", data[i + 1:i + 4])
            if octal:
                raw.append(int(octal.group(0), 8))
                i += 1 + len(octal.group(0))
                continue
            raw.append(data[i + 1])
            i += 2
            continue
        raw.append(c)
        i += 1
    return raw.decode("utf-8", errors="replace")


class Window:
    def __init__(self, wid):
        self.id = wid

    def __repr__(self):
        return "Window(%s)" % self.id

    def __eq__(self, other):
        return isinstance(other, Window) and int(self.id, 16) == int(other.id, 16)

    def __hash__(self):
        return int(self.id, 16)

    def _prop(self, name):
        out = _run("xprop", "-id", self.id, "-notype", name, check=False).strip()
        prefix = name + " = "
        return out[len(prefix):] if out.startswith(prefix) else None

    def state(self):
        """The atoms of _NET_WM_STATE, as a set of names."""
        value = self._prop("_NET_WM_STATE")
        return set(a.strip() for a in value.split(",")) if value else set()

    def activate(self):
        """Brings the window to the front with the focus, through the window manager."""
        _run("wmctrl", "-i", "-a", self.id)

    def is_active(self):
        """Whether the window manager names this window as the active one."""
        out = _run("xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW", check=False)
        match = re.search(r"# (0x[0-9a-fA-F]+)", out)
        return bool(match) and int(match.group(1), 16) == int(self.id, 16)

    def is_maximized(self):
        return {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= self.state()

    def title(self):
        value = self._prop("_NET_WM_NAME") or self._prop("WM_NAME")
        if value is None or not value.startswith('"'):
            return None
        return _unquote_xprop(value[1:-1])

    def min_size_hint(self):
        """(width, height) of the program's minimum size hint, or None."""
        out = _run("xprop", "-id", self.id, "WM_NORMAL_HINTS", check=False)
        match = re.search(r"program specified minimum size: (\d+) by (\d+)", out)
        return (int(match.group(1)), int(match.group(2))) if match else None

    def geometry(self):
        """The client area (inside the frame) in root coordinates."""
        out = _run("xwininfo", "-id", self.id)

        def field(name):
            return int(re.search(r"%s:\s+(-?\d+)" % re.escape(name), out).group(1))

        return Geometry(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                        field("Width"), field("Height"), "IsViewable" in out)

    def size(self):
        g = self.geometry()
        return (g.width, g.height)

    # Requests go through the window manager, as a user's would.
    def unmaximize(self):
        _run("wmctrl", "-ir", self.id, "-b", "remove,maximized_vert,maximized_horz")

    def maximize(self):
        _run("wmctrl", "-ir", self.id, "-b", "add,maximized_vert,maximized_horz")

    def request_size(self, width, height):
        _run("wmctrl", "-ir", self.id, "-e", "0,-1,-1,%d,%d" % (width, height))

    def close(self):
        """Asks the window manager to close the window (WM_DELETE_WINDOW), like the close
        button does."""
        _run("wmctrl", "-ic", self.id)

    def wait_size(self, accept, timeout_s, what):
        return wait_for_value(self.size, accept, timeout_s, what)

    def wait_picture(self, accept, timeout_s, what):
        """The window's (dominant colour, share) once `accept` holds for it: a page has painted
        only when its colours replace the toolkit's window background."""
        return wait_for_value(lambda: self.capture().dominant(), accept, timeout_s, what,
                              poll_s=0.2)

    def capture(self):
        """A picture of the window's client area."""
        argv = ["import", "-window", self.id, "-depth", "8", "ppm:-"]
        return Image.from_ppm(subprocess.run(argv, capture_output=True, check=True,
                                             timeout=30).stdout)


def screenshot(path):
    """Saves a picture of the whole screen."""
    subprocess.run(["import", "-window", "root", path], check=True, capture_output=True,
                   timeout=30)
    return path


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @classmethod
    def from_ppm(cls, data):
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not match or match.group(3) != b"255":
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(match.group(1)), int(match.group(2))
        return cls(width, height, data[match.end():match.end() + width * height * 3])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def colours(self, step=4):
        """How often each colour occurs, sampling every `step`-th pixel of every row."""
        counts = collections.Counter()
        row = self.width * 3
        for y in range(0, self.height, step):
            line = self.rgb[y * row:(y + 1) * row]
            for x in range(0, self.width, step):
                counts[line[x * 3:x * 3 + 3]] += 1
        return {tuple(k): v for k, v in counts.items()}

    def dominant(self):
        """(colour, share of the picture) of the most frequent colour."""
        counts = self.colours()
        colour, n = max(counts.items(), key=lambda kv: kv[1])
        return colour, n / sum(counts.values())
