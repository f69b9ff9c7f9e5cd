import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "Logic.js" as Logic
import "Theme.js" as Theme

// The last batch file by file, as text that can be read, selected and copied. The text is
// made when the dialog opens, and again every second while it is open during a batch: a
// binding to the rows would rebuild and lay out the whole text at every change of any
// row, which with thousands of files keeps the window busy long after the batch.
AppDialog {
    id: dialog

    property var model: null
    property bool live: false
    property string text: ""

    function refresh() {
        text = model ? Logic.batchLog(model) : "";
    }

    onAboutToShow: refresh()
    onClosed: text = ""

    Timer {
        interval: 1000
        repeat: true
        running: dialog.visible && dialog.live
        onTriggered: dialog.refresh()
    }

    signal sgCopy()

    title: qsTr("Details of the last batch")
    width: Math.min(760, parent ? parent.width - 60 : 760)

    ColumnLayout {
        anchors.fill: parent
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(logText.implicitHeight + 8, 320)
            clip: true
            TextArea {
                id: logText
                objectName: "logText"
                text: dialog.text
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 12
                color: Theme.text
                Accessible.name: qsTr("Details of the last batch")
                background: Rectangle { color: Theme.window; radius: 4 }
            }
        }
    }

    buttons: [
        AppButton {
            objectName: "copyLog"
            text: qsTr("Copy")
            onClicked: dialog.sgCopy()
        },
        AppButton {
            objectName: "closeLog"
            text: qsTr("Close")
            primary: true
            onClicked: dialog.close()
        }
    ]
}
