import QtQuick 2.15
import QtQuick.Controls 2.15
import "Theme.js" as Theme

// The window's button: rounded, compact, in three kinds: primary (the main action),
// normal, and flat (for secondary actions). A checkable one shows its checked state in
// the accent colour.
Button {
    id: control

    property bool primary: false

    implicitHeight: 32
    // Screen readers hear what is written on it.
    Accessible.name: text
    // The main action of its window or dialog: what Return presses there.
    Accessible.defaultButton: primary

    // Return presses the focused button, as Space does.
    Keys.onReturnPressed: function (event) { control.press(event); }
    Keys.onEnterPressed: function (event) { control.press(event); }
    // A screen reader's toggle action on a checkable button does what a click does.
    Accessible.onToggleAction: control.press(null)

    function press(event) {
        if (event)
            event.accepted = true;
        if (!control.enabled)
            return;
        if (control.checkable)
            control.toggle();
        control.clicked();
    }
    leftPadding: 14
    rightPadding: 14
    font.pixelSize: 13

    contentItem: Text {
        text: control.text
        font: control.font
        color: !control.enabled ? Theme.faint
               : control.primary ? "#ffffff"
               : control.checked ? Theme.accent : Theme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 6
        color: control.primary ? (control.enabled ? (control.down ? "#1d4ed8" : control.hovered ? "#1f5be0" : Theme.accent)
                                                  : "#b9c3d0")
               : control.checked ? Theme.accentSoft
               : control.flat ? (control.down ? "#e3e7ec" : control.hovered ? Theme.neutralSoft : "transparent")
               : (control.down ? "#e3e7ec" : control.hovered ? "#f4f6f8" : Theme.card)
        border.width: control.flat || control.primary ? 0 : 1
        border.color: control.checked ? Theme.accent : Theme.fieldBorder

        FocusRing {
            objectName: "focusRing"
            shown: control.visualFocus
        }
    }
}
