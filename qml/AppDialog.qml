import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "Theme.js" as Theme

// A modal dialog in the window's look: white, rounded, a clear title, its content, and a
// row of buttons at the bottom right (the items given as `buttons`).
Dialog {
    id: dialog

    property alias buttons: buttonRow.data

    modal: true
    anchors.centerIn: parent
    padding: 20
    topPadding: 4

    background: Rectangle {
        color: Theme.card
        radius: 10
        border.color: Theme.border
    }

    header: Label {
        text: dialog.title
        visible: dialog.title !== ""
        padding: 20
        bottomPadding: 8
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: Theme.text
        wrapMode: Text.Wrap
    }

    footer: Item {
        implicitHeight: buttonRow.implicitHeight + 36
        RowLayout {
            id: buttonRow
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -4
            spacing: 8
        }
    }

}
