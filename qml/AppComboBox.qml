import QtQuick 2.15
import QtQuick.Controls 2.15
import "Theme.js" as Theme

// A compact combo box with the same frame as the text fields; when editable, the typed
// text is the value.
ComboBox {
    id: control

    implicitHeight: 32
    font.pixelSize: 13

    contentItem: TextField {
        leftPadding: 10
        rightPadding: control.indicator.width + control.spacing
        text: control.editable ? control.editText : control.displayText
        enabled: control.editable
        autoScroll: control.editable
        readOnly: control.down
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        selectByMouse: true
        font: control.font
        color: control.enabled ? Theme.text : Theme.faint
        verticalAlignment: Text.AlignVCenter
        background: null
        // The box itself carries the name; its text is a field only when it is editable.
        Accessible.ignored: !control.editable
        Accessible.name: control.Accessible.name
    }

    // The list's rows: dark text on white, the highlighted row white on the accent, the
    // current value in the soft accent.
    delegate: ItemDelegate {
        width: control.width
        text: modelData
        highlighted: control.highlightedIndex === index
        font: control.font
        contentItem: Text {
            text: modelData
            font: control.font
            color: highlighted ? "#ffffff" : Theme.text
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: highlighted ? Theme.accent : index === control.currentIndex ? Theme.accentSoft : Theme.card
        }
    }

    background: Rectangle {
        radius: 6
        color: control.enabled ? Theme.card : Theme.neutralSoft
        border.width: control.activeFocus || control.visualFocus ? 2 : 1
        border.color: control.activeFocus || control.visualFocus ? Theme.focus : Theme.fieldBorder
    }
}
