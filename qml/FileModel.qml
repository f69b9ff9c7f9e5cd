import QtQuick 2.15
import VeskTarnel 1.0
import "Logic.js" as Logic

// The files of the window, one row per input path, and which of them are selected. The
// converter names files by their input path, so rows are found by it. Each row also keeps
// its state in the current or last batch; BatchState moves it. The rows live in a table
// of the program's own (FileTable), which does the work over many rows in one pass.
QtObject {
    id: files

    property FileTable model: FileTable {}
    readonly property int count: model.count
    readonly property int selectedCount: model.selectedCount
    readonly property int pendingCount: model.pendingCount
    // Rows whose format is known (or known to be unreadable).
    readonly property int formatsKnown: model.formatsKnown
    // Rows whose last conversion failed.
    readonly property int failedCount: model.failedCount
    // A batch runs over some of the rows (BatchState keeps it): they stay until it ends.
    property bool running: false

    // Adds a path unless it is listed already; answers whether it was added.
    function add(path) {
        return addMany([path]).length === 1;
    }

    // Adds the paths not listed yet in one change of the model (a folder of thousands of
    // files is one insertion, not thousands); answers the paths added.
    function addMany(paths) {
        return model.addMany(paths);
    }

    function indexOf(path) {
        return model.indexOf(path);
    }

    function setFormat(path, format, error) {
        var i = indexOf(path);
        if (i < 0)
            return;
        var seconds = Number(format.durationSeconds);
        model.setValues(i, { formatText: error === "" ? Logic.formatText(format) : "", formatError: error,
                             duration: error === "" && seconds >= 0 ? seconds : -1 });
    }

    function select(index, on) {
        model.setProperty(index, "selected", on);
    }

    function selectOnly(index) {
        model.selectOnly(index);
    }

    function selectRange(from, to) {
        model.selectRange(from, to);
    }

    function selectAll() {
        model.selectAll();
    }

    // Removes the selected rows, except those of a running batch when keepInBatch (their
    // outcome is still to come).
    function removeSelected(keepInBatch) {
        model.removeSelected(!!keepInBatch);
    }

    function clear() {
        model.clear();
    }

    function firstIndexOf(state) {
        return model.firstIndexOf(state);
    }

    function pendingPaths() {
        return model.pendingPaths();
    }

    // The outputs this window wrote from the listed rows: output path -> input path. A
    // row keeps its claim until it writes another output, re-queued or not.
    function writtenOutputs() {
        return model.writtenOutputs();
    }

    // The settings changed (key: target and output as one text): files converted with
    // other settings wait to be converted again, and go back to done when the settings
    // they were converted with come back.
    function requeueFor(key) {
        model.requeueFor(key, qsTr("Converted before with other settings into %1; it converts again with these."));
    }
}
