import QtQuick 2.15
import "Logic.js" as Logic

// The files of the window, one row per input path, with each row's state in the current
// or last batch. The converter names files by their input path, so rows are found by it.
QtObject {
    id: files

    property ListModel model: ListModel {}
    property int count: model.count
    property int selectedCount: 0
    property int pendingCount: 0

    // The batch that runs or ran last.
    property bool running: false
    property int batchTotal: 0
    property int batchFinished: 0
    property var batchCounts: ({ converted: 0, failed: 0, cancelled: 0, skipped: 0 })
    property real overallProgress: 0
    property string lastOutputPath: ""
    property string currentName: ""
    property int runningCount: 0

    property var rowOfPath: ({})
    property var runningFractions: ({})

    // Adds a path unless it is listed already; answers whether it was added.
    function add(path) {
        if (path === "" || rowOfPath[path] !== undefined)
            return false;
        rowOfPath[path] = model.count;
        model.append({ path: path, name: Logic.fileName(path), folder: Logic.folderOf(path),
                       state: "queued", progress: 0, formatText: "", formatError: "",
                       reason: "", outputPath: "", clipped: -1, dithered: false,
                       inBatch: false, selected: false });
        pendingCount += 1;
        return true;
    }

    function indexOf(path) {
        var i = rowOfPath[path];
        return i === undefined ? -1 : i;
    }

    function setFormat(path, format, error) {
        var i = indexOf(path);
        if (i < 0)
            return;
        model.setProperty(i, "formatText", error === "" ? Logic.formatText(format) : "");
        model.setProperty(i, "formatError", error);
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

    // Rows of a running batch stay: their outcome is still to come.
    function removeSelected() {
        for (var i = model.count - 1; i >= 0; --i) {
            var row = model.get(i);
            if (row.selected && !(running && row.inBatch))
                model.remove(i);
        }
        reindex();
    }

    function clear() {
        if (running)
            return;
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
            if (Logic.isPending(model.get(i).state))
                paths.push(model.get(i).path);
        }
        return paths;
    }

    // Marks the rows that a new batch converts; the skipped ones say why they wait.
    function beginBatch(paths, skipped) {
        running = true;
        batchTotal = paths.length;
        batchFinished = 0;
        batchCounts = { converted: 0, failed: 0, cancelled: 0, skipped: skipped.length };
        runningFractions = {};
        overallProgress = 0;
        lastOutputPath = "";
        currentName = "";
        for (var r = 0; r < model.count; ++r)
            model.setProperty(r, "inBatch", false);
        for (var i = 0; i < paths.length; ++i)
            resetRow(indexOf(paths[i]), "queued", true);
        for (var j = 0; j < skipped.length; ++j) {
            var k = indexOf(skipped[j]);
            resetRow(k, "skipped", false);
            model.setProperty(k, "reason", "Not converted: the output already exists.");
        }
    }

    function resetRow(i, state, inBatch) {
        if (i < 0)
            return;
        setState(i, state);
        model.setProperty(i, "inBatch", inBatch);
        model.setProperty(i, "progress", 0);
        model.setProperty(i, "reason", "");
        model.setProperty(i, "outputPath", "");
        model.setProperty(i, "clipped", -1);
        model.setProperty(i, "dithered", false);
    }

    function started(path) {
        var i = indexOf(path);
        if (i < 0)
            return;
        setState(i, "converting");
        model.setProperty(i, "progress", 0);
        runningFractions[path] = 0;
        currentName = model.get(i).name;
        updateOverall();
    }

    function progressed(path, fraction) {
        var i = indexOf(path);
        if (i < 0 || model.get(i).state !== "converting")
            return;
        model.setProperty(i, "progress", fraction);
        runningFractions[path] = fraction;
        updateOverall();
    }

    function reported(path, report) {
        var i = indexOf(path);
        if (i < 0)
            return;
        model.setProperty(i, "outputPath", report.outputPath || "");
        model.setProperty(i, "clipped", Number(report.clippedSamples || 0));
        model.setProperty(i, "dithered", !!report.dithered);
        if (report.input && model.get(i).formatText === "")
            setFormat(path, report.input, "");
        if (report.outputPath)
            lastOutputPath = report.outputPath;
    }

    // One outcome per file: "done", "failed" or "cancelled".
    function finished(path, state, reason) {
        var i = indexOf(path);
        if (i < 0 || !model.get(i).inBatch || !isRunningState(model.get(i).state))
            return;
        setState(i, state);
        model.setProperty(i, "progress", state === "done" ? 1 : 0);
        model.setProperty(i, "reason", reason);
        delete runningFractions[path];
        batchFinished += 1;
        var counts = batchCounts;
        var key = state === "done" ? "converted" : state;
        counts[key] += 1;
        batchCounts = counts;
        updateOverall();
    }

    // Rows that the batch never reached (a refused command) go back to waiting.
    function endBatch() {
        for (var i = 0; i < model.count; ++i) {
            if (model.get(i).inBatch && isRunningState(model.get(i).state)) {
                setState(i, "queued");
                model.setProperty(i, "progress", 0);
            }
        }
        running = false;
        currentName = "";
        runningFractions = {};
        runningCount = 0;
    }

    function isRunningState(state) {
        return state === "queued" || state === "converting";
    }

    function updateOverall() {
        var fractions = [];
        for (var p in runningFractions)
            fractions.push(runningFractions[p]);
        runningCount = fractions.length;
        overallProgress = Logic.overallFraction(batchTotal, batchFinished, fractions);
    }

    function reindex() {
        var map = {};
        for (var i = 0; i < model.count; ++i)
            map[model.get(i).path] = i;
        rowOfPath = map;
        refreshCounts();
    }

    function refreshCounts() {
        var selected = 0, pending = 0;
        for (var i = 0; i < model.count; ++i) {
            var row = model.get(i);
            if (row.selected)
                selected += 1;
            if (Logic.isPending(row.state))
                pending += 1;
        }
        selectedCount = selected;
        pendingCount = pending;
    }
}
