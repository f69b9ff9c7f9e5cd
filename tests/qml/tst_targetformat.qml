import QtQuick 2.15
import QtTest 1.15

// Target format: presets fill the fields, and values the converter refuses cannot start.
WindowTestCase {
    name: "TargetFormat"

    function test_preset_fills_fields_data() {
        return [
            { tag: "CD", key: "cd", rate: "44100", channels: "2", bits: "16" },
            { tag: "telephony", key: "telephony", rate: "8000", channels: "1", bits: "16" },
            { tag: "wideband voice", key: "wideband", rate: "16000", channels: "1", bits: "16" },
            { tag: "video", key: "video", rate: "48000", channels: "2", bits: "24" },
            { tag: "sampler", key: "sampler", rate: "44100", channels: "1", bits: "16" }
        ];
    }
    // From another preset to this one in one click, and what Convert then sends.
    function test_preset_fills_fields(row) {
        click(row.key === "video" ? "preset_telephony" : "preset_video");
        click("preset_" + row.key);
        compare(child("rateCombo").editText, row.rate);
        compare(child("channelsCombo").editText, row.channels);
        compare(child("bitsCombo").displayText, row.bits + "-bit");
        verify(child("preset_" + row.key).checked);
        verify(!child("preset_custom").checked);

        addFiles(["/music/a.flac"]);
        convert();
        compare(_data.lastFields.slice(1, 4), [row.rate, row.channels, row.bits]);
    }

    function test_values_without_preset_are_custom() {
        click("preset_cd");
        typeInto("rateCombo", "22050");
        verify(child("preset_custom").checked);
        verify(!child("preset_cd").checked);
        compare(win.target.rate, 22050);
    }

    function test_refused_values_cannot_start_data() {
        return [
            { tag: "rate zero", rate: "0", reason: "sample rate" },
            { tag: "rate above 768000", rate: "768001", reason: "sample rate" },
            { tag: "rate with a fraction", rate: "44100.5", reason: "sample rate" },
            { tag: "rate left empty", rate: "", reason: "sample rate" },
            { tag: "no channels", channels: "0", reason: "channel" },
            { tag: "65 channels", channels: "65", reason: "channel" },
            { tag: "channels left empty", channels: "", reason: "channel" },
            { tag: "suffix naming a folder", suffix: "out/x", reason: "suffix" },
            { tag: "one folder without a folder", oneFolder: true, reason: "output folder" }
        ];
    }
    function test_refused_values_cannot_start(row) {
        addFiles(["/music/a.flac"]);
        verify(child("convertButton").enabled);
        if (row.rate !== undefined)
            typeInto("rateCombo", row.rate);
        if (row.channels !== undefined)
            typeInto("channelsCombo", row.channels);
        if (row.suffix !== undefined)
            typeInto("suffixField", row.suffix);
        if (row.oneFolder)
            click("intoFolder");

        verify(!child("convertButton").enabled, "Convert must be disabled");
        verify(win.blocker.toLowerCase().indexOf(row.reason) >= 0, "unexpected reason: " + win.blocker);
        keyClick(Qt.Key_Return, Qt.ControlModifier);
        win.startConversion();
        compare(_data.convertCalls, 0);
    }

    function test_edge_values_start() {
        typeInto("rateCombo", "768000");
        typeInto("channelsCombo", "64");
        typeInto("suffixField", "");
        addFiles(["/music/a.flac"]);
        convert();
        compare(_data.lastFields.slice(1, 7), ["768000", "64", "16", "0", "", ""]);
    }

    // Typed numbers stay as typed: nothing completes "9600" to 96000 or "1" to 11025.
    function test_typed_rate_stays_as_typed_data() {
        return [
            { tag: "a prefix of a common rate", typed: "9600" },
            { tag: "one digit", typed: "1" },
            { tag: "a prefix of 11025", typed: "110" },
            { tag: "the highest rate", typed: "768000" }
        ];
    }
    function test_typed_rate_stays_as_typed(row) {
        typeInto("rateCombo", row.typed);
        keyClick(Qt.Key_Tab);
        compare(child("rateCombo").text, row.typed);
        addFiles(["/music/a.flac"]);
        convert();
        compare(_data.lastFields[1], row.typed);
    }

    // The list offers common values from the keyboard; picking one fills the field.
    function test_common_values_are_offered() {
        var field = child("rateCombo");
        mouseClick(field, 10, field.height / 2);
        tryVerify(function () { return field.activeFocus; }, 2000);
        keyClick(Qt.Key_Down, Qt.AltModifier);
        var menu = findChild(win, "rateComboMenu");
        tryVerify(function () { return menu.opened; }, 2000);
        compare(menu.count, field.values.length);
        verify(field.values.indexOf("48000") >= 0);
        menu.itemAt(field.values.indexOf("48000")).triggered();
        tryVerify(function () { return !menu.visible; }, 2000);
        compare(field.text, "48000");
        verify(field.activeFocus, "focus goes back to the field");
    }
}
