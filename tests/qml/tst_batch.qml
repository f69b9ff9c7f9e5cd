import QtQuick 2.15
import QtTest 1.15

// A batch through the window: the command it sends, the rows following the converter's
// signals, the summary, cancelling, a refused command, and the overwrite question.
WindowTestCase {
    name: "Batch"

    readonly property var three: ["/music/a.flac", "/music/b.wav", "/music/c, live.ogg"]

    function test_fields_for_choices_data() {
        return [
            { tag: "defaults: CD beside the inputs",
              paths: ["/music/a.flac"],
              fields: ["$DoConvert", "44100", "2", "16", "0", "", "-converted", "/music/a.flac"] },
            { tag: "comma in a file name and an empty suffix",
              preset: "video", suffix: "",
              paths: ["/music/a, b.flac", "/music/c.wav"],
              fields: ["$DoConvert", "48000", "2", "24", "0", "", "", "/music/a, b.flac", "/music/c.wav"] },
            { tag: "one output folder, typed rate, suffix with spaces",
              preset: "telephony", rate: "11025", folder: "/out/phone calls", suffix: " (phone)",
              paths: ["/music/x.aiff"],
              fields: ["$DoConvert", "11025", "1", "16", "0", "/out/phone calls", " (phone)", "/music/x.aiff"] }
        ];
    }
    function test_fields_for_choices(row) {
        if (row.preset)
            click("preset_" + row.preset);
        if (row.rate)
            typeInto("rateCombo", row.rate);
        if (row.folder) {
            click("intoFolder");
            typeInto("folderField", row.folder);
        }
        if (row.suffix !== undefined)
            typeInto("suffixField", row.suffix);
        addFiles(row.paths);
        convert();
        compare(_data.convertCalls, 1);
        compare(_data.lastFields, row.fields);
    }

    function test_same_file_is_listed_once() {
        addFiles(["/music/a.flac", "/music/b.wav"]);
        win.addPaths(["/music/a.flac"]);
        _data.emitFolderListed("/music", ["/music/b.wav", "/music/new.wav"]);
        compare(win.files.count, 3);
        compare(_data.formatRequests, ["/music/a.flac", "/music/b.wav", "/music/new.wav"]);
    }

    // A path without an audio extension is asked for both as a file and as a folder; the
    // answer that finds audio adds it, and only when neither does is the user told.
    function test_other_paths_are_probed_both_ways() {
        win.addPaths(["/music/album", "/music/one.wav", "/music/take.mp3", "/music/notes.txt"]);
        compare(_data.folderRequests, ["/music/album", "/music/take.mp3", "/music/notes.txt"]);
        compare(win.files.count, 1);

        _data.emitFormatRead("/music/album", {}, "cannot open the input: it is a folder");
        _data.emitFolderListed("/music/album", ["/music/album/1.flac", "/music/album/cd2/2.flac"]);
        _data.emitFormatRead("/music/take.mp3", { rate: 44100, channels: 2, bits: 0, durationSeconds: 60 }, "");
        _data.emitFolderListed("/music/take.mp3", []);
        compare(win.files.count, 4);
        compare(rowAt(2).folder, "/music/album/cd2");
        compare(rowAt(3).path, "/music/take.mp3");
        compare(rowAt(3).formatText, "44.1 kHz · stereo · 1:00");

        var notice = findChild(win, "notice");
        _data.emitFolderListed("/music/notes.txt", []);
        verify(!notice.visible, "told before both answers came");
        _data.emitFormatRead("/music/notes.txt", {}, "cannot open the input: no handler for file extension");
        tryVerify(function () { return notice.visible; }, 1000);
        verify(notice.text.indexOf("/music/notes.txt") >= 0, notice.text);
        compare(win.files.count, 4);
    }

    function test_format_of_each_file_is_shown() {
        addFiles(["/music/a.flac", "/music/bad.wav"]);
        _data.emitFormatRead("/music/a.flac", { rate: 44100, channels: 2, bits: 16, durationSeconds: 187 }, "");
        _data.emitFormatRead("/music/bad.wav", {}, "the header declares 0 channels");
        compare(rowAt(0).formatText, "44.1 kHz · stereo · 16-bit · 3:07");
        compare(rowAt(1).formatError, "the header declares 0 channels");
    }

    // Several files may convert at once; each row keeps its own state and progress, and the
    // overall bar moves inside files.
    function test_rows_follow_signals() {
        addFiles(three);
        convert();
        _data.emitWait(true);
        verify(!child("convertButton").enabled);
        compare(rowAt(0).state, "queued");

        _data.emitStarted(three[0]);
        _data.emitStarted(three[1]);
        _data.emitProgress(three[0], 0.5);
        _data.emitProgress(three[1], 0.25);
        compare(rowAt(0).state, "converting");
        compare(rowAt(0).progress, 0.5);
        compare(rowAt(1).progress, 0.25);
        compare(child("overallProgress").value, 0.25);

        _data.emitReport(three[0], { outputPath: "/music/a-converted.wav", clippedSamples: 12,
                                     dithered: true, input: {} });
        _data.emitReady(three[0]);
        _data.emitFailed(three[1], "cannot open the input: premature end of file");
        compare(child("overallProgress").value, 2 / 3);
        _data.emitCancelled(three[2]);
        _data.emitWait(false);

        compare([rowAt(0).state, rowAt(1).state, rowAt(2).state], ["done", "failed", "cancelled"]);
        compare(rowAt(0).outputPath, "/music/a-converted.wav");
        compare(rowAt(1).reason, "cannot open the input: premature end of file");
        compare(child("overallProgress").value, 1);

        // What the user sees of the rows: the clipping warning and dither, the full reason.
        var done = rowItem(0), failed = rowItem(1);
        verify(visibleText(done).indexOf("12 samples clipped") >= 0, visibleText(done));
        verify(visibleText(done).indexOf("Dithered") >= 0);
        verify(visibleText(failed).indexOf("premature end of file") >= 0, visibleText(failed));
        compare(findChild(failed, "stateChip").children[0].text, "Failed");
    }

    // Texts of the visible items under an item, joined.
    function visibleText(item) {
        var out = item.visible && item.text !== undefined ? String(item.text) : "";
        if (!item.visible)
            return "";
        var kids = item.children;
        for (var i = 0; i < kids.length; ++i)
            out += " " + visibleText(kids[i]);
        return out;
    }

    function test_summary_counts_data() {
        return [
            { tag: "all converted", outcomes: ["done", "done", "done"], text: "3 converted" },
            { tag: "one failure", outcomes: ["done", "failed", "done"], text: "2 converted, 1 failed" },
            { tag: "cancelled midway", outcomes: ["done", "cancelled", "cancelled"], text: "1 converted, 2 cancelled" }
        ];
    }
    function test_summary_counts(row) {
        addFiles(three);
        convert();
        _data.emitWait(true);
        for (var i = 0; i < three.length; ++i) {
            _data.emitStarted(three[i]);
            if (row.outcomes[i] === "done") {
                _data.emitReport(three[i], { outputPath: "/out/" + i + ".wav", clippedSamples: 0, dithered: false });
                _data.emitReady(three[i]);
            } else if (row.outcomes[i] === "failed") {
                _data.emitFailed(three[i], "no space left on the device");
            } else {
                _data.emitCancelled(three[i]);
            }
        }
        _data.emitWait(false);
        compare(child("statusText").text, row.text);
        click("openOutputFolder");
        compare(_data.openedFolders, ["/out"]);
    }

    // A folder that cannot be opened is told, not passed over in silence.
    function test_open_folder_failure_is_told() {
        addFiles(three.slice(0, 1));
        convert();
        _data.emitWait(true);
        _data.emitStarted(three[0]);
        _data.emitReport(three[0], { outputPath: "/gone/0.wav", clippedSamples: 0, dithered: false });
        _data.emitReady(three[0]);
        _data.emitWait(false);
        _data.openFolderFailure = "the folder /gone no longer exists";
        var notice = findChild(win, "notice");
        verify(!notice.visible);
        click("openOutputFolder");
        compare(_data.openedFolders, ["/gone"]);
        tryVerify(function () { return notice.visible; }, 1000);
        compare(notice.text, "Could not open the output folder: the folder /gone no longer exists.");
    }

    // The next Convert takes the files that did not convert, not the done ones.
    function test_convert_again_takes_what_is_left() {
        addFiles(three);
        convert();
        _data.emitWait(true);
        _data.emitReady(three[0]);
        _data.emitFailed(three[1], "x");
        _data.emitCancelled(three[2]);
        _data.emitWait(false);
        convert();
        compare(_data.convertCalls, 2);
        compare(_data.lastFields.slice(7), [three[1], three[2]]);
        compare(rowAt(1).state, "queued");
        compare(rowAt(1).reason, "");
    }

    function test_escape_cancels_once() {
        addFiles(three);
        keyClick(Qt.Key_Return, Qt.ControlModifier);
        compare(_data.convertCalls, 1);
        _data.emitWait(true);
        keyClick(Qt.Key_Escape);
        keyClick(Qt.Key_Escape);
        compare(_data.cancelCalls, 1);
        compare(child("cancelButton").text, "Cancelling…");
        _data.emitCancelled(three[0]);
        _data.emitCancelled(three[1]);
        _data.emitCancelled(three[2]);
        _data.emitWait(false);
        verify(!child("cancelButton").visible);
        compare(child("statusText").text, "0 converted, 3 cancelled");
    }

    // A refused command names its reason and puts the rows back for another try.
    function test_refused_command() {
        addFiles(three);
        convert();
        _data.emitWait(true);
        _data.emitCommandFailed("the rate field \"x\" is not a number");
        _data.emitWait(false);
        compare(rowAt(0).state, "queued");
        verify(child("statusText").text.indexOf("the rate field \"x\" is not a number") >= 0);
        verify(child("convertButton").enabled);
    }

    function test_overwrite_question_data() {
        return [
            { tag: "overwrite", button: "overwriteButton", sent: ["/music/a.flac", "/music/b.wav"] },
            { tag: "skip existing", button: "skipExistingButton", sent: ["/music/b.wav"] },
            { tag: "cancel", button: "", sent: null }
        ];
    }
    function test_overwrite_question(row) {
        _data.presentOutputs = ["/music/a-converted.wav"];
        addFiles(["/music/a.flac", "/music/b.wav"]);
        convert();
        compare(_data.convertCalls, 0, "nothing starts before the answer");
        var dialog = findChild(win, "overwriteDialog");
        tryVerify(function () { return dialog.opened; }, 2000);
        if (row.button !== "") {
            mouseClick(findChild(dialog, row.button));
        } else {
            keyClick(Qt.Key_Escape);
        }
        tryVerify(function () { return !dialog.visible; }, 2000);
        if (row.sent === null) {
            compare(_data.convertCalls, 0);
            compare(rowAt(0).state, "queued");
            return;
        }
        compare(_data.lastFields.slice(7), row.sent);
        if (row.tag === "skip existing") {
            compare(rowAt(0).state, "skipped");
            _data.emitWait(true);
            _data.emitReady("/music/b.wav");
            _data.emitWait(false);
            compare(child("statusText").text, "1 converted, 1 skipped");
        }
    }

    function test_delete_removes_selected_rows() {
        addFiles(three);
        mouseClick(rowItem(0));
        mouseClick(rowItem(2), 10, 10, Qt.LeftButton, Qt.ControlModifier);
        compare(win.files.selectedCount, 2);
        keyClick(Qt.Key_Delete);
        compare(win.files.count, 1);
        compare(rowAt(0).path, three[1]);
        // The list knows the rows by path again after the removal.
        win.addPaths([three[0]]);
        compare(win.files.count, 2);
        _data.emitFormatRead(three[1], { rate: 8000, channels: 1, bits: 8, durationSeconds: 1 }, "");
        compare(rowAt(0).formatText, "8 kHz · mono · 8-bit · 0:01");
    }

    function test_rows_of_a_running_batch_stay() {
        addFiles(three);
        convert();
        _data.emitWait(true);
        mouseClick(rowItem(0));
        keyClick(Qt.Key_Delete);
        compare(win.files.count, 3);
        verify(!child("clearAll").enabled);
    }
}
