import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "Theme.js" as Theme

// The program's name, maker and version.
AppDialog {
    id: about

    title: ""
    width: 440
    topPadding: 24

    buttons: [
        AppButton {
            objectName: "aboutClose"
            text: qsTr("Close")
            primary: true
            Accessible.description: qsTr("Close the About box")
            onClicked: about.close()
        }
    ]

    RowLayout {
        anchors.fill: parent
        spacing: 18

        Image {
            Layout.alignment: Qt.AlignTop
            source: "icon.svg"
            sourceSize.width: 72
            sourceSize.height: 72
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                objectName: "aboutName"
                text: qsTr("Vesk Tarnel Converter")
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Label {
                objectName: "aboutVersion"
                text: qsTr("Version %1").arg(_data.version())
                color: Theme.dim
            }
            Label {
                objectName: "aboutOrganization"
                text: qsTr("Made by Vesk")
                color: Theme.dim
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: qsTr("Converts batches of audio files into WAV files with the sample rate, ")
                      + qsTr("channels and bit depth you choose. Audio is read and converted with SoX.")
                wrapMode: Text.Wrap
                color: Theme.text
            }
        }
    }
}
