import QtQml 2.15
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Qt.labs.platform 1.1 as Platform
import Qt.labs.settings 1.0
import "Logic.js" as Logic
import "Theme.js" as Theme

// The converter's window: files on the left, target format and output on the right,
// the action bar below. It talks to the program only through "_data".
ApplicationWindow {
    id: window

    property alias files: fileModel
    property alias batch: batchState
    property alias target: targetFormat
    property alias output: outputPanel
    property bool showSummary: false
    property string commandError: ""
    property bool cancelling: false

    // An input that an output would be written over, from names alone:
    // [input converted, input overwritten], or []. Asked again a moment after the rows or
    // the output settings change, once for a burst of changes rather than once per row.
    property var inputClash: []
    readonly property string clashInputs: [files.count, files.pendingCount, outputPanel.effectiveFolder,
                                           outputPanel.suffix].join("|")
    onClashInputsChanged: clashTimer.restart()
    Timer {
        id: clashTimer
        interval: 150
        onTriggered: window.refreshClash()
    }
    function refreshClash() {
        clashTimer.stop();
        inputClash = files.count === 0 ? []
            : files.model.overwrittenInput(outputPanel.effectiveFolder, outputPanel.suffix);
    }
    // Why the listed files cannot be converted now, or "" when they can.
    readonly property string blocker: files.count === 0 ? qsTr("Add audio files to begin.")
                                      : targetFormat.error || outputPanel.error || Logic.clashText(inputClash)
                                        || (files.pendingCount === 0 ? qsTr("Every file is converted already.") : "")
    readonly property bool canConvert: !batch.running && !planning && blocker === ""
    // The target and output as one text: files converted with other settings are queued
    // again when it changes.
    readonly property string settingsKey: [targetFormat.rate, targetFormat.channels, targetFormat.bits,
                                           outputPanel.effectiveFolder, outputPanel.suffix].join("|")
    onSettingsKeyChanged: {
        if (!batch.running)
            files.requeueFor(settingsKey);
    }
    // A prompt is open: the window's own keys wait until it is answered.
    readonly property bool prompting: overwriteDialog.visible || aboutDialog.visible || createFolderDialog.visible
                                      || quitDialog.visible || logDialog.visible

    title: qsTr("Vesk Tarnel Converter")
    width: 1024
    height: 640
    minimumWidth: 940
    // Tall enough for the settings column whatever the font size.
    minimumHeight: Math.max(560, Math.ceil(contentColumn.implicitHeight) + 2 * contentColumn.anchors.margins)
    visible: true
    color: Theme.window

    palette.window: Theme.window
    palette.windowText: Theme.text
    palette.text: Theme.text
    palette.base: Theme.card
    palette.button: "#e9edf2"
    palette.buttonText: Theme.text
    palette.dark: Theme.accent
    palette.brightText: "#ffffff"
    palette.highlight: Theme.accent
    palette.highlightedText: "#ffffff"
    palette.mid: "#c3cad3"
    palette.midlight: "#e4e8ee"
    palette.light: "#f7f8fa"

    // What the user chose last time: target format, output, suffix, the dialogs' folders
    // and the window's size. Only the window keeps them; the converter reads none.
    Settings {
        id: saved
        category: "window"
    }

    function restoreSettings() {
        var rate = String(saved.value("rate", "")), channels = String(saved.value("channels", ""));
        var bits = Number(saved.value("bits", 0));
        if (rate !== "")
            targetFormat.setText(targetFormat.rateField, rate);
        if (channels !== "")
            targetFormat.setText(targetFormat.channelsField, channels);
        if (targetFormat.limits.allowedBits.indexOf(bits) >= 0)
            targetFormat.bits = bits;
        outputPanel.besideInputs = String(saved.value("besideInputs", "true")) === "true";
        outputPanel.folder = String(saved.value("folder", ""));
        outputPanel.suffix = String(saved.value("suffix", outputPanel.suffix));
        lastFolders = { add: String(saved.value("addFolder", "")), output: String(saved.value("outputFolder", "")) };
        var w = Number(saved.value("width", 0)), h = Number(saved.value("height", 0));
        if (w >= minimumWidth && h >= minimumHeight) {
            width = w;
            height = h;
        }
    }

    // Written at once (not on a timer), so that nothing is lost when the program ends.
    function saveSettings() {
        saved.setValue("rate", targetFormat.rateText);
        saved.setValue("channels", targetFormat.channelsText);
        saved.setValue("bits", targetFormat.bits);
        saved.setValue("besideInputs", outputPanel.besideInputs ? "true" : "false");
        saved.setValue("folder", outputPanel.folder);
        saved.setValue("suffix", outputPanel.suffix);
        saved.setValue("addFolder", lastFolders.add || "");
        saved.setValue("outputFolder", lastFolders.output || "");
        saved.setValue("width", width);
        saved.setValue("height", height);
        saved.sync();
    }

    Component.onCompleted: restoreSettings()
    // Closing during a conversion asks first; stopping cancels the batch and the program
    // ends (it waits for its workers, which leave nothing partial behind).
    property bool quitConfirmed: false
    onClosing: function (close) {
        if (batch.running && !quitConfirmed) {
            close.accepted = false;
            quitDialog.open();
            return;
        }
        saveSettings();
    }

    function stopAndQuit() {
        quitConfirmed = true;
        cancelConversion();
        window.close();
    }

    FileModel { id: fileModel }
    BatchState {
        id: batchState
        files: fileModel
    }

    PathAdder {
        id: adder
        files: fileModel
        onSgAdded: window.showSummary = false
        onSgAlreadyListed: function (count) {
            notice.show(qsTr("%n file(s) already in the list.", "", count));
        }
        onSgNothingFound: function (path) {
            notice.show(qsTr("No audio found in %1: it is neither an audio file libsox reads nor a folder holding any.").arg(path));
        }
    }

    // Adds the paths of a dialog or a drop.
    function addPaths(paths) {
        adder.addPaths(paths);
    }

    // Asks first when an output name is taken: by a file on disk, or by the output of
    // another input (written earlier by this window, or a twin in this list). The names
    // are checked off the GUI thread (a stat per file); Convert waits for the answer.
    // `only` limits the batch to some of the waiting files (a retry); all of them without.
    property var requested: null
    property bool planning: false
    property int planTicket: 0
    property var plannedInputs: []
    property string plannedWith: ""
    function startConversion(only) {
        refreshClash();
        if (!canConvert)
            return;
        requested = only || null;
        // A missing output folder is found before converting, not after.
        if (outputPanel.effectiveFolder !== "" && !_data.folderExists(outputPanel.effectiveFolder)) {
            createFolderDialog.folder = outputPanel.effectiveFolder;
            createFolderDialog.open();
            return;
        }
        plannedInputs = requested || files.pendingPaths();
        plannedWith = settingsKey;
        planning = true;
        planTicket += 1;
        _data.doPlanOutputs(planTicket, outputPanel.effectiveFolder, outputPanel.suffix, plannedInputs,
                            files.writtenOutputs());
    }

    // The taken names of the last plan asked for; a plan for settings changed meanwhile
    // is dropped (Convert asks again).
    function outputsPlanned(ticket, taken) {
        if (!planning || ticket !== planTicket)
            return;
        planning = false;
        // The list of inputs can be long: the plan does not hold on to it.
        var inputs = plannedInputs;
        plannedInputs = [];
        if (plannedWith !== settingsKey || batch.running)
            return;
        if (taken.length > 0) {
            overwriteDialog.inputs = inputs;
            overwriteDialog.taken = taken;
            overwriteDialog.open();
            return;
        }
        runPlan(inputs, [], "overwrite");
    }

    // Starts the batch of the inputs, answering their taken names (the planned outputs
    // in `taken`) with "overwrite" (an output of another input is never replaced: that
    // file is skipped), "skip" or "keepBoth" (the file gets a numbered name of its own).
    function runPlan(inputs, taken, answer) {
        var suffix = outputPanel.suffix;
        var commands = {}, order = [], convert = [], skipped = [];
        if (taken.length === 0 && inputs.length > 0) {
            // Every name is free: the inputs are the batch as they are.
            commands[suffix] = inputs;
            order.push(suffix);
            convert = inputs;
        }
        var takenBy = {};
        for (var t = 0; t < taken.length; ++t)
            takenBy[taken[t].input] = taken[t];
        var send = function (sfx, path) {
            if (commands[sfx] === undefined) {
                commands[sfx] = [];
                order.push(sfx);
            }
            commands[sfx].push(path);
            convert.push(path);
        };
        for (var i = 0; taken.length > 0 && i < inputs.length; ++i) {
            var e = takenBy[inputs[i]];
            if (e === undefined)
                send(suffix, inputs[i]);
            else if (answer === "keepBoth")
                send(e.keepBothSuffix, e.input);
            else if (answer === "overwrite" && e.claimedBy === "")
                send(suffix, e.input);
            else
                skipped.push({ path: e.input, reason: Logic.skipReason(e) });
        }
        commandError = "";
        cancelling = false;
        showSummary = false;
        saveSettings();
        batch.settingsKey = settingsKey;
        batch.begin(convert, skipped);
        if (order.length === 0) {
            batch.commandsOpen = 0;
            batch.commandEnded();
            showSummary = true;
            return;
        }
        batch.commandsOpen = order.length;
        for (var k = 0; k < order.length; ++k) {
            _data.doConvertFields(Logic.buildFields(targetFormat.rate, targetFormat.channels, targetFormat.bits,
                                                    outputPanel.effectiveFolder, order[k], commands[order[k]]));
        }
    }

    // Rows of a running batch stay: their outcome is still to come.
    function removeSelected() {
        files.removeSelected(batch.running);
    }

    function clearAll() {
        if (batch.running)
            return;
        files.clear();
        // Give the rows' memory back now rather than at some later collection.
        gc();
        showSummary = false;
        commandError = "";
    }

    // The folder dialogs answer by sgFolderChosen with the folder the user selected.
    property var lastFolders: ({ add: "", output: "" })
    function chooseFolder(purpose, title) {
        var start = lastFolders[purpose] || (purpose === "output" ? outputPanel.folder : "");
        _data.doChooseFolder(purpose, title, start);
    }

    function folderChosen(purpose, folder) {
        var last = lastFolders;
        last[purpose] = folder;
        lastFolders = last;
        if (purpose === "add")
            adder.addFolder(folder);
        else if (purpose === "output")
            outputPanel.folder = folder;
    }

    // The rows' own actions (their menu, or the keyboard on the list).
    function rowAction(action, index) {
        var row = files.model.get(index);
        var failure = "";
        if (action === "open")
            failure = _data.openFile(row.outputPath);
        else if (action === "show")
            failure = _data.openFolder(Logic.folderOf(row.outputPath));
        else if (action === "retry")
            startConversion([row.path]);
        else if (action === "copy")
            _data.copyText(row.reason !== "" ? row.reason : row.warnings);
        else if (action === "remove" && !(batch.running && row.inBatch)) {
            files.selectOnly(index);
            removeSelected();
        }
        if (failure !== "")
            notice.show(qsTr("Could not open it: %1.").arg(failure));
    }

    function retryFailed() {
        var failed = files.model.pathsInState("failed");
        if (failed.length > 0)
            startConversion(failed);
    }

    function cancelConversion() {
        if (!batch.running || cancelling)
            return;
        cancelling = true;
        _data.doCancel();
    }

    function openOutputFolder() {
        var folder = outputPanel.effectiveFolder !== "" ? outputPanel.effectiveFolder
                                                        : Logic.folderOf(batch.lastOutputPath);
        if (folder === "")
            return;
        var failure = _data.openFolder(folder);
        if (failure !== "")
            notice.show(qsTr("Could not open the output folder: %1.").arg(failure));
    }

    Connections {
        target: _data
        function onSgWait(wait) {
            if (wait || !batch.running || !batch.commandEnded())
                return;
            cancelling = false;
            showSummary = commandError === "";
            // The first failure is what the user wants to read next.
            var failed = files.firstIndexOf("failed");
            if (failed >= 0)
                fileList.view.positionViewAtIndex(failed, ListView.Contain);
        }
        // The files' events, gathered: each file's start, progress and outcome, in the
        // order files start and end.
        function onSgFileEvents(events) {
            for (var i = 0; i < events.length; ++i) {
                var e = events[i];
                if (e.event === "started")
                    batch.started(e.fileName);
                else if (e.event === "progress")
                    batch.progressed(e.fileName, e.fraction);
                else if (e.event === "finished")
                    batch.outcome(e.fileName, e.outcome);
            }
        }
        function onSgCommandFailed(reason) { commandError = reason; }
        // The headers read, gathered (sgFormatRead tells the same file by file).
        function onSgFormatsRead(formats) {
            for (var i = 0; i < formats.length; ++i)
                adder.formatRead(formats[i].fileName, formats[i].format, formats[i].error);
        }
        function onSgFolderListed(folder, paths) { adder.folderListed(folder, paths); }
        function onSgFolderChosen(purpose, folder) { window.folderChosen(purpose, folder); }
        function onSgOutputsPlanned(ticket, taken) { window.outputsPlanned(ticket, taken); }
    }

    Shortcut {
        sequences: [StandardKey.Open]
        enabled: !window.prompting
        onActivated: fileDialog.open()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: !window.prompting
        onActivated: window.startConversion()
    }
    Shortcut {
        sequences: [StandardKey.Delete]
        enabled: !batch.running && !window.prompting
        onActivated: window.removeSelected()
    }
    Shortcut {
        sequence: "Escape"
        enabled: batch.running && !window.prompting
        onActivated: window.cancelConversion()
    }

    ColumnLayout {
        id: contentColumn
        anchors.fill: parent
        anchors.margins: 16
        spacing: Theme.gap

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Image {
                source: "icon.svg"
                sourceSize.width: 30
                sourceSize.height: 30
                Accessible.ignored: true
            }
            Label {
                text: qsTr("Vesk Tarnel Converter")
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Audio files to WAV, in one batch")
                color: Theme.faint
                elide: Text.ElideRight
            }
            AppButton {
                objectName: "aboutButton"
                text: qsTr("About")
                flat: true
                Accessible.description: qsTr("About Vesk Tarnel Converter")
                onClicked: aboutDialog.open()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Theme.gap

            FileList {
                id: fileList
                Layout.fillWidth: true
                Layout.fillHeight: true
                files: fileModel
                running: batchState.running
                onSgRemoveSelected: window.removeSelected()
                onSgRowMenu: function (index) {
                    rowMenu.index = -1;   // read the row afresh
                    rowMenu.index = index;
                    rowMenu.popup();
                }
                onSgClearAll: window.clearAll()
                onSgAddFiles: fileDialog.open()
                onSgAddFolder: window.chooseFolder("add", qsTr("Add every audio file in a folder"))
            }

            ColumnLayout {
                Layout.preferredWidth: 330
                Layout.maximumWidth: 330
                Layout.fillHeight: true
                spacing: Theme.gap
                enabled: !batch.running

                TargetFormat {
                    id: targetFormat
                    Layout.fillWidth: true
                }
                OutputPanel {
                    id: outputPanel
                    Layout.fillWidth: true
                    examplePath: files.count > 0 ? files.model.get(0).path : ""
                    Layout.fillHeight: true
                    onSgChooseFolder: window.chooseFolder("output", qsTr("Choose the output folder"))
                }
            }
        }

        ActionBar {
            Layout.fillWidth: true
            files: fileModel
            batch: batchState
            canConvert: window.canConvert
            blocker: window.blocker
            showSummary: window.showSummary
            commandError: window.commandError
            cancelling: window.cancelling
            onSgConvert: window.startConversion()
            onSgCancel: window.cancelConversion()
            onSgOpenOutputFolder: window.openOutputFolder()
            onSgRetryFailed: window.retryFailed()
            onSgShowLog: logDialog.open()
        }
    }

    Notice {
        id: notice
        objectName: "notice"
    }

    DropTarget {
        anchors.fill: parent
        onSgDropped: window.addPaths(paths)
    }

    AboutDialog {
        id: aboutDialog
        objectName: "aboutDialog"
    }

    RowMenu {
        id: rowMenu
        objectName: "rowMenu"
        files: fileModel
        running: batchState.running
        onSgAction: function (action) { window.rowAction(action, index); }
    }

    LogDialog {
        id: logDialog
        objectName: "logDialog"
        model: files.model
        live: batch.running
        onSgCopy: _data.copyText(text)
    }

    QuitDialog {
        id: quitDialog
        objectName: "quitDialog"
        onSgQuit: window.stopAndQuit()
    }

    CreateFolderDialog {
        id: createFolderDialog
        objectName: "createFolderDialog"
        onSgCreate: {
            var failure = _data.createFolder(folder);
            if (failure !== "")
                notice.show(qsTr("Could not create the output folder: %1.").arg(failure));
            else
                window.startConversion(window.requested);
        }
    }

    OverwriteDialog {
        id: overwriteDialog
        objectName: "overwriteDialog"
        onSgAnswered: function (answer) {
            window.runPlan(inputs, taken, answer);
            inputs = [];
            taken = [];
        }
    }

    Platform.FileDialog {
        id: fileDialog
        title: qsTr("Add audio files")
        fileMode: Platform.FileDialog.OpenFiles
        nameFilters: _data.audioNameFilters()
        onAccepted: {
            var paths = [];
            for (var i = 0; i < fileDialog.files.length; ++i)
                paths.push(_data.localPath(fileDialog.files[i]));
            adder.addPaths(paths);
        }
    }


}
