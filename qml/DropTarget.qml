import QtQuick 2.15
import QtQuick.Controls 2.15
import "Theme.js" as Theme

// Accepts files and folders dropped anywhere on the window, and says so while dragging.
DropArea {
    id: dropArea

    signal sgDropped(var paths)

    keys: ["text/uri-list"]
    onDropped: function (drop) {
        var paths = [];
        for (var i = 0; i < drop.urls.length; ++i) {
            var path = _data.localPath(drop.urls[i]);
            if (path !== "")
                paths.push(path);
        }
        if (paths.length > 0) {
            drop.acceptProposedAction();
            sgDropped(paths);
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 6
        visible: dropArea.containsDrag
        color: "#cc2563eb"
        radius: Theme.radius
        Label {
            anchors.centerIn: parent
            text: qsTr("Drop to add these files and folders")
            color: "#ffffff"
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
    }
}
