import QtQuick 2.15
import QtTest 1.15

// The window fits 1024×640 and its smallest size without anything cut off or overlapping,
// and every control is reachable by Tab and named for screen readers.
WindowTestCase {
    name: "Layout"

    function test_fits_data() {
        return [
            { tag: "1024×640", width: 1024, height: 640 },
            { tag: "smallest size", width: 0, height: 0 },
            { tag: "large", width: 1600, height: 1000 }
        ];
    }
    function test_fits(row) {
        verify(win.minimumWidth <= 1024 && win.minimumHeight <= 640,
               "minimum " + win.minimumWidth + "×" + win.minimumHeight);
        win.width = row.width || win.minimumWidth;
        win.height = row.height || win.minimumHeight;
        addFiles(["/music/a.flac"]);
        waitForRendering(win.contentItem);

        var bar = child("convertButton");
        var barTop = bar.mapToItem(win.contentItem, 0, 0).y;
        // The last controls of the settings column end above the action bar.
        var names = ["suffixField", "exampleName", "bitsCombo", "chooseFolder"];
        for (var i = 0; i < names.length; ++i) {
            var item = child(names[i]);
            var r = item.mapToItem(win.contentItem, 0, 0, item.width, item.height);
            verify(r.y + r.height <= barTop - 8, names[i] + " overlaps the action bar");
            verify(r.x + r.width <= win.width, names[i] + " is cut off at the right");
        }
        verify(barTop + bar.height <= win.height, "the action bar is cut off");
    }

    function test_tab_reaches_every_control() {
        addFiles(["/music/a.flac"]);
        var wanted = ["addFiles", "addFolder", "fileList", "preset_cd", "preset_video", "rateCombo",
                      "channelsCombo", "bitsCombo", "besideInputs", "chooseFolder", "suffixField",
                      "convertButton", "aboutButton"];
        var seen = {};
        for (var i = 0; i < 60; ++i) {
            keyClick(Qt.Key_Tab);
            var item = win.activeFocusItem;
            while (item && item.objectName === "")
                item = item.parent;
            if (!item)
                continue;
            seen[item.objectName] = true;
            if (item.Accessible)
                verify(String(item.Accessible.name) !== "", item.objectName + " has no accessible name");
        }
        for (var j = 0; j < wanted.length; ++j)
            verify(seen[wanted[j]], wanted[j] + " is not reached by Tab");
    }

    function test_about_box() {
        click("aboutButton");
        var about = findChild(win, "aboutDialog");
        tryVerify(function () { return about.opened; }, 2000);
        compare(findChild(about, "aboutName").text, "Vesk Tarnel Converter");
        compare(findChild(about, "aboutVersion").text, "Version 0.0.5");
        verify(findChild(about, "aboutOrganization").text.indexOf("Vesk") >= 0);
    }

    // Choices are remembered from one window to the next: target format, output, suffix,
    // the folder dialogs' last folders and the window's size.
    function test_settings_are_remembered() {
        click("preset_video");
        typeInto("rateCombo", "22050");
        click("intoFolder");
        typeInto("folderField", "/out/mixes");
        typeInto("suffixField", "-mix");
        click("addFolder");
        _data.emitFolderChosen("add", "/music/albums");
        win.width = 1100;
        win.height = 700;
        win.close();

        var again = newWindow();
        compare(again.target.rate, 22050);
        compare(again.target.channels, 2);
        compare(again.target.bits, 24);
        compare(again.output.besideInputs, false);
        compare(again.output.folder, "/out/mixes");
        compare(again.output.suffix, "-mix");
        compare([again.width, again.height], [1100, 700]);
        again.chooseFolder("add", "Add");
        compare(_data.folderDialogs[_data.folderDialogs.length - 1], "add:/music/albums");
        again.close();
    }

    // The longest rates fit their field at the smallest window size, not cut to ".92000".
    function test_long_rates_fit_data() {
        return [
            { tag: "192000", rate: "192000" },
            { tag: "768000", rate: "768000" },
            { tag: "with its unit", rate: "176400 Hz" }
        ];
    }
    function test_long_rates_fit(row) {
        win.width = win.minimumWidth;
        win.height = win.minimumHeight;
        typeInto("rateCombo", row.rate);
        keyClick(Qt.Key_Tab);
        var field = child("rateCombo");
        waitForRendering(field, 500);
        verify(field.contentWidth <= field.width - field.leftPadding - field.rightPadding,
               row.rate + " needs " + field.contentWidth + " px, the field has "
               + (field.width - field.leftPadding - field.rightPadding));
    }
}
