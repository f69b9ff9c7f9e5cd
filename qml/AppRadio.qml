import QtQuick 2.15
import QtQuick.Controls 2.15
import "Theme.js" as Theme

// A compact radio button with a round indicator in the accent colour.
RadioButton {
    id: control

    padding: 2
    spacing: 8
    font.pixelSize: 13

    Accessible.name: text
    // A screen reader's toggle or press action chooses this option, as Space does.
    Accessible.onToggleAction: choose()
    Accessible.onPressAction: choose()
    Keys.onReturnPressed: choose()
    Keys.onEnterPressed: choose()

    function choose() {
        if (!control.enabled || control.checked)
            return;
        control.toggle();
        control.toggled();
        control.clicked();
    }

    indicator: Rectangle {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 18
        implicitHeight: 18
        radius: 9
        color: Theme.card
        border.width: 1
        border.color: control.checked ? Theme.accent : Theme.fieldBorder

        FocusRing {
            objectName: "focusRing"
            shown: control.visualFocus
            radius: 12
        }
        Rectangle {
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: 5
            color: Theme.accent
            visible: control.checked
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control.enabled ? Theme.text : Theme.faint
        verticalAlignment: Text.AlignVCenter
    }
}
