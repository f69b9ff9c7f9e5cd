import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "Logic.js" as Logic
import "Theme.js" as Theme

// Convert and Cancel, the progress over the whole batch, and the outcome of the last one.
Rectangle {
    id: bar

    property FileModel files
    property BatchState batch
    property bool canConvert: false
    // Why Convert is not available, when it is not.
    property string blocker: ""
    property bool showSummary: false
    property string commandError: ""
    property bool cancelling: false

    signal sgConvert()
    signal sgCancel()
    signal sgOpenOutputFolder()
    signal sgRetryFailed()
    signal sgShowLog()

    readonly property var counts: batch.counts
    readonly property bool anyTrouble: counts.failed > 0 || counts.cancelled > 0 || counts.skipped > 0

    color: Theme.card
    radius: Theme.radius
    border.color: Theme.border
    implicitHeight: 64

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.padding
        anchors.rightMargin: Theme.padding
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Label {
                    objectName: "statusText"
                    Layout.fillWidth: true
                    text: bar.statusText()
                    // Red only for what went wrong or stops a start; a running batch is news.
                    color: bar.batch.running ? Theme.text
                           : bar.commandError !== "" ? Theme.danger
                           : bar.showSummary
                             ? (bar.counts.failed > 0 ? Theme.danger : bar.anyTrouble ? Theme.warning : Theme.success)
                             : (bar.blocker !== "" && bar.files.count > 0 ? Theme.danger : Theme.text)
                    font.weight: bar.showSummary && !bar.batch.running ? Font.DemiBold : Font.Normal
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                AppButton {
                    objectName: "retryFailed"
                    // Offered while the list still holds a failed file to retry.
                    visible: bar.showSummary && !bar.batch.running && bar.files.failedCount > 0
                    text: qsTr("Retry failed")
                    flat: true
                    onClicked: bar.sgRetryFailed()
                }
                AppButton {
                    objectName: "showLog"
                    visible: bar.showSummary && !bar.batch.running
                    text: qsTr("Details…")
                    flat: true
                    Accessible.description: qsTr("Each file's outcome, to read or copy")
                    onClicked: bar.sgShowLog()
                }
                AppButton {
                    objectName: "openOutputFolder"
                    visible: bar.showSummary && !bar.batch.running && bar.counts.converted > 0
                    text: qsTr("Open output folder")
                    flat: true
                    Accessible.description: qsTr("Open the folder of the outputs in the file manager")
                    onClicked: bar.sgOpenOutputFolder()
                }
            }

            ProgressBar {
                objectName: "overallProgress"
                Layout.fillWidth: true
                visible: bar.batch.running
                value: bar.batch.overallProgress
                Accessible.name: qsTr("Progress of the whole batch")
            }
        }

        AppButton {
            objectName: "cancelButton"
            text: bar.cancelling ? qsTr("Cancelling…") : qsTr("Cancel")
            visible: bar.batch.running
            enabled: !bar.cancelling
            Accessible.description: qsTr("Stop the conversion; files not finished leave nothing behind")
            onClicked: bar.sgCancel()
        }
        AppButton {
            objectName: "convertButton"
            text: bar.files.pendingCount > 0 && !bar.batch.running
                  ? qsTr("Convert %n file(s)", "", bar.files.pendingCount) : qsTr("Convert")
            primary: true
            enabled: bar.canConvert
            implicitWidth: Math.max(128, implicitContentWidth + leftPadding + rightPadding)
            implicitHeight: 36
            font.weight: Font.DemiBold
            Accessible.name: text
            Accessible.description: bar.blocker
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: bar.blocker !== "" ? bar.blocker : qsTr("Convert the listed files (Ctrl+Return)")
            onClicked: bar.sgConvert()
        }
    }

    function statusText() {
        if (batch.running) {
            var done = qsTr("%1 of %n finished (%2%)", "", batch.total).arg(batch.finishedCount)
                       .arg(Math.floor(batch.overallProgress * 100));
            if (batch.runningCount === 0)
                return qsTr("Starting — %1").arg(done);
            if (batch.runningCount > 1)
                return qsTr("Converting %1 and %n more — %2", "", batch.runningCount - 1).arg(batch.currentName).arg(done);
            return qsTr("Converting %1 — %2").arg(batch.currentName).arg(done);
        }
        if (commandError !== "")
            return qsTr("Not started: %1").arg(commandError);
        if (showSummary)
            return Logic.summaryText(counts, batch.warnedCount);
        if (files.count === 0)
            return qsTr("Add audio files to begin.");
        if (blocker !== "")
            return blocker;
        return qsTr("%n file(s) ready to convert.", "", files.pendingCount);
    }
}
