"""The pointer, driven through the X server's XTest extension as a user's hand would drive it:
motion and button events that every client sees as real input."""

import ctypes

from .waiting import wait_until

_x11 = ctypes.CDLL("libX11.so.6")
_xtst = ctypes.CDLL("libXtst.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]


class Pointer:
    """One connection to the display named by DISPLAY; close() or use it in a with block."""

    def __init__(self):
        self._display = _x11.XOpenDisplay(None)
        if not self._display:
            raise RuntimeError("cannot open the X display")
        self.x = self.y = 0

    def close(self):
        if self._display:
            _x11.XCloseDisplay(self._display)
            self._display = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def move(self, x, y):
        _xtst.XTestFakeMotionEvent(self._display, -1, int(x), int(y), 0)
        _x11.XSync(self._display, 0)
        self.x, self.y = int(x), int(y)

    def glide(self, x, y, steps=12):
        """Moves in a straight line, one motion event a step, as a hand does."""
        x0, y0 = self.x, self.y
        for i in range(1, steps + 1):
            self.move(x0 + (x - x0) * i / steps, y0 + (y - y0) * i / steps)

    def press(self, button=1):
        _xtst.XTestFakeButtonEvent(self._display, button, 1, 0)
        _x11.XSync(self._display, 0)

    def release(self, button=1):
        _xtst.XTestFakeButtonEvent(self._display, button, 0, 0)
        _x11.XSync(self._display, 0)

    def drag(self, start, end, started, arrived, timeout_s=20):
        """Drags with button 1 from `start` to `end`: presses, stirs until `started()` holds (the
        drag has begun), glides to `end`, stirs there until `arrived()` holds, releases. A drag
        moves only while the pointer does, so each wait moves it a pixel to and fro."""
        def stir_until(probe, what):
            x, y = self.x, self.y
            moves = [0]

            def step():
                moves[0] += 1
                self.move(x + moves[0] % 2, y)
                return probe()

            return wait_until(step, timeout_s, what)

        self.move(*start)
        self.press()
        try:
            self.glide(start[0] + 12, start[1] + 12, steps=6)
            stir_until(started, "the drag to begin")
            self.glide(*end)
            stir_until(arrived, "the drag to arrive at %r" % (end,))
        finally:
            self.release()
