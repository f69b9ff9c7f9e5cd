import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "Logic.js" as Logic
import "Theme.js" as Theme

// The format every file is converted to: presets, sample rate (a common rate or a typed
// one), channels and bit depth. Values the converter refuses are shown with the reason.
Card {
    id: target

    title: "Target format"

    property string rateText: "44100"
    property int channels: 2
    property int bits: 16
    readonly property real rate: Logic.parseRate(rateText)
    readonly property string presetKey: Logic.presetKeyFor(rate, channels, bits)
    readonly property string error: Logic.rateError(rate) || Logic.channelsError(channels)
                                    || Logic.bitsError(bits)

    function applyPreset(key) {
        var p = Logic.presetByKey(key);
        if (!p)
            return;
        setRate(p.rate);
        channels = p.channels;
        bits = p.bits;
    }

    function setRate(hz) {
        var text = String(hz);
        rateCombo.currentIndex = rateCombo.find(text);
        rateCombo.editText = text;
        rateText = text;
    }

    Flow {
        Layout.fillWidth: true
        spacing: 6

        Repeater {
            model: Logic.presets.concat([{ key: "custom", name: "Custom" }])

            delegate: Button {
                objectName: "preset_" + modelData.key
                text: modelData.name
                checkable: true
                checked: target.presetKey === modelData.key
                implicitHeight: 30
                font.pixelSize: 13
                Accessible.name: modelData.key === "custom"
                                 ? "Custom format"
                                 : "Preset " + modelData.name + ": " + modelData.rate + " Hz, "
                                   + Logic.channelsText(modelData.channels) + ", " + modelData.bits + "-bit"
                ToolTip.visible: hovered && modelData.key !== "custom"
                ToolTip.delay: 500
                ToolTip.text: modelData.key === "custom" ? ""
                              : Logic.rateText(modelData.rate) + ", " + Logic.channelsText(modelData.channels)
                                + ", " + modelData.bits + "-bit"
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
        ComboBox {
            id: rateCombo
            objectName: "rateCombo"
            Layout.fillWidth: true
            editable: true
            model: Logic.commonRates.map(String)
            currentIndex: model.indexOf("44100")
            validator: RegularExpressionValidator { regularExpression: /[0-9.]*\s*(k|kH|kHz|H|Hz)?/i }
            Accessible.name: "Sample rate in hertz"
            onEditTextChanged: target.rateText = editText
            onActivated: target.rateText = editText
        }
        Label { text: "Hz"; color: Theme.dim }

        Label { text: "Channels"; color: Theme.dim }
        SpinBox {
            id: channelsBox
            objectName: "channelsBox"
            Layout.fillWidth: true
            from: 1
            to: Logic.maxChannels
            editable: true
            value: target.channels
            Accessible.name: "Channels"
            onValueModified: target.channels = value
        }
        Label { text: Logic.channelsText(target.channels); color: Theme.dim; Layout.minimumWidth: 70 }

        Label { text: "Bit depth"; color: Theme.dim }
        ComboBox {
            id: bitsCombo
            objectName: "bitsCombo"
            Layout.fillWidth: true
            model: Logic.allowedBits
            displayText: currentText + "-bit"
            currentIndex: Logic.allowedBits.indexOf(target.bits)
            Accessible.name: "Bit depth"
            onActivated: function (index) { target.bits = Logic.allowedBits[index]; }
            delegate: ItemDelegate {
                width: bitsCombo.width
                text: modelData + "-bit"
                highlighted: bitsCombo.highlightedIndex === index
            }
        }
        Item { width: 1; height: 1 }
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
