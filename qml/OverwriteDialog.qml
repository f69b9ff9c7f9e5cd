import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "Theme.js" as Theme

// Asked before a batch when output names are taken. A name taken by a file on disk may be
// overwritten; a name that is the output of another input (written earlier by this
// window, or by a twin in this list) never is: "Overwrite" skips that file, "Keep both"
// gives it a numbered name of its own.
AppDialog {
    id: dialog

    // The inputs of the batch, and the planned outputs whose name is taken.
    property var inputs: []
    property var taken: []
    readonly property int claimedCount: taken.filter(function (e) { return e.claimedBy !== ""; }).length
    readonly property int existingCount: taken.length - claimedCount

    // "overwrite", "skip" or "keepBoth".
    signal sgAnswered(string answer)

    title: claimedCount === 0
           ? qsTr("%n output file(s) already exist", "", taken.length)
           : qsTr("%n output name(s) taken by another file", "", taken.length)
    width: Math.min(620, parent ? parent.width - 80 : 620)

    function answer(choice) {
        close();
        sgAnswered(choice);
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        Label {
            objectName: "overwriteQuestion"
            Layout.fillWidth: true
            text: dialog.claimedCount === 0
                  ? qsTr("Overwrite them with the new conversion, keep both with a numbered name, or skip those files and convert the others?")
                  : dialog.existingCount === 0
                    ? qsTr("These outputs belong to other files of this window. Keep both with a numbered name, or skip these files?")
                    : qsTr("Some outputs belong to other files of this window: Overwrite leaves those alone and skips their files. Keep both gives every file here a numbered name.")
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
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
                model: dialog.taken
                delegate: Label {
                    width: existingList.width
                    text: modelData.claimedBy !== ""
                          ? qsTr("%1  (the output of %2)").arg(modelData.output).arg(modelData.claimedBy)
                          : modelData.output
                    elide: Text.ElideMiddle
                    font.pixelSize: 12
                    color: Theme.dim
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                ScrollBar.vertical: ScrollBar {}
            }
        }
    }

    buttons: [
        AppButton {
            text: qsTr("Cancel")
            onClicked: dialog.reject()
        },
        AppButton {
            objectName: "skipExistingButton"
            text: qsTr("Skip these files")
            onClicked: dialog.answer("skip")
        },
        AppButton {
            objectName: "keepBothButton"
            text: qsTr("Keep both")
            primary: dialog.claimedCount > 0
            onClicked: dialog.answer("keepBoth")
        },
        AppButton {
            objectName: "overwriteButton"
            text: qsTr("Overwrite")
            primary: dialog.claimedCount === 0
            enabled: dialog.existingCount > 0
            onClicked: dialog.answer("overwrite")
        }
    ]
}
