import QtQuick 2.15
import "Logic.js" as Logic

// The batch that runs or ran last: which rows it holds, their outcomes as they come, the
// counts of its summary, and its progress weighted by the files' durations. A batch may
// go to the converter as several commands; it ends when the last of them has ended.
QtObject {
    id: batch

    property FileModel files

    property bool running: false
    onRunningChanged: files.running = running
    property int commandsOpen: 0
    property int total: 0
    property int finishedCount: 0
    property var counts: ({ converted: 0, failed: 0, cancelled: 0, skipped: 0 })
    property real overallProgress: 0
    property string lastOutputPath: ""
    property string currentName: ""
    property int runningCount: 0
    // The settings the batch converts with (see FileModel.requeueFor).
    property string settingsKey: ""
    // Files converted with warnings (their report said what to look at).
    property int warnedCount: 0
    property var warnedPaths: ({})

    property real totalWeight: 0
    property real finishedWeight: 0
    // path -> { fraction, weight }, for the files being converted now; each file weighs
    // in the overall progress as the table weighed it when the batch began. A Map, whose
    // entries come and go cheaply: an object that thousands of keys passed through is
    // slow to walk.
    property var runningFractions: new Map()

    // Marks the rows that a new batch converts; the skipped ones say why they wait
    // (skipped: [{ path, reason }]).
    function begin(paths, skipped) {
        running = true;
        total = paths.length;
        finishedCount = 0;
        counts = { converted: 0, failed: 0, cancelled: 0, skipped: skipped.length };
        warnedCount = 0;
        warnedPaths = {};
        runningFractions = new Map();
        overallProgress = 0;
        lastOutputPath = "";
        currentName = "";
        runningCount = 0;
        var skippedPaths = [], reasons = [];
        for (var j = 0; j < skipped.length; ++j) {
            skippedPaths.push(skipped[j].path);
            reasons.push(skipped[j].reason);
        }
        totalWeight = files.model.beginBatch(paths, skippedPaths, reasons);
        finishedWeight = 0;
    }

    function started(path) {
        var i = files.indexOf(path);
        if (i < 0 || !isRunningState(files.model.value(i, "state")))
            return;
        files.model.setValues(i, { state: "converting", progress: 0 });
        runningFractions.set(path, { fraction: 0, weight: files.model.value(i, "weight") });
        currentName = files.model.value(i, "name");
        updateOverall();
    }

    function progressed(path, fraction) {
        var i = files.indexOf(path);
        if (i < 0 || files.model.value(i, "state") !== "converting")
            return;
        files.model.setProperty(i, "progress", fraction);
        var running = runningFractions.get(path);
        if (running)
            running.fraction = fraction;
        updateOverall();
    }

    function reported(path, report) {
        var i = files.indexOf(path);
        if (i < 0 || !report)
            return;
        var warnings = report.warnings || [];
        files.model.setValues(i, { outputPath: report.outputPath || "", clipped: Number(report.clippedSamples || 0),
                                   dithered: !!report.dithered, warnings: warnings.join(" ") });
        if (warnings.length > 0 && !warnedPaths[path]) {
            warnedPaths[path] = true;
            warnedCount += 1;
        }
        if (report.input && files.model.value(i, "formatText") === "")
            files.setFormat(path, report.input, "");
        if (report.outputPath)
            lastOutputPath = report.outputPath;
    }

    // One outcome per file: "done", "failed" or "cancelled". Only the first outcome of a
    // file counts; a later word about the same file changes nothing.
    function finished(path, state, reason) {
        var i = files.indexOf(path);
        if (i < 0 || !files.model.value(i, "inBatch") || !isRunningState(files.model.value(i, "state")))
            return;
        var change = { state: state, progress: state === "done" ? 1 : 0, reason: reason };
        var output = files.model.value(i, "outputPath");
        if (state === "done" && output !== "") {
            change.written = output;
            change.doneWith = settingsKey;
        }
        files.model.setValues(i, change);
        runningFractions.delete(path);
        finishedCount += 1;
        finishedWeight += files.model.value(i, "weight");
        var c = counts;
        c[state === "done" ? "converted" : state] += 1;
        counts = c;
        updateOverall();
    }

    // The outcome as the converter sends it the moment a file ends:
    // { status: converted|failed|cancelled|skipped, reason, report }.
    function outcome(path, result) {
        var status = result.status;
        if (status === "converted") {
            reported(path, result.report);
            finished(path, "done", "");
        } else if (status === "skipped") {
            finished(path, "skipped", result.reason || "");
        } else if (status === "cancelled") {
            finished(path, "cancelled", result.reason || qsTr("Cancelled before it finished; no output was written."));
        } else {
            finished(path, "failed", result.reason || "");
        }
    }

    // One command of the batch has ended; the batch ends with the last. Rows that it never
    // reached (a refused command) go back to waiting.
    function commandEnded() {
        commandsOpen = Math.max(0, commandsOpen - 1);
        if (commandsOpen > 0)
            return false;
        files.model.endBatch();
        running = false;
        currentName = "";
        runningFractions = new Map();
        runningCount = 0;
        return true;
    }

    function isRunningState(state) {
        return state === "queued" || state === "converting";
    }

    function updateOverall() {
        var fractions = [], w = [];
        runningFractions.forEach(function (running) {
            fractions.push(running.fraction);
            w.push(running.weight);
        });
        runningCount = fractions.length;
        overallProgress = Logic.overallFraction(totalWeight, finishedWeight, fractions, w);
    }
}
