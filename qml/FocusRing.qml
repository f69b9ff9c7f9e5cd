import QtQuick 2.15
import "Theme.js" as Theme

// The keyboard focus ring: a frame just outside its parent, in the focus colour, shown
// while `shown` is true (the control's visualFocus). It stands apart from a checked or
// selected look, so that the focused one of several checked controls can be told.
Rectangle {
    property bool shown: false
    property real gap: 3

    anchors.fill: parent
    anchors.margins: -gap
    radius: 8
    color: "transparent"
    border.width: 2
    border.color: Theme.focus
    visible: shown
}
