import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Asked before a batch whose output folder does not exist: make it, or go back.
AppDialog {
    id: dialog

    property string folder: ""

    signal sgCreate()

    title: qsTr("The output folder does not exist")
    width: Math.min(560, parent ? parent.width - 80 : 560)

    ColumnLayout {
        anchors.fill: parent
        Label {
            objectName: "createFolderQuestion"
            Layout.fillWidth: true
            text: qsTr("Create %1 and convert into it?").arg(dialog.folder)
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    buttons: [
        AppButton {
            text: qsTr("Cancel")
            onClicked: dialog.reject()
        },
        AppButton {
            objectName: "createFolderButton"
            text: qsTr("Create folder")
            primary: true
            onClicked: {
                dialog.close();
                dialog.sgCreate();
            }
        }
    ]
}
