import QtQuick 2.15
import QtQuick.Controls 2.15

// One row's own actions: open its output, show it in its folder, convert it again, copy
// why it failed (or its warnings), take it off the list. Only what applies is enabled.
Menu {
    id: menu

    property FileModel files
    property bool running: false
    property int index: -1
    readonly property var row: index >= 0 && index < files.count ? files.model.get(index) : null
    readonly property bool converted: row !== null && row.state === "done" && row.outputPath !== ""

    // "open", "show", "retry", "copy" or "remove".
    signal sgAction(string action)

    MenuItem {
        objectName: "rowOpen"
        text: qsTr("Open output")
        enabled: menu.converted
        onTriggered: menu.sgAction("open")
    }
    MenuItem {
        objectName: "rowShow"
        text: qsTr("Show in folder")
        enabled: menu.converted
        onTriggered: menu.sgAction("show")
    }
    MenuItem {
        objectName: "rowRetry"
        text: qsTr("Retry")
        enabled: !menu.running && menu.row !== null
                 && (menu.row.state === "failed" || menu.row.state === "cancelled" || menu.row.state === "skipped")
        onTriggered: menu.sgAction("retry")
    }
    MenuItem {
        objectName: "rowCopy"
        text: menu.row !== null && menu.row.reason === "" && menu.row.warnings !== "" ? qsTr("Copy warnings") : qsTr("Copy reason")
        enabled: menu.row !== null && (menu.row.reason !== "" || menu.row.warnings !== "")
        onTriggered: menu.sgAction("copy")
    }
    MenuItem {
        objectName: "rowRemove"
        text: qsTr("Remove")
        enabled: menu.row !== null && !(menu.running && menu.row.inBatch)
        onTriggered: menu.sgAction("remove")
    }
}
