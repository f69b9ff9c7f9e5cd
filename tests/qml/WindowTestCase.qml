import QtQuick 2.15
import QtTest 1.15

// A test case with a fresh instance of the real window for every test, and helpers that
// drive it the way a user does: clicks, typed text, keys.
TestCase {
    id: testCase

    property var win: null
    property Component windowComponent: Qt.createComponent(mainDocument)

    when: windowShown

    function init() {
        _data.reset();
        warningLog.take();
        compare(windowComponent.status, Component.Ready, windowComponent.errorString());
        win = createTemporaryObject(windowComponent, testCase);
        verify(win !== null, "the window document did not load");
        win.requestActivate();
        tryVerify(function () { return win.active; }, 2000, "the window never became active");
    }

    function cleanup() {
        compare(warningLog.take(), [], "QML warnings during the test");
        win = null;
    }

    // Another instance of the window, as when the program starts again.
    function newWindow() {
        var other = createTemporaryObject(windowComponent, testCase);
        verify(other !== null, "the window document did not load");
        return other;
    }

    function child(name) {
        var item = findChild(win.contentItem, name);
        verify(item !== null, "no item named " + name);
        return item;
    }

    function click(name) {
        var item = child(name);
        verify(item.visible && item.enabled, name + " cannot be clicked");
        // Controls that just appeared are placed by the next layout pass, which a loaded
        // machine may run late: click only once no layout is pending and the item has
        // stayed in one place for a few turns of the event loop.
        var last = item.mapToItem(null, 0, 0);
        var still = 0;
        for (var i = 0; i < 200 && still < 3; ++i) {
            wait(10);
            var now = item.mapToItem(null, 0, 0);
            var pending = isPolishScheduled(item) || (item.parent && isPolishScheduled(item.parent));
            still = !pending && now.x === last.x && now.y === last.y ? still + 1 : 0;
            last = now;
        }
        mouseClick(item);
    }

    // Replaces the text of a text field (or an editable combo box) by typing.
    function typeInto(name, text) {
        var item = child(name);
        var input = item.contentItem && item.contentItem.selectAll ? item.contentItem : item;
        mouseClick(input);
        input.selectAll();
        keyClick(Qt.Key_Delete);
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i));
    }

    function addFiles(paths) {
        win.addPaths(paths);
        compare(win.files.count >= paths.length, true);
    }

    function rowAt(i) {
        return win.files.model.get(i);
    }

    // The visible row of the list, for what the user sees of it.
    function rowItem(i) {
        var view = child("fileList");
        view.forceLayout();
        return view.itemAtIndex(i);
    }

    function convert() {
        click("convertButton");
    }
}
