import QtQuick 2.15
import QtTest 1.15

// The keyboard in prompts and on buttons: focus goes into a prompt and stays there,
// Return presses the focused or the default button, Escape cancels.
WindowTestCase {
    name: "Keyboard"

    function isInside(item, ancestor) {
        for (var p = item; p; p = p.parent) {
            if (p === ancestor)
                return true;
        }
        return false;
    }

    function openPrompt() {
        _data.presentOutputs = ["/music/a-converted.wav"];
        addFiles(["/music/a.flac", "/music/b.wav"]);
        convert();
        var dialog = findChild(win, "overwriteDialog");
        tryVerify(function () { return dialog.opened; }, 2000);
        return dialog;
    }

    function test_focus_moves_into_the_prompt_and_stays() {
        var dialog = openPrompt();
        var overwrite = findChild(dialog, "overwriteButton");
        tryVerify(function () { return overwrite.activeFocus; }, 2000, "focus is not on the default button");
        verify(overwrite.Accessible.defaultButton);
        for (var i = 0; i < 12; ++i) {
            keyClick(Qt.Key_Tab);
            verify(isInside(win.activeFocusItem, dialog.contentItem.parent),
                   "Tab left the prompt for " + win.activeFocusItem);
        }
        // The window's own keys wait: Ctrl+O, Delete and Space reach nothing behind it.
        keyClick(Qt.Key_O, Qt.ControlModifier);
        keyClick(Qt.Key_Delete);
        compare(win.files.count, 2);
        verify(dialog.opened);
    }

    function test_return_presses_a_button_data() {
        return [
            { tag: "the default button", tabs: 0, sent: ["/music/a.flac", "/music/b.wav"] },
            { tag: "the focused button", focus: "skipExistingButton", sent: ["/music/b.wav"] }
        ];
    }
    function test_return_presses_a_button(row) {
        var dialog = openPrompt();
        var target = row.focus ? findChild(dialog, row.focus) : findChild(dialog, "overwriteButton");
        tryVerify(function () { return findChild(dialog, "overwriteButton").activeFocus; }, 2000);
        if (row.focus) {
            for (var i = 0; i < 8 && !target.activeFocus; ++i)
                keyClick(Qt.Key_Tab);
            verify(target.activeFocus, "Tab never reached " + row.focus);
        }
        keyClick(Qt.Key_Return);
        tryVerify(function () { return !dialog.visible; }, 2000);
        compare(_data.convertCalls, 1);
        compare(_data.lastFields.slice(7), row.sent);
    }

    function test_escape_cancels_the_prompt() {
        var dialog = openPrompt();
        tryVerify(function () { return findChild(dialog, "overwriteButton").activeFocus; }, 2000);
        keyClick(Qt.Key_Escape);
        tryVerify(function () { return !dialog.visible; }, 2000);
        compare(_data.convertCalls, 0);
        verify(!win.batch.running);
    }

    // Outside prompts too, Return presses the button that has focus.
    function test_return_on_a_focused_button() {
        addFiles(["/music/a.flac"]);
        var about = child("aboutButton");
        for (var i = 0; i < 40 && !about.activeFocus; ++i)
            keyClick(Qt.Key_Tab);
        verify(about.activeFocus);
        keyClick(Qt.Key_Return);
        var dialog = findChild(win, "aboutDialog");
        tryVerify(function () { return dialog.opened; }, 2000);
        tryVerify(function () { return findChild(dialog, "aboutClose").activeFocus; }, 2000);
        keyClick(Qt.Key_Return);
        tryVerify(function () { return !dialog.visible; }, 2000);
    }

    function tabTo(name) {
        var item = child(name);
        for (var i = 0; i < 60 && !item.activeFocus; ++i)
            keyClick(Qt.Key_Tab);
        verify(item.activeFocus, "Tab never reached " + name);
        return item;
    }

    // The focus ring shows on the focused control even when it is also the checked one.
    function test_focus_ring_on_checked_controls_data() {
        return [
            { tag: "the selected preset", name: "preset_cd" },
            { tag: "the selected radio", name: "besideInputs" },
            { tag: "a plain button", name: "addFolder" }
        ];
    }
    function test_focus_ring_on_checked_controls(row) {
        var item = tabTo(row.name);
        var ring = findChild(item, "focusRing");
        verify(ring !== null, "no focus ring on " + row.name);
        verify(ring.visible, "the focus ring is hidden on " + row.name);
        keyClick(Qt.Key_Tab);
        verify(!ring.visible, "the focus ring stays after focus left " + row.name);
    }

    // Rows take focus and are selected from the keyboard; the row with focus says so to
    // screen readers.
    function test_rows_are_selected_from_the_keyboard() {
        addFiles(["/music/a.flac", "/music/b.wav", "/music/c.ogg"]);
        var view = tabTo("fileList");
        compare(view.currentIndex, 0);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Space);
        compare(win.files.selectedCount, 1);
        verify(rowAt(1).selected);
        var row = rowItem(1);
        verify(row.Accessible.focused, "the current row is not reported focused");
        verify(row.Accessible.selected);
        keyClick(Qt.Key_Delete);
        compare(win.files.count, 2);
        compare(rowAt(1).path, "/music/c.ogg");
    }
}
