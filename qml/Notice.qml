import QtQuick 2.15
import QtQuick.Controls 2.15
import "Theme.js" as Theme

// A short message at the bottom of the window that goes away by itself.
Popup {
    id: notice

    property alias text: label.text

    function show(message) {
        text = message;
        open();
        timer.restart();
    }

    x: (parent.width - width) / 2
    y: parent.height - height - 96
    contentWidth: Math.min(label.implicitWidth, parent.width - 120)
    padding: 10
    leftPadding: 16
    rightPadding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { color: "#2b3240"; radius: 6 }

    Label {
        id: label
        width: notice.availableWidth
        wrapMode: Text.Wrap
        color: "#ffffff"
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    Timer {
        id: timer
        interval: 5000
        onTriggered: notice.close()
    }
}
