import QtQuick 2.15
import QtQuick.Controls 2.15
import "Theme.js" as Theme

// A compact text field with a rounded frame that turns to the accent colour with focus.
TextField {
    id: control

    implicitHeight: 32
    leftPadding: 10
    rightPadding: 10
    selectByMouse: true
    font.pixelSize: 13
    color: enabled ? Theme.text : Theme.faint

    background: Rectangle {
        radius: 6
        color: control.enabled ? Theme.card : Theme.neutralSoft
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Theme.focus : Theme.fieldBorder
    }
}
