import QtQuick 2.15
import QtQuick.Controls 2.15
import "Theme.js" as Theme

// A field for a number, with a list of common values behind a button at its right end.
// What is typed stays exactly as typed: the list only offers (Alt+Down or the button opens
// it), and nothing is completed while typing.
AppTextField {
    id: field

    // The values offered, as texts.
    property var values: []
    // What the list is called for screen readers, e.g. "Common sample rates".
    property string valuesName: ""
    readonly property string editText: text
    // Wide enough for the longest value offered, whatever the field's share of the row.
    readonly property real valuesWidth: Math.max(widest.advanceWidth, 0)

    signal sgPicked(string value)

    rightPadding: openButton.width + 4
    implicitWidth: leftPadding + rightPadding + Math.max(valuesWidth, 40) + 8

    function pick(value) {
        text = value;
        sgPicked(value);
    }

    function openList() {
        if (!menu.visible)
            menu.popup(field, 0, field.height);
    }

    Keys.onPressed: function (event) {
        if (event.key === Qt.Key_Down && (event.modifiers & Qt.AltModifier)) {
            openList();
            event.accepted = true;
        }
    }

    TextMetrics {
        id: widest
        font: field.font
        text: field.values.reduce(function (a, b) { return String(b).length > a.length ? String(b) : a; }, "")
    }

    AbstractButton {
        id: openButton
        objectName: field.objectName + "Values"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 22
        focusPolicy: Qt.NoFocus
        enabled: field.enabled && field.values.length > 0
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: field.valuesName
        onClicked: field.openList()
        contentItem: Text {
            text: "▾"
            color: openButton.enabled ? Theme.dim : Theme.faint
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 14
        }
        background: Rectangle {
            color: openButton.hovered ? Theme.neutralSoft : "transparent"
            radius: 6
        }
    }

    Menu {
        id: menu
        objectName: field.objectName + "Menu"
        title: field.valuesName
        width: Math.max(field.width, 120)
        Repeater {
            model: field.values
            delegate: MenuItem {
                id: item
                text: modelData
                checkable: true
                checked: String(modelData) === field.text
                onTriggered: field.pick(String(modelData))
                indicator: Item {}
                contentItem: Text {
                    leftPadding: 4
                    text: item.text
                    font: field.font
                    color: item.highlighted ? "#ffffff" : Theme.text
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    color: item.highlighted ? Theme.accent : item.checked ? Theme.accentSoft : Theme.card
                }
            }
        }
        onClosed: field.forceActiveFocus()
    }
}
