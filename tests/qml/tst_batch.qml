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
              paths: ["/music/a, b.flac", "/music/c.ogg"],
              fields: ["$DoConvert", "48000", "2", "24", "0", "", "", "/music/a, b.flac", "/music/c.ogg"] },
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

    // Converts the first of two files with the same name into /out with "-cd".
    function convertFirstTwin() {
        click("intoFolder");
        typeInto("folderField", "/out");
        typeInto("suffixField", "-cd");
        addFiles(["/in/song.aiff", "/in/sub/song.flac"]);
        convert();
        var dialog = findChild(win, "overwriteDialog");
        tryVerify(function () { return dialog.opened; }, 2000);
        // Twins in one list: the second would take the first's name.
        compare(dialog.taken.length, 1);
        compare(dialog.taken[0].claimedBy, "/in/song.aiff");
        mouseClick(findChild(dialog, "skipExistingButton"));
        tryVerify(function () { return !dialog.visible; }, 2000);
        compare(_data.lastFields.slice(7), ["/in/song.aiff"]);
        _data.emitWait(true);
        _data.emitReport("/in/song.aiff", { outputPath: "/out/song-cd.wav", clippedSamples: 0, dithered: false });
        _data.emitReady("/in/song.aiff");
        _data.emitWait(false);
        compare(rowAt(0).state, "done");
        compare(rowAt(1).state, "skipped");
        verify(rowAt(1).reason.indexOf("/in/song.aiff") >= 0, rowAt(1).reason);
        _data.presentOutputs = ["/out/song-cd.wav"];
        return dialog;
    }

    // An output this window wrote from one file is never replaced by another file's audio:
    // the prompt names the other file, Overwrite cannot take it, Keep both numbers it.
    function test_output_of_another_file_is_never_replaced_data() {
        return [
            { tag: "keep both writes a numbered name", button: "keepBothButton",
              fields: ["/out", "-cd (2)", "/in/sub/song.flac"], twin: "queued" },
            { tag: "skip leaves the twin out", button: "skipExistingButton", fields: null, twin: "skipped" },
            { tag: "escape starts nothing", button: "", fields: null, twin: "skipped" }
        ];
    }
    function test_output_of_another_file_is_never_replaced(row) {
        var dialog = convertFirstTwin();
        var calls = _data.convertCalls;
        convert();
        tryVerify(function () { return dialog.opened; }, 2000);
        verify(findChild(dialog, "keepBothButton").primary, "Keep both must be the default");
        verify(!findChild(dialog, "overwriteButton").enabled, "Overwrite must not take another file's output");
        compare(dialog.taken[0].claimedBy, "/in/song.aiff");
        compare(dialog.taken[0].keepBothPath, "/out/song-cd (2).wav");
        if (row.button === "")
            keyClick(Qt.Key_Escape);
        else
            mouseClick(findChild(dialog, row.button));
        tryVerify(function () { return !dialog.visible; }, 2000);
        if (row.fields) {
            compare(_data.convertCalls, calls + 1);
            compare(_data.lastFields.slice(5), row.fields);
        } else {
            compare(_data.convertCalls, calls);
        }
        compare(rowAt(1).state, row.twin);
        // The first file's row still tells the truth about its output.
        compare(rowAt(0).state, "done");
        compare(rowAt(0).outputPath, "/out/song-cd.wav");
    }

    // A file on disk may be overwritten, another file's output may not, in one prompt.
    function test_overwrite_spares_the_outputs_of_other_files() {
        convertFirstTwin();
        _data.presentOutputs = ["/out/song-cd.wav", "/out/old-cd.wav"];
        addFiles(["/in/old.flac"]);
        convert();
        var dialog = findChild(win, "overwriteDialog");
        tryVerify(function () { return dialog.opened; }, 2000);
        compare(dialog.taken.length, 2);
        verify(findChild(dialog, "overwriteButton").enabled);
        mouseClick(findChild(dialog, "overwriteButton"));
        tryVerify(function () { return !dialog.visible; }, 2000);
        compare(_data.lastFields.slice(6), ["-cd", "/in/old.flac"]);
        compare(rowAt(1).state, "skipped");
        verify(rowAt(1).reason.indexOf("/in/song.aiff") >= 0, rowAt(1).reason);
    }

    // Keep both with names numbered differently goes out as one command per suffix; the
    // batch ends when the last of them ends.
    function test_keep_both_batch_ends_with_its_last_command() {
        _data.presentOutputs = ["/out/a-cd.wav", "/out/b-cd.wav", "/out/b-cd (2).wav"];
        click("intoFolder");
        typeInto("folderField", "/out");
        typeInto("suffixField", "-cd");
        addFiles(["/in/a.flac", "/in/b.flac", "/in/c.flac"]);
        convert();
        var dialog = findChild(win, "overwriteDialog");
        tryVerify(function () { return dialog.opened; }, 2000);
        compare(dialog.taken[1].keepBothPath, "/out/b-cd (3).wav");
        mouseClick(findChild(dialog, "keepBothButton"));
        tryVerify(function () { return !dialog.visible; }, 2000);
        compare(_data.convertCalls, 3);
        compare(_data.lastFields.slice(6), ["-cd", "/in/c.flac"]);
        for (var i = 0; i < 3; ++i) {
            _data.emitWait(true);
            _data.emitReady(["/in/c.flac", "/in/a.flac", "/in/b.flac"][i]);
            _data.emitWait(false);
            compare(win.batch.running, i < 2, "after command " + i);
        }
        compare(child("statusText").text, "3 converted");
    }

    // A row shows its outcome the moment its file ends, before the files listed above it;
    // the ordered reports that come later change nothing.
    function test_rows_settle_as_files_end() {
        addFiles(three);
        convert();
        _data.emitWait(true);
        _data.emitStarted(three[0]);
        _data.emitStarted(three[1]);
        _data.emitFileFinished(three[1], { status: "converted", reason: "",
                                           report: { outputPath: "/music/b-converted.wav", clippedSamples: 3,
                                                     dithered: false } });
        compare(rowAt(1).state, "done");
        compare(rowAt(1).outputPath, "/music/b-converted.wav");
        compare(rowAt(1).clipped, 3);
        compare(rowAt(0).state, "converting");
        compare(win.batch.finishedCount, 1);
        verify(child("statusText").text.indexOf("1 of 3 finished") >= 0, child("statusText").text);

        _data.emitFileFinished(three[0], { status: "failed", reason: "premature end of file", report: {} });
        _data.emitFileFinished(three[2], { status: "cancelled", reason: "", report: {} });
        // The ordered signals of the same files.
        _data.emitFailed(three[0], "premature end of file");
        _data.emitReport(three[1], { outputPath: "/music/b-converted.wav", clippedSamples: 3, dithered: false });
        _data.emitReady(three[1]);
        _data.emitCancelled(three[2]);
        _data.emitWait(false);
        compare([rowAt(0).state, rowAt(1).state, rowAt(2).state], ["failed", "done", "cancelled"]);
        compare(rowAt(0).reason, "premature end of file");
        compare(child("statusText").text, "1 converted, 1 failed, 1 cancelled");
    }

    // The overall figure weighs each file by its duration; an unknown one as the mean.
    function test_overall_progress_weighs_durations_data() {
        return [
            { tag: "a long file at a fifth outweighs a finished short one",
              durations: [5400, 60, 60], steps: [["start", 0], ["progress", 0, 0.2], ["start", 1], ["done", 1]],
              value: (0.2 * 5400 + 60) / 5520 },
            { tag: "unknown durations weigh as the mean of the known",
              durations: [100, -1, 300], steps: [["start", 1], ["done", 1]], value: 200 / 600 },
            { tag: "no duration known: every file weighs the same",
              durations: [-1, -1, -1], steps: [["start", 0], ["progress", 0, 0.5], ["start", 2], ["done", 2]],
              value: 1.5 / 3 }
        ];
    }
    function test_overall_progress_weighs_durations(row) {
        addFiles(three);
        for (var i = 0; i < three.length; ++i) {
            if (row.durations[i] >= 0)
                _data.emitFormatRead(three[i], { rate: 44100, channels: 2, bits: 16, durationSeconds: row.durations[i] }, "");
        }
        convert();
        _data.emitWait(true);
        for (var s = 0; s < row.steps.length; ++s) {
            var step = row.steps[s], path = three[step[1]];
            if (step[0] === "start")
                _data.emitStarted(path);
            else if (step[0] === "progress")
                _data.emitProgress(path, step[2]);
            else
                _data.emitReady(path);
        }
        fuzzyCompare(win.batch.overallProgress, row.value, 1e-9);
        fuzzyCompare(child("overallProgress").value, row.value, 1e-9);
    }

    // Clear all takes the last batch's summary with it.
    function test_clear_all_forgets_the_summary() {
        addFiles(three);
        convert();
        _data.emitWait(true);
        _data.emitReady(three[0]);
        _data.emitFailed(three[1], "x");
        _data.emitReady(three[2]);
        _data.emitWait(false);
        compare(child("statusText").text, "2 converted, 1 failed");
        click("clearAll");
        compare(win.files.count, 0);
        compare(child("statusText").text, "Add audio files to begin.");
    }

    // Both folder dialogs take the folder the user picked, and start in the last one.
    function test_folder_dialogs_take_the_chosen_folder() {
        click("addFolder");
        compare(_data.folderDialogs, ["add:"]);
        _data.emitFolderChosen("add", "/music/sub");
        compare(_data.folderRequests, ["/music/sub"]);
        _data.emitFolderListed("/music/sub", ["/music/sub/a.flac"]);
        compare(win.files.count, 1);

        click("chooseFolder");
        _data.emitFolderChosen("output", "/out/cd");
        compare(child("folderField").text, "/out/cd");
        verify(child("intoFolder").checked);
        click("addFolder");
        click("chooseFolder");
        compare(_data.folderDialogs, ["add:", "output:", "add:/music/sub", "output:/out/cd"]);
    }

    // A converted file whose report has warnings shows a state of its own with the text.
    function test_converted_with_warnings() {
        addFiles(three.slice(0, 2));
        convert();
        _data.emitWait(true);
        _data.emitFileFinished(three[0], { status: "converted", reason: "",
            report: { outputPath: "/music/a-converted.wav", clippedSamples: 0, dithered: false,
                      warnings: ["The input ends early: 3 s of its declared 5 s were read."] } });
        _data.emitFileFinished(three[1], { status: "converted", reason: "",
            report: { outputPath: "/music/b-converted.wav", clippedSamples: 0, dithered: false, warnings: [] } });
        _data.emitWait(false);
        var warned = rowItem(0), clean = rowItem(1);
        compare(findChild(warned, "stateChip").children[0].text, "Converted with warnings");
        compare(findChild(clean, "stateChip").children[0].text, "Done");
        verify(findChild(warned, "warnings").visible);
        verify(visibleText(warned).indexOf("3 s of its declared 5 s") >= 0, visibleText(warned));
        verify(warned.Accessible.name.indexOf("Converted with warnings") >= 0, warned.Accessible.name);
        compare(child("statusText").text, "2 converted (1 with warnings)");
    }

    // A running batch is not an error: its status is not in red.
    function test_running_status_is_not_red() {
        addFiles(three.slice(0, 1));
        var idle = child("statusText").color;
        convert();
        _data.emitWait(true);
        _data.emitStarted(three[0]);
        compare(String(child("statusText").color), String(idle));
    }

    // Files already listed are not added twice, and the user is told how many.
    function test_duplicates_are_told_data() {
        return [
            { tag: "one file again", paths: ["/music/a.flac"], text: "1 file was already in the list." },
            { tag: "two again and a new one", paths: ["/music/a.flac", "/music/new.wav", "/music/b.wav"],
              text: "2 files were already in the list." }
        ];
    }
    function test_duplicates_are_told(row) {
        addFiles(["/music/a.flac", "/music/b.wav"]);
        var notice = findChild(win, "notice");
        verify(!notice.visible);
        win.addPaths(row.paths);
        tryVerify(function () { return notice.visible; }, 1000);
        compare(notice.text, row.text);
    }

    // An output that would be written over an input is refused before converting, with
    // the reason, and Convert stays disabled until the suffix or folder changes.
    function test_outputs_over_inputs_are_refused_data() {
        return [
            { tag: "no suffix beside a WAV input", suffix: "", paths: ["/music/a.flac", "/music/c.wav"],
              reason: "c.wav would be written over itself" },
            { tag: "no suffix into the inputs' folder", suffix: "", folder: "/music",
              paths: ["/music/c.wav"], reason: "c.wav would be written over itself" },
            { tag: "a suffix giving another input's name", suffix: "-x", paths: ["/music/a.flac", "/music/a-x.wav"],
              reason: "The output of a.flac would be written over the input /music/a-x.wav" }
        ];
    }
    function test_outputs_over_inputs_are_refused(row) {
        if (row.folder) {
            click("intoFolder");
            typeInto("folderField", row.folder);
        }
        typeInto("suffixField", row.suffix);
        addFiles(row.paths);
        tryVerify(function () { return !child("convertButton").enabled; }, 1000, "Convert must be disabled");
        verify(child("statusText").text.indexOf(row.reason) >= 0, child("statusText").text);
        keyClick(Qt.Key_Return, Qt.ControlModifier);
        compare(_data.convertCalls, 0);
        typeInto("suffixField", "-new");
        tryVerify(function () { return child("convertButton").enabled; }, 1000);
    }

    // A missing output folder is found before converting; the user may have it made.
    function test_missing_output_folder_data() {
        return [
            { tag: "create it", button: "createFolderButton", created: ["/out/new"], calls: 1 },
            { tag: "go back", button: "", created: [], calls: 0 }
        ];
    }
    function test_missing_output_folder(row) {
        _data.missingFolders = ["/out/new"];
        click("intoFolder");
        typeInto("folderField", "/out/new");
        addFiles(["/music/a.flac"]);
        convert();
        var dialog = findChild(win, "createFolderDialog");
        tryVerify(function () { return dialog.opened; }, 2000);
        verify(findChild(dialog, "createFolderQuestion").text.indexOf("/out/new") >= 0);
        compare(_data.convertCalls, 0);
        if (row.button !== "")
            mouseClick(findChild(dialog, row.button));
        else
            keyClick(Qt.Key_Escape);
        tryVerify(function () { return !dialog.visible; }, 2000);
        compare(_data.createdFolders, row.created);
        compare(_data.convertCalls, row.calls);
    }

    // Closing during a conversion asks first; keeping on changes nothing, stopping cancels.
    function test_closing_during_a_conversion_data() {
        return [
            { tag: "keep converting", button: "keepConvertingButton", cancels: 0, open: true },
            { tag: "return keeps converting", button: "", cancels: 0, open: true },
            { tag: "stop and quit", button: "stopAndQuitButton", cancels: 1, open: false }
        ];
    }
    function test_closing_during_a_conversion(row) {
        addFiles(three);
        convert();
        _data.emitWait(true);
        win.close();
        var dialog = findChild(win, "quitDialog");
        tryVerify(function () { return dialog.opened; }, 2000);
        verify(win.visible, "the window closed without asking");
        tryVerify(function () { return findChild(dialog, "keepConvertingButton").activeFocus; }, 2000);
        if (row.button !== "")
            mouseClick(findChild(dialog, row.button));
        else
            keyClick(Qt.Key_Return);
        tryVerify(function () { return !dialog.visible; }, 2000);
        compare(_data.cancelCalls, row.cancels);
        compare(win.visible, row.open);
        verify(win.batch.running);
    }

    // Ends a batch of the three files: the first converted, the second failed, the third
    // cancelled.
    function finishMixedBatch() {
        addFiles(three);
        convert();
        _data.emitWait(true);
        _data.emitReport(three[0], { outputPath: "/out/a.wav", clippedSamples: 2, dithered: true });
        _data.emitReady(three[0]);
        _data.emitFailed(three[1], "premature end of file");
        _data.emitCancelled(three[2]);
        _data.emitWait(false);
    }

    // A row's own actions from its menu, opened from the keyboard on the list.
    function test_row_actions_data() {
        return [
            { tag: "open the output", row: 0, item: "rowOpen", opened: ["/out/a.wav"] },
            { tag: "show it in its folder", row: 0, item: "rowShow", folders: ["/out"] },
            { tag: "copy why it failed", row: 1, item: "rowCopy", copied: "premature end of file" },
            { tag: "retry one file", row: 2, item: "rowRetry", sent: [three[2]] },
            { tag: "remove it", row: 1, item: "rowRemove", count: 2 }
        ];
    }
    function test_row_actions(row) {
        finishMixedBatch();
        var view = child("fileList");
        mouseClick(rowItem(row.row));
        view.forceActiveFocus();
        keyClick(Qt.Key_Menu);
        var menu = findChild(win, "rowMenu");
        tryVerify(function () { return menu.opened; }, 2000);
        compare(menu.index, row.row);
        var item = findChild(menu.contentItem, row.item) || menu.itemAt(["rowOpen", "rowShow", "rowRetry", "rowCopy", "rowRemove"].indexOf(row.item));
        verify(item.enabled, row.item + " is disabled");
        item.triggered();
        if (row.opened)
            compare(_data.openedFiles, row.opened);
        if (row.folders)
            compare(_data.openedFolders, row.folders);
        if (row.copied)
            compare(_data.copied, row.copied);
        if (row.sent)
            compare(_data.lastFields.slice(7), row.sent);
        if (row.count)
            compare(win.files.count, row.count);
    }

    // Actions that do not apply to a row are disabled in its menu.
    function test_row_menu_offers_what_applies() {
        finishMixedBatch();
        var menu = findChild(win, "rowMenu");
        var names = ["rowOpen", "rowShow", "rowRetry", "rowCopy", "rowRemove"];
        var expected = [[true, true, false, false, true], [false, false, true, true, true]];
        for (var r = 0; r < 2; ++r) {
            menu.index = r;
            for (var k = 0; k < names.length; ++k)
                compare(menu.itemAt(k).enabled, expected[r][k], "row " + r + ": " + names[k]);
        }
    }

    // "Retry failed" converts the failed files only; "Details…" gives the batch as text.
    function test_retry_failed_and_details() {
        finishMixedBatch();
        click("retryFailed");
        compare(_data.lastFields.slice(7), [three[1]]);
        _data.emitWait(true);
        _data.emitFailed(three[1], "premature end of file");
        _data.emitWait(false);
        click("showLog");
        var dialog = findChild(win, "logDialog");
        tryVerify(function () { return dialog.opened; }, 2000);
        compare(dialog.text, three[1] + ": Failed: premature end of file");
        mouseClick(findChild(dialog, "copyLog"));
        compare(_data.copied, dialog.text);
    }

    // "Retry failed" is offered while the list holds a failed file, not after it is removed.
    function test_retry_failed_follows_the_list() {
        finishMixedBatch();
        verify(child("retryFailed").visible);
        win.files.selectOnly(1);
        win.removeSelected();
        compare(win.files.count, 2);
        verify(!child("retryFailed").visible, "offered with nothing to retry");
        verify(child("showLog").visible);
    }

    function test_batch_log_lists_each_file() {
        finishMixedBatch();
        click("showLog");
        var dialog = findChild(win, "logDialog");
        tryVerify(function () { return dialog.opened; }, 2000);
        compare(dialog.text,
                [three[0] + ": Done -> /out/a.wav; 2 samples clipped; dithered",
                 three[1] + ": Failed: premature end of file",
                 three[2] + ": Cancelled: Cancelled before it finished; no output was written."].join("\n"));
    }

    // Changed settings queue the converted files again, saying why; the old settings back,
    // they are done again.
    function test_changed_settings_requeue_converted_files() {
        addFiles(three.slice(0, 1));
        convert();
        _data.emitWait(true);
        _data.emitReport(three[0], { outputPath: "/music/a-converted.wav", clippedSamples: 0, dithered: false });
        _data.emitReady(three[0]);
        _data.emitWait(false);
        verify(!child("convertButton").enabled);
        click("preset_telephony");
        compare(rowAt(0).state, "queued");
        verify(rowAt(0).reason.indexOf("/music/a-converted.wav") >= 0, rowAt(0).reason);
        verify(child("convertButton").enabled);
        click("preset_cd");
        compare(rowAt(0).state, "done");
        verify(!child("convertButton").enabled);
        typeInto("suffixField", "-new");
        compare(rowAt(0).state, "queued");
        convert();
        compare(_data.lastFields.slice(6), ["-new", three[0]]);
    }

    // A long folder listing goes in a slice at a time; every file arrives once, each is
    // asked for its format, and the files listed already are told once at the end.
    function test_long_listing_arrives_in_slices() {
        addFiles(["/big/f00005.wav"]);
        var paths = [];
        for (var i = 0; i < 2500; ++i)
            paths.push("/big/f" + String(100000 + i).substring(1) + ".wav");
        _data.emitFolderListed("/big", paths);
        verify(win.files.count < 2500, "the whole listing went in at once");
        tryCompare(win.files, "count", 2500, 5000);
        compare(_data.formatRequests.length, 2500);
        compare(rowAt(2499).path, "/big/f02499.wav");
        var notice = findChild(win, "notice");
        tryVerify(function () { return notice.visible; }, 1000);
        compare(notice.text, "1 file was already in the list.");
    }

    // Once the rows of a long listing are cleared and the script's garbage collected,
    // nothing in the window keeps the listed paths (the memory goes back).
    function test_cleared_listing_is_let_go() {
        _data.emitOwnListing("/big", 2500);
        tryCompare(win.files, "count", 2500, 5000);
        verify(_data.listedPathsHeldElsewhere() > 0, "the rows hold their paths");
        win.clearAll();
        gc();
        compare(_data.listedPathsHeldElsewhere(), 0);
    }
}
