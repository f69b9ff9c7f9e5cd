import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "Logic.js" as Logic
import "Theme.js" as Theme

// Where the outputs go and how they are named, with the name the first file will get.
Card {
    id: output

    title: qsTr("Output")

    property bool besideInputs: true
    property string folder: ""
    property string suffix: "-converted"
    // The first input path, for the example name; a made-up one when the list is empty.
    property string examplePath: ""
    // The folder field as the converter gets it: empty means beside each input.
    readonly property string effectiveFolder: besideInputs ? "" : folder.trim()
    readonly property string error: Logic.suffixError(suffix)
                                    || (!besideInputs && folder.trim() === ""
                                        ? qsTr("Choose the output folder, or write beside each input.") : "")
    readonly property string exampleOutput: _data.outputPathFor(effectiveFolder, suffix,
                                                               examplePath !== "" ? examplePath : "song.flac")

    signal sgChooseFolder()

    AppRadio {
        id: besideRadio
        objectName: "besideInputs"
        text: qsTr("Beside each input file")
        checked: output.besideInputs
        Accessible.description: qsTr("Write each output beside its input file")
        onToggled: output.besideInputs = true
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        AppRadio {
            id: folderRadio
            objectName: "intoFolder"
            text: qsTr("Into")
            checked: !output.besideInputs
            Accessible.description: qsTr("Write all outputs into one folder")
            onToggled: output.besideInputs = false
        }
        AppTextField {
            id: folderField
            objectName: "folderField"
            Layout.fillWidth: true
            enabled: !output.besideInputs
            text: output.folder
            placeholderText: qsTr("No folder chosen")
            Accessible.name: qsTr("Output folder")
            onTextEdited: output.folder = text
        }
        AppButton {
            objectName: "chooseFolder"
            text: qsTr("Choose…")
            Accessible.description: qsTr("Choose the output folder")
            onClicked: {
                output.besideInputs = false;
                output.sgChooseFolder();
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        Label { text: "Name suffix"; color: Theme.dim }
        AppTextField {
            id: suffixField
            objectName: "suffixField"
            Layout.fillWidth: true
            text: output.suffix
            placeholderText: qsTr("none")
            Accessible.name: qsTr("Name suffix")
            Accessible.description: qsTr("Added to each name before .wav")
            onTextEdited: output.suffix = text
        }
    }

    Label {
        objectName: "exampleName"
        Layout.fillWidth: true
        text: output.error !== "" ? output.error : qsTr("Example: %1").arg(output.exampleOutput)
        color: output.error !== "" ? Theme.danger : Theme.dim
        elide: Text.ElideMiddle
        font.pixelSize: 12
        Accessible.name: text
    }

    Item { Layout.fillHeight: true }
}
