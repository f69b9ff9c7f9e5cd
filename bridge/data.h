#pragma once

#include "audio/fileoutcome.h"

#include <QObject>
#include <QQmlApplicationEngine>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

class Core;

// The one link between the QML document and the rest of the program. It owns the QML
// engine, publishes itself as "_data", turns the document's calls into signals for the
// controller and carries the controller's reports back to the document. It decides nothing.
class Data : public QObject
{
    Q_OBJECT
    // What the converter accepts as a target, for the window's checks as you type.
    Q_PROPERTY(int maxSampleRate READ maxSampleRate CONSTANT)
    Q_PROPERTY(int maxChannels READ maxChannels CONSTANT)
    Q_PROPERTY(QVariantList allowedBits READ allowedBits CONSTANT)
    // File name extensions (lower case, no dot) of the formats the converter reads.
    Q_PROPERTY(QStringList readableExtensions READ readableExtensions CONSTANT)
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

    int maxSampleRate() const;
    int maxChannels() const;
    QVariantList allowedBits() const;
    QStringList readableExtensions() const;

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
    // Before a batch: each input's output and whether its name is taken, in the inputs'
    // order: [{ input, output, exists, claimedBy, keepBothSuffix, keepBothPath }].
    // `written` maps outputs this window wrote to their inputs; claimedBy names the other
    // input an output belongs to (written from it, or to be written by an earlier input).
    // With onlyTaken, only the entries whose name is taken (a batch of thousands of free
    // names then costs the window nothing).
    Q_INVOKABLE QVariantList planOutputs(const QString &folder, const QString &suffix,
                                         const QStringList &inputPaths,
                                         const QVariantMap &written, bool onlyTaken = false) const;
    // The same, only the taken entries, worked out off the GUI thread (it asks the disk
    // about every output) and answered by sgOutputsPlanned with the same `ticket`.
    Q_INVOKABLE void doPlanOutputs(int ticket, QString folder, QString suffix, QStringList inputPaths,
                                   QVariantMap written);
    // Whether a folder exists; makes one (with its parents) and says why it could not.
    Q_INVOKABLE bool folderExists(const QString &folder) const;
    Q_INVOKABLE QString createFolder(const QString &folder) const;
    // Name filters for the file dialog, e.g. "Audio files (*.wav *.flac ...)".
    Q_INVOKABLE QStringList audioNameFilters() const;
    // A local path from a URL of a file dialog or a drop ("file:///a/b.wav" -> "/a/b.wav").
    Q_INVOKABLE QString localPath(const QUrl &url) const;
    // Opens a folder in the desktop's file manager; returns why that failed, or an empty
    // string.
    Q_INVOKABLE QString openFolder(const QString &folder) const;
    // Opens a file with the desktop's program for it; returns why that failed, or "".
    Q_INVOKABLE QString openFile(const QString &file) const;
    Q_INVOKABLE void copyText(const QString &text) const;
    Q_INVOKABLE QString version() const;

    // Requests from the document.
    Q_INVOKABLE void doConvert(QString command);
    Q_INVOKABLE void doConvertFields(QStringList fields);
    Q_INVOKABLE void doCancel();
    // Opens a folder dialog; the folder the user picks comes back by sgFolderChosen with
    // the same purpose (nothing comes when they cancel).
    Q_INVOKABLE void doChooseFolder(QString purpose, QString title, QString startFolder);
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
    // The files' own events gathered, in the order they came, sent at most every few tens
    // of milliseconds and always before sgWait(false), so that a window converting
    // thousands of small files handles them in a few calls: [{ fileName, event:
    // "started" | "progress" | "finished", fraction (progress), outcome (finished, as in
    // sgFileFinished) }].
    void sgFileEvents(QVariantList events);
    void sgCommandFailed(QString reason);
    // format: { rate, channels, bits, encoding, fileType, lengthSamples, durationSeconds }
    // (durationSeconds is -1 when unknown); error is empty when the format could be read.
    void sgFormatRead(QString fileName, QVariantMap format, QString error);
    // The same answers gathered: [{ fileName, format, error }], sent at most every few
    // milliseconds, so that a window reading thousands of headers handles them in a few
    // calls and keeps drawing in between.
    void sgFormatsRead(QVariantList formats);
    void sgFolderListed(QString folder, QStringList files);
    void sgFolderChosen(QString purpose, QString folder);
    // The answer to doPlanOutputs: the planned outputs whose name is taken.
    void sgOutputsPlanned(int ticket, QVariantList taken);

private slots:
    // Turns one file's outcome into the document's signals for it.
    void slFileOutcome(const QString &fileName, const FileOutcome &outcome);

private:
    void attach(Core *core);
    void gatherFormat(const QString &fileName, const QVariantMap &format, const QString &error);
    void flushFormats();
    void gatherEvent(const QVariantMap &event);
    void flushEvents();
    void load(const QUrl &document);

    QTranslator translator;   // the window's texts, installed while this object lives
    QQmlApplicationEngine engine;
    QUrl documentUrl;
    bool loaded = false;
    QVariantList gatheredFormats;
    QTimer formatsTimer;
    QVariantList gatheredEvents;
    QTimer eventsTimer;
    // Last, so that it is destroyed first: its destructor waits for a plan still running.
    QThreadPool planPool;
};
