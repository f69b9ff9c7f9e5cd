import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Asked when the window is closed during a conversion. Keeping on is the default: a
// stray Return must not throw work away.
AppDialog {
    id: dialog

    signal sgQuit()

    title: qsTr("Stop converting and quit?")
    width: Math.min(480, parent ? parent.width - 80 : 480)

    ColumnLayout {
        anchors.fill: parent
        Label {
            objectName: "quitQuestion"
            Layout.fillWidth: true
            text: qsTr("Files not finished yet are left out; nothing partial stays on disk. Files already converted stay.")
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    buttons: [
        AppButton {
            objectName: "stopAndQuitButton"
            text: qsTr("Stop and quit")
            onClicked: {
                dialog.close();
                dialog.sgQuit();
            }
        },
        AppButton {
            objectName: "keepConvertingButton"
            text: qsTr("Keep converting")
            primary: true
            onClicked: dialog.reject()
        }
    ]
}
