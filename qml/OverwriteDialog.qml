import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "Theme.js" as Theme

// Asked before a batch whose outputs partly exist already: replace them, or convert only
// the files whose output is still free.
AppDialog {
    id: dialog

    property var existing: []

    signal sgOverwrite()
    signal sgSkipExisting()

    title: existing.length === 1 ? "An output file already exists"
                                 : existing.length + " output files already exist"
    width: Math.min(560, parent ? parent.width - 80 : 560)

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        Label {
            Layout.fillWidth: true
            text: "Overwrite them with the new conversion, or skip those files and convert the others?"
            wrapMode: Text.Wrap
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(existingList.contentHeight + 8, 150)
            color: Theme.window
            border.color: Theme.border
            radius: 4
            ListView {
                id: existingList
                anchors.fill: parent
                anchors.margins: 4
                clip: true
                model: dialog.existing
                delegate: Label {
                    width: existingList.width
                    text: modelData
                    elide: Text.ElideMiddle
                    font.pixelSize: 12
                    color: Theme.dim
                }
                ScrollBar.vertical: ScrollBar {}
            }
        }
    }

    buttons: [
        AppButton {
            text: "Cancel"
            Accessible.name: "Do not start the conversion"
            onClicked: dialog.reject()
        },
        AppButton {
            objectName: "skipExistingButton"
            text: "Skip these files"
            Accessible.name: "Convert only the files whose output does not exist"
            onClicked: {
                dialog.close();
                dialog.sgSkipExisting();
            }
        },
        AppButton {
            objectName: "overwriteButton"
            text: "Overwrite"
            primary: true
            Accessible.name: "Overwrite the existing output files"
            onClicked: dialog.accept()
        }
    ]

    onAccepted: sgOverwrite()
}
