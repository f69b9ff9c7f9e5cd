import QtQuick 2.15
import "Logic.js" as Logic

// The files of the window, one row per input path, and which of them are selected. The
// converter names files by their input path, so rows are found by it. Each row also keeps
// its state in the current or last batch; BatchState moves it.
QtObject {
    id: files

    property ListModel model: ListModel {}
    property int count: model.count
    property int selectedCount: 0
    property int pendingCount: 0
    // A batch runs over some of the rows (BatchState keeps it): they stay until it ends.
    property bool running: false
    // Rows whose format is known (or known to be unreadable).
    property int formatsKnown: 0

    property var rowOfPath: ({})

    function newRow(path) {
        return { path: path, name: Logic.fileName(path), folder: Logic.folderOf(path),
                 state: "queued", progress: 0, formatText: "", formatError: "", duration: -1,
                 reason: "", outputPath: "", clipped: -1, dithered: false, warnings: "",
                 written: "", doneWith: "", requeued: false,
                 inBatch: false, selected: false };
    }

    // Adds a path unless it is listed already; answers whether it was added.
    function add(path) {
        return addMany([path]).length === 1;
    }

    // Adds the paths not listed yet in one change of the model (a folder of thousands of
    // files is one append, not thousands); answers the paths added.
    function addMany(paths) {
        var rows = [], added = [];
        for (var i = 0; i < paths.length; ++i) {
            var path = paths[i];
            if (path === "" || rowOfPath[path] !== undefined)
                continue;
            rowOfPath[path] = model.count + rows.length;
            rows.push(newRow(path));
            added.push(path);
        }
        if (rows.length > 0) {
            model.append(rows);
            pendingCount += rows.length;
        }
        return added;
    }

    function indexOf(path) {
        var i = rowOfPath[path];
        return i === undefined ? -1 : i;
    }

    function setFormat(path, format, error) {
        var i = indexOf(path);
        if (i < 0)
            return;
        var row = model.get(i);
        if (row.formatText === "" && row.formatError === "")
            formatsKnown += 1;
        model.setProperty(i, "formatText", error === "" ? Logic.formatText(format) : "");
        model.setProperty(i, "formatError", error);
        var seconds = Number(format.durationSeconds);
        model.setProperty(i, "duration", error === "" && seconds >= 0 ? seconds : -1);
    }

    // Counts follow every change of a row's selection or state, so that nothing has to
    // walk the whole list per signal.
    function setSelected(i, on) {
        var was = model.get(i).selected;
        if (was === on)
            return;
        model.setProperty(i, "selected", on);
        selectedCount += on ? 1 : -1;
    }

    function setState(i, state) {
        var was = model.get(i).state;
        if (was === state)
            return;
        model.setProperty(i, "state", state);
        pendingCount += (Logic.isPending(state) ? 1 : 0) - (Logic.isPending(was) ? 1 : 0);
    }

    function select(index, on) {
        setSelected(index, on);
    }

    function selectOnly(index) {
        for (var i = 0; i < model.count; ++i)
            setSelected(i, i === index);
    }

    function selectRange(from, to) {
        var lo = Math.min(from, to), hi = Math.max(from, to);
        for (var i = 0; i < model.count; ++i)
            setSelected(i, i >= lo && i <= hi);
    }

    function selectAll() {
        for (var i = 0; i < model.count; ++i)
            setSelected(i, true);
    }

    // Removes the selected rows except those that `keep` holds on to (rows of a running
    // batch, whose outcome is still to come).
    function removeSelected(keep) {
        for (var i = model.count - 1; i >= 0; --i) {
            var row = model.get(i);
            if (row.selected && !(keep && keep(row)))
                model.remove(i);
        }
        reindex();
    }

    function clear() {
        model.clear();
        reindex();
    }

    function firstIndexOf(state) {
        for (var i = 0; i < model.count; ++i) {
            if (model.get(i).state === state)
                return i;
        }
        return -1;
    }

    function pendingPaths() {
        var paths = [];
        for (var i = 0; i < model.count; ++i) {
            var row = model.get(i);
            if (Logic.isPending(row.state))
                paths.push(row.path);
        }
        return paths;
    }

    // The outputs this window wrote from the listed rows: output path -> input path. A
    // row keeps its claim until it writes another output, re-queued or not.
    function writtenOutputs() {
        var written = {};
        for (var i = 0; i < model.count; ++i) {
            var row = model.get(i);
            if (row.written !== "")
                written[row.written] = row.path;
        }
        return written;
    }

    // The settings changed (key: target and output as one text): files converted with
    // other settings wait to be converted again, and go back to done when the settings
    // they were converted with come back.
    function requeueFor(key) {
        for (var i = 0; i < model.count; ++i) {
            var row = model.get(i);
            if (row.state === "done" && row.doneWith !== key) {
                setState(i, "queued");
                model.setProperty(i, "requeued", true);
                model.setProperty(i, "reason", qsTr("Converted before with other settings into %1; it converts again with these.")
                                               .arg(row.written));
            } else if (row.state === "queued" && row.requeued && row.doneWith === key) {
                setState(i, "done");
                model.setProperty(i, "requeued", false);
                model.setProperty(i, "reason", "");
            }
        }
    }

    function reindex() {
        var map = {};
        for (var i = 0; i < model.count; ++i)
            map[model.get(i).path] = i;
        rowOfPath = map;
        refreshCounts();
    }

    function refreshCounts() {
        var selected = 0, pending = 0, known = 0;
        for (var i = 0; i < model.count; ++i) {
            var row = model.get(i);
            if (row.selected)
                selected += 1;
            if (Logic.isPending(row.state))
                pending += 1;
            if (row.formatText !== "" || row.formatError !== "")
                known += 1;
        }
        selectedCount = selected;
        pendingCount = pending;
        formatsKnown = known;
    }
}
