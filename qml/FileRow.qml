import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "Logic.js" as Logic
import "Theme.js" as Theme

// One file of the list: its name and folder, its own format, its state (in colour and in
// words), and after a conversion where the output went, clipping and dither, or why it
// failed, in full.
Rectangle {
    id: row

    property int formatWidth: 196
    property int stateWidth: 168
    readonly property bool warned: model.state === "done" && model.warnings !== ""
    readonly property var colors: Theme.stateColors(warned ? "warned" : model.state)
    readonly property bool current: ListView.isCurrentItem && ListView.view.activeFocus

    signal sgClicked(int index, int modifiers)
    signal sgMenu(int index)

    width: ListView.view ? ListView.view.width : 0
    implicitHeight: content.implicitHeight + 16
    color: model.selected ? Theme.selection : (index % 2 ? "#fafbfc" : Theme.card)
    border.color: current ? Theme.accent : "transparent"
    border.width: current ? 1 : 0

    Accessible.role: Accessible.ListItem
    Accessible.name: model.name + ", " + Logic.rowStateText(model.state, model.warnings)
                     + (model.reason !== "" ? ": " + model.reason : "")
                     + (row.warned ? ": " + model.warnings : "")
                     + (model.formatError !== "" ? ", " + qsTr("unreadable header: %1").arg(model.formatError)
                                                 : model.formatText !== "" ? ", " + model.formatText : "")
    Accessible.selected: model.selected
    Accessible.selectable: true
    Accessible.focusable: true
    Accessible.focused: current
    // A screen reader selects a row as a click does, or adds it to the selection.
    Accessible.onPressAction: row.sgClicked(index, 0)
    Accessible.onToggleAction: row.sgClicked(index, Qt.ControlModifier)

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: function (mouse) {
            if (mouse.button === Qt.RightButton)
                row.sgMenu(index);
            else
                row.sgClicked(index, mouse.modifiers);
        }
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Label {
                    Layout.fillWidth: true
                    text: model.name
                    font.weight: Font.DemiBold
                    color: Theme.text
                    elide: Text.ElideMiddle
                }
                Label {
                    Layout.fillWidth: true
                    text: model.folder
                    color: Theme.faint
                    font.pixelSize: 12
                    elide: Text.ElideMiddle
                }
            }

            Label {
                Layout.preferredWidth: row.formatWidth
                Layout.maximumWidth: row.formatWidth
                text: model.formatError !== "" ? qsTr("Unreadable header")
                                               : (model.formatText !== "" ? model.formatText : "…")
                color: model.formatError !== "" ? Theme.warning : Theme.dim
                font.pixelSize: 12
                elide: Text.ElideRight
                ToolTip.visible: model.formatError !== "" && formatHover.hovered
                ToolTip.text: model.formatError
                HoverHandler { id: formatHover }
            }

            ColumnLayout {
                Layout.preferredWidth: row.stateWidth
                Layout.maximumWidth: row.stateWidth
                Layout.minimumWidth: row.stateWidth
                spacing: 4
                Rectangle {
                    objectName: "stateChip"
                    Layout.alignment: Qt.AlignLeft
                    implicitWidth: chipLabel.implicitWidth + 16
                    implicitHeight: 22
                    radius: 11
                    color: row.colors.bg
                    Label {
                        id: chipLabel
                        anchors.centerIn: parent
                        text: Logic.rowStateText(model.state, model.warnings)
                              + (model.state === qsTr("converting") ? " " + Math.round(model.progress * 100) + "%" : "")
                        color: row.colors.fg
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
                ProgressBar {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 4
                    visible: model.state === "converting"
                    value: model.progress
                    Accessible.name: qsTr("Progress of %1").arg(model.name)
                }
            }
        }

        // After the file's conversion: output path and the report's warnings.
        RowLayout {
            Layout.fillWidth: true
            visible: model.state === "done"
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: "→ " + model.outputPath
                color: Theme.dim
                font.pixelSize: 12
                elide: Text.ElideMiddle
            }
            Tag {
                visible: model.clipped > 0
                text: "⚠ " + qsTr("%n sample(s) clipped", "", model.clipped)
                fg: Theme.warning
                bg: Theme.warningSoft
            }
            Tag {
                visible: model.dithered
                text: qsTr("Dithered")
                fg: Theme.dim
                bg: Theme.neutralSoft
            }
        }

        // What to look at in a converted file, in full.
        TextEdit {
            objectName: "warnings"
            Layout.fillWidth: true
            visible: row.warned
            text: model.warnings
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: Theme.warning
            font.pixelSize: 12
            activeFocusOnTab: false
        }

        // Why the file was not converted, in full and selectable so it can be copied.
        TextEdit {
            objectName: "reason"
            Layout.fillWidth: true
            visible: model.state !== "done" && model.reason !== ""
            text: model.reason
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: model.state === "failed" ? Theme.danger : Theme.dim
            font.pixelSize: 12
            activeFocusOnTab: false
        }
    }
}
