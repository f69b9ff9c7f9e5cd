#pragma once

#include "audio/fileoutcome.h"

#include <QObject>
#include <QQmlApplicationEngine>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

class Core;

// The one link between the QML document and the rest of the program. It owns the QML
// engine, publishes itself as "_data", turns the document's calls into signals for the
// controller and carries the controller's reports back to the document. It decides nothing.
class Data : public QObject
{
    Q_OBJECT
public:
    // Loads qml/main.qml from the application's folder, with no controller attached.
    explicit Data(QObject *parent = nullptr);
    // Connects the controller (when given) both ways, then loads the document (when the
    // URL is not empty), so that no command of the document is lost while it loads.
    Data(Core *core, const QUrl &document, QObject *parent = nullptr);

    // The document that was (or would have been) loaded, and whether it loaded.
    QUrl document() const { return documentUrl; }
    bool isLoaded() const { return loaded; }
    QQmlApplicationEngine &qmlEngine() { return engine; }

    static QUrl defaultDocument();

    // Each emits the matching signal and does nothing else.
    void notifyWait(bool wait);
    void notifyResampReady(const QString &fileName);

    // Pure helpers for the document, answered at once (no file is read).
    // The output path that a file gets with this folder and suffix ("" = beside the input).
    Q_INVOKABLE QString outputPathFor(const QString &folder, const QString &suffix,
                                      const QString &inputPath) const;
    // Which of these outputs already exist on disk (a quick stat of each, no audio work).
    Q_INVOKABLE QStringList existingOutputs(const QString &folder, const QString &suffix,
                                            const QStringList &inputPaths) const;
    // Name filters for the file dialog, e.g. "Audio files (*.wav *.flac ...)".
    Q_INVOKABLE QStringList audioNameFilters() const;
    // A local path from a URL of a file dialog or a drop ("file:///a/b.wav" -> "/a/b.wav").
    Q_INVOKABLE QString localPath(const QUrl &url) const;
    // Opens a folder in the desktop's file manager; returns why that failed, or an empty
    // string.
    Q_INVOKABLE QString openFolder(const QString &folder) const;
    Q_INVOKABLE QString version() const;

    // Requests from the document.
    Q_INVOKABLE void doConvert(QString command);
    Q_INVOKABLE void doConvertFields(QStringList fields);
    Q_INVOKABLE void doCancel();
    // Answered off the GUI thread by sgFormatRead.
    Q_INVOKABLE void doReadFormat(QString fileName);
    // Answered off the GUI thread by sgFolderListed with every audio file below the folder.
    Q_INVOKABLE void doListFolder(QString folder);

signals:
    // To the controller.
    void sgConvert(QString);
    void sgConvertFields(QStringList);
    void sgCancel();
    void sgReadFormat(QString fileName);
    void sgListFolder(QString folder);

    // To the document.
    void sgWait(bool wait);
    void sgResampReady(QString fileName);
    void sgResampFailed(QString fileName, QString reason);
    void sgResampCancelled(QString fileName);
    void sgResampStarted(QString fileName);
    // Sent just before sgResampReady: { outputPath, clippedSamples, dithered, input }
    // where input is a format map as in sgFormatRead.
    void sgResampReport(QString fileName, QVariantMap report);
    // Sent as soon as a file has ended, in the order files end (the signals above follow
    // in command order): { status: "converted" | "failed" | "cancelled" | "skipped",
    // reason, report } with report as in sgResampReport.
    void sgFileFinished(QString fileName, QVariantMap outcome);
    void sgProgress(QString fileName, double fraction);
    void sgCommandFailed(QString reason);
    // format: { rate, channels, bits, encoding, fileType, lengthSamples, durationSeconds }
    // (durationSeconds is -1 when unknown); error is empty when the format could be read.
    void sgFormatRead(QString fileName, QVariantMap format, QString error);
    void sgFolderListed(QString folder, QStringList files);

private slots:
    // Turns one file's outcome into the document's signals for it.
    void slFileOutcome(const QString &fileName, const FileOutcome &outcome);

private:
    void attach(Core *core);
    void load(const QUrl &document);

    QQmlApplicationEngine engine;
    QUrl documentUrl;
    bool loaded = false;
};
