"""The real window through the accessibility bus, as a screen reader sees it: find
controls by role and name, press them by their actions, type with the keyboard."""

import os
import subprocess
import time

import pyatspi
from gi.repository import GLib


def pump():
    """Lets libatspi take in the bus's news (new applications, changed children): its
    cache of the tree only learns them while the main context runs."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, timeout=20.0, step=0.1):
    """Polls until what() returns something true; returns it, or raises after timeout."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        pump()
        try:
            value = what()
            if value:
                return value
        except Exception as e:  # a node vanished while we looked: look again
            last_error = e
        time.sleep(step)
    raise AssertionError("timed out waiting for %s (%s)" % (getattr(what, "__doc__", None) or what, last_error))


def states(node):
    return node.getState()


def showing(node):
    s = states(node)
    return s.contains(pyatspi.STATE_SHOWING) and s.contains(pyatspi.STATE_VISIBLE)


def enabled(node):
    return states(node).contains(pyatspi.STATE_ENABLED)


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def find_all(root, role=None, name=None, visible=True, contains=None):
    found = []
    for node in walk(root):
        try:
            if role is not None and node.getRoleName() != role:
                continue
            if name is not None and node.name != name:
                continue
            if contains is not None and contains not in (node.name or ""):
                continue
            if visible and not showing(node):
                continue
        except Exception:
            continue
        found.append(node)
    return found


def find(root, role, name, timeout=20.0, **kw):
    def one():
        nodes = find_all(root, role=role, name=name, **kw)
        return nodes[0] if nodes else None
    one.__doc__ = "[%s] %r" % (role, name)
    return wait_for(one, timeout)


def do_action(node, wanted):
    """Runs the node's action called `wanted` (e.g. "Press", "Toggle")."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for i, n in enumerate(names):
        if n.lower() == wanted.lower():
            action.doAction(i)
            return
    raise AssertionError("%r has no action %r, only %r" % (node.name, wanted, names))


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def focus(node):
    node.queryComponent().grabFocus()
    wait_for(lambda: states(node).contains(pyatspi.STATE_FOCUSED), 5)


def type_text(text):
    """Types the text key by key (Latin-1 characters: their keysyms are their codes)."""
    for ch in text:
        pyatspi.Registry.generateKeyboardEvent(ord(ch), None, pyatspi.KEY_SYM)
    time.sleep(0.2)


KEYSYMS = {"Return": 0xFF0D, "Tab": 0xFF09, "Escape": 0xFF1B, "End": 0xFF57,
           "BackSpace": 0xFF08, "space": 0x20, "Down": 0xFF54, "Up": 0xFF52}


def press_key(name):
    """Presses and releases one key by its X keysym name ("Return", "Tab", "End")."""
    pyatspi.Registry.generateKeyboardEvent(KEYSYMS[name], None, pyatspi.KEY_SYM)
    time.sleep(0.15)


def replace_text(node, text):
    """Gives the field keyboard focus and replaces its text by typing, as a user does."""
    focus(node)
    press_key("End")
    for _ in range(len(text_of(node))):
        pyatspi.Registry.generateKeyboardEvent(KEYSYMS["BackSpace"], None, pyatspi.KEY_SYM)
    time.sleep(0.2)
    if text:
        type_text(text)
    wait_for(lambda: text_of(node) == text, 5)


class App:
    """The converter started under the accessibility bus, and its tree."""

    def __init__(self, executable, env):
        full = dict(os.environ)
        full.update(env)
        full["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        full["QT_ACCESSIBILITY"] = "1"
        # A program that starts while the registry is still coming up may never join the
        # bus; it is started again then.
        for attempt in range(3):
            self.process = subprocess.Popen([executable], env=full)
            # The first program brings up the accessibility bus; ask it only afterwards.
            time.sleep(1.0)
            try:
                self.root = wait_for(self._application, 15)
                break
            except AssertionError:
                status = self.process.poll()
                self.close()
                if attempt == 2:
                    seen = [(a.name, a.get_process_id()) for a in pyatspi.Registry.getDesktop(0) if a]
                    raise AssertionError("the converter did not appear on the accessibility bus "
                                         "(exit status %s; seen %r)" % (status, seen))
        self.window = find(self.root, "frame", "Vesk Tarnel Converter", 30)

    def _application(self):
        """the application on the accessibility bus"""
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.process.pid and app.childCount > 0:
                    return app
            except Exception:
                continue
        return None

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
