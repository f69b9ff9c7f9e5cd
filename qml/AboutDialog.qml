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
            text: "Close"
            primary: true
            Accessible.description: "Close the About box"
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
                text: "Vesk Tarnel Converter"
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Label {
                objectName: "aboutVersion"
                text: "Version " + _data.version()
                color: Theme.dim
            }
            Label {
                objectName: "aboutOrganization"
                text: "Made by Vesk"
                color: Theme.dim
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: "Converts batches of audio files into WAV files with the sample rate, "
                      + "channels and bit depth you choose. Audio is read and converted with SoX."
                wrapMode: Text.Wrap
                color: Theme.text
            }
        }
    }
}
