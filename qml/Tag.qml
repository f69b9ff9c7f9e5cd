import QtQuick 2.15
import QtQuick.Controls 2.15

// A small coloured label beside a file's output, e.g. "Dithered".
Rectangle {
    property alias text: label.text
    property color fg
    property color bg

    implicitWidth: label.implicitWidth + 12
    implicitHeight: 20
    radius: 4
    color: bg

    Label {
        id: label
        anchors.centerIn: parent
        color: parent.fg
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
}
