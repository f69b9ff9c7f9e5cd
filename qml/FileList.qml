import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "Logic.js" as Logic
import "Theme.js" as Theme

// The input files with the buttons that fill and empty the list. Rows are selected with
// the mouse (Ctrl and Shift as usual) or the keyboard (arrows, Space, Ctrl+A).
Card {
    id: list

    property FileModel files
    property bool running: false
    property alias view: listView
    property int anchorIndex: -1

    signal sgAddFiles()
    signal sgAddFolder()
    signal sgRemoveSelected()
    // The menu of a row's own actions is asked for (right click, the Menu key, Shift+F10).
    signal sgRowMenu(int index)
    signal sgClearAll()

    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        AppButton {
            objectName: "addFiles"
            text: qsTr("Add files…")
            primary: list.files.count === 0
            Accessible.description: qsTr("Add audio files (Ctrl+O)")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: qsTr("Add audio files (Ctrl+O)")
            onClicked: list.sgAddFiles()
        }
        AppButton {
            objectName: "addFolder"
            text: qsTr("Add folder…")
            Accessible.description: qsTr("Add every audio file in a folder and its subfolders")
            onClicked: list.sgAddFolder()
        }
        Item { Layout.fillWidth: true }
        AppButton {
            objectName: "removeSelected"
            text: qsTr("Remove")
            flat: true
            enabled: list.files.selectedCount > 0 && !list.running
            Accessible.description: qsTr("Remove the selected files from the list (Delete)")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: qsTr("Remove the selected files (Delete)")
            onClicked: list.sgRemoveSelected()
        }
        AppButton {
            objectName: "clearAll"
            text: qsTr("Clear all")
            flat: true
            enabled: list.files.count > 0 && !list.running
            Accessible.description: qsTr("Remove all files from the list")
            onClicked: list.sgClearAll()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.fillHeight: true
        color: Theme.card
        border.color: Theme.border
        radius: 4
        clip: true

        // Column titles, aligned with the rows' columns.
        Rectangle {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 1
            height: 28
            color: Theme.window
            visible: list.files.count > 0
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 12
                Label { text: "File"; Layout.fillWidth: true; color: Theme.dim; font.pixelSize: 12 }
                Label { text: "Format"; Layout.preferredWidth: 196; color: Theme.dim; font.pixelSize: 12 }
                Label { text: "State"; Layout.preferredWidth: 168; color: Theme.dim; font.pixelSize: 12 }
            }
        }

        ListView {
            id: listView
            objectName: "fileList"
            anchors.fill: parent
            anchors.margins: 1
            anchors.topMargin: header.visible ? header.height + 1 : 1
            model: list.files.model
            activeFocusOnTab: true
            // Rows scroll under the column titles, never over them.
            clip: true
            keyNavigationEnabled: true
            // Coming in by the keyboard, a row is current at once.
            onActiveFocusChanged: {
                if (activeFocus && currentIndex < 0 && count > 0)
                    currentIndex = 0;
            }
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: listView.contentHeight > listView.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                // An emptied list keeps its last content height until it lays out again.
                visible: listView.count > 0
            }
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Files to convert")
            delegate: FileRow {
                onSgClicked: function (index, modifiers) { list.clickRow(index, modifiers); }
                onSgMenu: function (index) {
                    list.clickRow(index, 0);
                    list.sgRowMenu(index);
                }
            }

            Keys.onPressed: function (event) {
                if ((event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)))
                        && currentIndex >= 0) {
                    list.sgRowMenu(currentIndex);
                    event.accepted = true;
                } else if (event.key === Qt.Key_Space && currentIndex >= 0) {
                    list.files.select(currentIndex, !list.files.model.get(currentIndex).selected);
                    event.accepted = true;
                } else if (event.key === Qt.Key_A && (event.modifiers & Qt.ControlModifier)) {
                    list.files.selectAll();
                    event.accepted = true;
                }
            }
        }

        Column {
            anchors.centerIn: parent
            visible: list.files.count === 0
            spacing: 6
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Drop audio files or folders here")
                font.pixelSize: 16
                color: Theme.dim
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("or use Add files… (Ctrl+O) and Add folder…")
                color: Theme.faint
            }
        }
    }

    Label {
        Layout.fillWidth: true
        text: list.files.count === 0 ? qsTr("No files")
              : list.files.selectedCount > 0 ? qsTr("%n file(s), %1 selected", "", list.files.count).arg(list.files.selectedCount)
              : qsTr("%n file(s)", "", list.files.count)
        color: Theme.faint
        font.pixelSize: 12
    }

    function clickRow(index, modifiers) {
        listView.currentIndex = index;
        listView.forceActiveFocus();
        if (modifiers & Qt.ShiftModifier && anchorIndex >= 0) {
            files.selectRange(anchorIndex, index);
            return;
        }
        if (modifiers & Qt.ControlModifier)
            files.select(index, !files.model.get(index).selected);
        else
            files.selectOnly(index);
        anchorIndex = index;
    }
}
