"""The converter's real window under X, driven through the accessibility bus by the
names and roles a screen reader gets, with the real Qt dialogs and the real converter.

Run by CTest as (the session bus inside the X server, so that the accessibility
registry can type on that display):
    xvfb-run -a dbus-run-session -- /usr/bin/python3 test_window.py <converter executable>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import wave

import pyatspi

from a11y import App, do_action, enabled, find, find_all, focus, press_key, replace_text, \
    showing, states, text_of, type_text, wait_for

EXECUTABLE = None


def sox(*args):
    subprocess.run(["sox", *args], check=True, capture_output=True)


def viewable_windows():
    """The ids of the top-level X windows now on screen (mapped and viewable)."""
    listing = subprocess.run(["xwininfo", "-root", "-children"], check=True, capture_output=True, text=True).stdout
    ids = [line.split()[0] for line in listing.splitlines() if line.strip().startswith("0x")]
    shown = []
    for wid in ids:
        info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
        if "IsViewable" in info:
            shown.append(wid)
    return shown


def frames(path):
    with wave.open(path, "rb") as w:
        return w.getnframes(), w.getframerate(), w.getnchannels(), w.getsampwidth()


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vtc-window-")
        for d in ("in/sub", "out", "elsewhere", "config"):
            os.makedirs(os.path.join(self.root, d))
        # Two inputs with one name and different lengths, so their outputs tell them apart.
        sox("-n", "-r", "44100", "-c", "2", "-b", "16", self.path("in/song.aiff"), "synth", "1", "sine", "440")
        sox("-n", "-r", "48000", "-c", "1", "-b", "16", self.path("in/sub/song.flac"), "synth", "2", "sine", "330")
        sox("-n", "-r", "22050", "-c", "1", "-b", "16", self.path("elsewhere/other.wav"), "synth", "0.5", "sine", "220")
        self.app = None

    def tearDown(self):
        if self.app:
            self.app.close()
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, rel):
        return os.path.join(self.root, rel)

    def start(self, home):
        self.app = App(EXECUTABLE, {"HOME": self.path(home), "XDG_CONFIG_HOME": self.path("config")})
        return self.app.window

    def button(self, name, root=None):
        return find(root or self.app.window, "push button", name)

    def rows(self):
        files = find(self.app.window, "list", "Files to convert")
        return [n.name for n in find_all(files, role="list item")]

    # In a folder dialog: highlights the entry `name` by typing its name in the file list,
    # then presses the dialog's Choose button.
    def choose_in_dialog(self, title, name):
        dialog = find(self.app.root, "dialog", title)
        view = self.file_view(dialog)
        entry = find(view, None, name)
        do_action(entry, "Toggle")
        wait_for(lambda: states(entry).contains(pyatspi.STATE_SELECTED), 10)
        do_action(find(dialog, "push button", "Choose"), "Press")
        wait_for(lambda: not find_all(self.app.root, role="dialog", name=title), 10)

    def file_view(self, dialog):
        def view():
            """the folder dialog's list of files"""
            for role in ("tree", "table", "list"):
                for node in find_all(dialog, role=role, name="Files"):
                    if node.childCount > 0 and showing(node.parent):
                        return node
            return None
        return wait_for(view, 10)

    # Every control a user can reach is named as it is shown, and says when it is disabled.
    def test_controls_are_named_and_report_their_state(self):
        window = self.start("in")
        expected_disabled = {"Remove": True, "Clear all": True, "Convert": True,
                             "Add files…": False, "Add folder…": False, "About": False}
        for name, disabled in expected_disabled.items():
            b = self.button(name)
            self.assertEqual(not enabled(b), disabled, name)
        for role, name in [("text", "Sample rate"), ("text", "Channels"), ("combo box", "Bit depth"),
                           ("text", "Name suffix"), ("text", "Output folder"),
                           ("radio button", "Beside each input file"), ("radio button", "Into"),
                           ("check box", "CD"), ("check box", "Custom"), ("list", "Files to convert"),
                           ("push button", "Choose…")]:
            find(window, role, name)
        for role in ("push button", "check box", "radio button", "text", "combo box", "list"):
            for node in find_all(window, role=role):
                self.assertTrue(node.name, "a %s without a name" % role)
        self.assertFalse(enabled(find(window, "text", "Output folder")))

    # "Into" follows a screen reader's Toggle action, and so does the folder field.
    def test_into_follows_its_toggle_action(self):
        window = self.start("in")
        into = find(window, "radio button", "Into")
        do_action(into, "Toggle")
        wait_for(lambda: states(into).contains(pyatspi.STATE_CHECKED), 5)
        wait_for(lambda: enabled(find(window, "text", "Output folder")), 5)
        beside = find(window, "radio button", "Beside each input file")
        self.assertFalse(states(beside).contains(pyatspi.STATE_CHECKED))

    # "Add folder…" with a subfolder highlighted adds that subfolder's files, not its parent's.
    def test_add_folder_takes_the_highlighted_folder(self):
        self.start("in")
        do_action(self.button("Add folder…"), "Press")
        self.choose_in_dialog("Add every audio file in a folder", "sub")
        wait_for(lambda: len(self.rows()) == 1, 15)
        self.assertTrue(self.rows()[0].startswith("song.flac"), self.rows())

    # A folder typed into the dialog while its completion list is open is taken, and the
    # completion list does not stay on screen once the dialog has closed.
    def test_typed_folder_with_completion_open(self):
        self.start("")
        before = viewable_windows()
        do_action(self.button("Add folder…"), "Press")
        title = "Add every audio file in a folder"
        dialog = find(self.app.root, "dialog", title)
        field = find(dialog, "text", "Directory:")
        focus(field)
        type_text(self.path("in/su"))
        # The dialog and its completion list are on screen.
        wait_for(lambda: len(viewable_windows()) >= len(before) + 2, 10)
        type_text("b")
        wait_for(lambda: text_of(field) == self.path("in/sub"), 5)
        do_action(find(dialog, "push button", "Choose"), "Press")
        wait_for(lambda: not find_all(self.app.root, role="dialog", name=title), 10)
        wait_for(lambda: len(self.rows()) == 1, 15)
        self.assertTrue(self.rows()[0].startswith("song.flac"), self.rows())
        wait_for(lambda: viewable_windows() == before, 5)

    # "Into… Choose…" with a folder highlighted takes that folder.
    def test_output_folder_takes_the_highlighted_folder(self):
        window = self.start("")
        do_action(self.button("Choose…"), "Press")
        self.choose_in_dialog("Choose the output folder", "out")
        field = find(window, "text", "Output folder")
        wait_for(lambda: text_of(field) == self.path("out"), 10)
        self.assertTrue(states(find(window, "radio button", "Into")).contains(pyatspi.STATE_CHECKED))

    # Two inputs named alike into one folder: the prompt names the other file, takes the
    # keyboard, offers Keep both by default, and both outputs end up on disk, each with
    # its own audio.
    def test_twins_keep_both_outputs(self):
        window = self.start("")
        do_action(self.button("Add folder…"), "Press")
        self.choose_in_dialog("Add every audio file in a folder", "in")
        wait_for(lambda: len(self.rows()) == 2, 15)
        do_action(self.button("Choose…"), "Press")
        self.choose_in_dialog("Choose the output folder", "out")
        replace_text(find(window, "text", "Name suffix"), "-cd")

        do_action(self.button("Convert 2 files"), "Press")
        dialog = find(window, "dialog", "An output name is taken by another file")
        keep = find(dialog, "push button", "Keep both")
        wait_for(lambda: states(keep).contains(pyatspi.STATE_FOCUSED), 10)
        self.assertTrue(states(keep).contains(pyatspi.STATE_IS_DEFAULT))
        self.assertFalse(enabled(find(dialog, "push button", "Overwrite")))
        owner = self.path("in/song.aiff")
        self.assertTrue(find_all(dialog, contains=owner), "the prompt does not name " + owner)
        press_key("Return")

        wait_for(lambda: find_all(window, role="label", name="2 converted"), 60)
        self.assertEqual(frames(self.path("out/song-cd.wav")), (44100, 44100, 2, 2))
        self.assertEqual(frames(self.path("out/song-cd (2).wav")), (88200, 44100, 2, 2))
        rows = self.rows()
        self.assertEqual(len(rows), 2)
        self.assertTrue(all(", Done" in r for r in rows), rows)
        self.assertFalse(enabled(self.button("Convert")))


if __name__ == "__main__":
    EXECUTABLE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
