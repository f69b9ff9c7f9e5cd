import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import "Theme.js" as Theme

// A modal dialog in the window's look: white, rounded, a clear title, its content, and a
// row of buttons at the bottom right (the items given as `buttons`). When it opens the
// keyboard goes into it: focus on its default button (the primary one), Tab stays inside,
// Return presses the focused button, else the default one, and Escape cancels.
Dialog {
    id: dialog

    property alias buttons: buttonRow.data
    readonly property var defaultButton: {
        for (var i = 0; i < buttonRow.children.length; ++i) {
            var b = buttonRow.children[i];
            if (b.primary && b.enabled && b.visible)
                return b;
        }
        return null;
    }

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    onOpened: {
        if (defaultButton)
            defaultButton.forceActiveFocus(Qt.TabFocusReason);
        else
            contentItem.forceActiveFocus(Qt.TabFocusReason);
    }

    // Return presses the focused button, anywhere else in the dialog the default one.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: dialog.opened
        onActivated: {
            var focused = dialog.contentItem.Window.activeFocusItem;
            if (focused && typeof focused.press === "function")
                focused.press(null);
            else if (dialog.defaultButton)
                dialog.defaultButton.clicked();
        }
    }

    background: Rectangle {
        color: Theme.card
        radius: 10
        border.color: Theme.border
    }

    header: Label {
        text: dialog.title
        visible: dialog.title !== ""
        padding: 20
        bottomPadding: 8
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: Theme.text
        wrapMode: Text.Wrap
    }

    footer: Item {
        implicitHeight: buttonRow.implicitHeight + 36
        RowLayout {
            id: buttonRow
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -4
            spacing: 8
        }
    }

}
