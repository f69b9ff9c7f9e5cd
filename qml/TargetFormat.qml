import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "Logic.js" as Logic
import "Theme.js" as Theme

// The format every file is converted to: presets, sample rate and channel count (a common
// value or a typed one) and bit depth. Values the converter refuses are shown with the
// reason, and the window does not start with them.
Card {
    id: target

    title: qsTr("Target format")

    property string rateText: "44100"
    property string channelsText: "2"
    property int bits: 16
    // What the converter accepts, from the program.
    readonly property var limits: ({ maxRate: _data.maxSampleRate, maxChannels: _data.maxChannels,
                                     allowedBits: _data.allowedBits })
    readonly property real rate: Logic.parseRate(rateText)
    readonly property real channels: /^\d+$/.test(channelsText.trim()) ? parseInt(channelsText, 10) : NaN
    readonly property string presetKey: Logic.presetKeyFor(rate, channels, bits)
    readonly property string error: Logic.rateError(rate, limits) || Logic.channelsError(channels, limits)
                                    || Logic.bitsError(bits, limits)

    property alias rateField: rateCombo
    property alias channelsField: channelsCombo

    function applyPreset(key) {
        var p = Logic.presetByKey(key);
        if (!p)
            return;
        setText(rateCombo, String(p.rate));
        setText(channelsCombo, String(p.channels));
        bits = p.bits;
    }

    function setText(field, text) {
        field.text = text;
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 6
        rowSpacing: 6

        Repeater {
            model: Logic.presets.concat([{ key: "custom", name: qsTr("Custom") }])

            delegate: AppButton {
                objectName: "preset_" + modelData.key
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: qsTranslate("Logic", modelData.name)
                checkable: true
                checked: target.presetKey === modelData.key
                Accessible.description: modelData.key === "custom"
                                        ? qsTr("The values match no preset")
                                        : qsTr("%1 Hz, %2, %3-bit").arg(modelData.rate)
                                          .arg(Logic.channelsText(modelData.channels)).arg(modelData.bits)
                ToolTip.visible: hovered && modelData.key !== "custom"
                ToolTip.delay: 500
                ToolTip.text: modelData.key === qsTr("custom") ? ""
                              : qsTr("%1, %2, %3-bit").arg(Logic.rateText(modelData.rate))
                                .arg(Logic.channelsText(modelData.channels)).arg(modelData.bits)
                // "Custom" only says that the values match no preset; it changes nothing.
                onClicked: {
                    if (modelData.key === "custom")
                        rateCombo.forceActiveFocus();
                    else
                        target.applyPreset(modelData.key);
                    checked = Qt.binding(function () { return target.presetKey === modelData.key; });
                }
            }
        }
    }

    GridLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        columns: 3
        columnSpacing: 10
        rowSpacing: 8

        Label { text: "Sample rate"; color: Theme.dim }
        ValueField {
            id: rateCombo
            objectName: "rateCombo"
            Layout.fillWidth: true
            Layout.minimumWidth: implicitWidth
            text: "44100"
            values: Logic.commonRates.map(String).concat([String(target.limits.maxRate)])
            valuesName: qsTr("Common sample rates")
            validator: RegularExpressionValidator { regularExpression: /[0-9.]*\s*(k|kH|kHz|H|Hz)?/i }
            Accessible.name: qsTr("Sample rate")
            onTextChanged: target.rateText = text
        }
        Label { text: "Hz"; color: Theme.dim; Layout.preferredWidth: 72 }

        Label { text: "Channels"; color: Theme.dim }
        ValueField {
            id: channelsCombo
            objectName: "channelsCombo"
            Layout.fillWidth: true
            Layout.minimumWidth: implicitWidth
            text: "2"
            values: ["1", "2", "4", "6", "8"]
            valuesName: qsTr("Common channel counts")
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,3}/ }
            Accessible.name: qsTr("Channels")
            onTextChanged: target.channelsText = text
        }
        Label {
            text: isNaN(target.channels) ? "" : Logic.channelsText(target.channels)
            color: Theme.dim
            elide: Text.ElideRight
            Layout.preferredWidth: 72
        }

        Label { text: "Bit depth"; color: Theme.dim }
        AppComboBox {
            id: bitsCombo
            objectName: "bitsCombo"
            Layout.fillWidth: true
            model: target.limits.allowedBits.map(function (b) { return qsTr("%1-bit").arg(b); })
            currentIndex: target.limits.allowedBits.indexOf(target.bits)
            Accessible.name: qsTr("Bit depth")
            onActivated: function (index) { target.bits = target.limits.allowedBits[index]; }
        }
        Item { implicitWidth: 1; implicitHeight: 1 }
    }

    Label {
        objectName: "targetError"
        Layout.fillWidth: true
        visible: target.error !== ""
        text: target.error
        color: Theme.danger
        wrapMode: Text.Wrap
        font.pixelSize: 12
    }
}
