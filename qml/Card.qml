import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "Theme.js" as Theme

// A white panel with a heading; its children are laid out in a column.
Rectangle {
    id: card

    property string title: ""
    default property alias content: column.data
    property alias spacing: column.spacing

    color: Theme.card
    radius: Theme.radius
    border.color: Theme.border
    implicitWidth: column.implicitWidth + 2 * Theme.padding
    implicitHeight: column.implicitHeight + 2 * Theme.padding

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Theme.padding
        spacing: 8

        Label {
            visible: card.title !== ""
            text: card.title
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
            Layout.fillWidth: true
        }
    }
}
