#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

// Stands in for the program's "_data" object in the window's tests: the same invokables
// and signals, no converter behind it. It records what the window asks for, and the
// tests make it send the converter's signals through the emit... invokables.
class FakeData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList lastFields MEMBER lastFields NOTIFY sgRecorded)
    Q_PROPERTY(int convertCalls MEMBER convertCalls NOTIFY sgRecorded)
    Q_PROPERTY(int cancelCalls MEMBER cancelCalls NOTIFY sgRecorded)
    Q_PROPERTY(QStringList formatRequests MEMBER formatRequests NOTIFY sgRecorded)
    Q_PROPERTY(QStringList folderRequests MEMBER folderRequests NOTIFY sgRecorded)
    Q_PROPERTY(QStringList openedFolders MEMBER openedFolders NOTIFY sgRecorded)
    Q_PROPERTY(QStringList openedFiles MEMBER openedFiles NOTIFY sgRecorded)
    Q_PROPERTY(QString copied MEMBER copied NOTIFY sgRecorded)
    // Folder dialogs asked for, as "purpose:start folder".
    Q_PROPERTY(QStringList folderDialogs MEMBER folderDialogs NOTIFY sgRecorded)
    // What openFolder answers: empty for success, else the reason.
    Q_PROPERTY(QString openFolderFailure MEMBER openFolderFailure)
    // Output paths that existingOutputs reports as present.
    Q_PROPERTY(QStringList presentOutputs MEMBER presentOutputs)
    // Folders that do not exist until createFolder makes them, and those it made.
    Q_PROPERTY(QStringList missingFolders MEMBER missingFolders)
    Q_PROPERTY(QStringList createdFolders MEMBER createdFolders NOTIFY sgRecorded)
    // The program's own target limits; a few extensions.
    Q_PROPERTY(int maxSampleRate READ maxSampleRate CONSTANT)
    Q_PROPERTY(int maxChannels READ maxChannels CONSTANT)
    Q_PROPERTY(QVariantList allowedBits READ allowedBits CONSTANT)
    Q_PROPERTY(QStringList readableExtensions READ readableExtensions CONSTANT)
public:
    using QObject::QObject;

    // The contract of the real object.
    int maxSampleRate() const;
    int maxChannels() const;
    QVariantList allowedBits() const;
    QStringList readableExtensions() const { return {"wav", "flac", "ogg", "aiff"}; }
    Q_INVOKABLE QString outputPathFor(const QString &folder, const QString &suffix,
                                      const QString &inputPath) const;
    Q_INVOKABLE QStringList existingOutputs(const QString &folder, const QString &suffix,
                                            const QStringList &inputPaths) const;
    Q_INVOKABLE QVariantList planOutputs(const QString &folder, const QString &suffix,
                                         const QStringList &inputPaths,
                                         const QVariantMap &written, bool onlyTaken = false) const;
    // Answers at once, as the program does a moment later.
    Q_INVOKABLE void doPlanOutputs(int ticket, QString folder, QString suffix, QStringList inputPaths,
                                   QVariantMap written)
    {
        emit sgOutputsPlanned(ticket, planOutputs(folder, suffix, inputPaths, written, true));
    }
    Q_INVOKABLE bool folderExists(const QString &folder) const { return !missingFolders.contains(folder); }
    Q_INVOKABLE QString createFolder(const QString &folder)
    {
        createdFolders << folder;
        missingFolders.removeAll(folder);
        emit sgRecorded();
        return {};
    }
    Q_INVOKABLE QStringList audioNameFilters() const;
    Q_INVOKABLE QString localPath(const QUrl &url) const;
    Q_INVOKABLE QString openFolder(const QString &folder);
    Q_INVOKABLE QString openFile(const QString &file)
    {
        openedFiles << file;
        emit sgRecorded();
        return {};
    }
    Q_INVOKABLE void copyText(const QString &text)
    {
        copied = text;
        emit sgRecorded();
    }
    Q_INVOKABLE QString version() const { return QStringLiteral("0.0.5"); }
    Q_INVOKABLE void doConvert(QString command);
    Q_INVOKABLE void doConvertFields(QStringList fields);
    Q_INVOKABLE void doCancel();
    Q_INVOKABLE void doReadFormat(QString fileName);
    Q_INVOKABLE void doListFolder(QString folder);
    Q_INVOKABLE void doChooseFolder(QString purpose, QString title, QString startFolder)
    {
        Q_UNUSED(title);
        folderDialogs << purpose + QLatin1Char(':') + startFolder;
        emit sgRecorded();
    }

    // For the tests.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void emitWait(bool wait) { emit sgWait(wait); }
    // Each sends what the program's object sends for that moment of a file: its own
    // signal, and the same event in sgFileEvents. The outcome of a file in command order
    // (emitReady, emitFailed, emitCancelled) is also its outcome as it ends; a report sent
    // before emitReady is part of that outcome, as in the program.
    Q_INVOKABLE void emitStarted(const QString &f)
    {
        emit sgResampStarted(f);
        emit sgFileEvents({QVariantMap{{"fileName", f}, {"event", "started"}}});
    }
    Q_INVOKABLE void emitProgress(const QString &f, double x)
    {
        emit sgProgress(f, x);
        emit sgFileEvents({QVariantMap{{"fileName", f}, {"event", "progress"}, {"fraction", x}}});
    }
    Q_INVOKABLE void emitReport(const QString &f, const QVariantMap &r)
    {
        reports.insert(f, r);
        emit sgResampReport(f, r);
    }
    Q_INVOKABLE void emitReady(const QString &f)
    {
        emit sgResampReady(f);
        finished(f, {{"status", "converted"}, {"reason", ""}, {"report", reports.take(f)}});
    }
    Q_INVOKABLE void emitFailed(const QString &f, const QString &why)
    {
        emit sgResampFailed(f, why);
        finished(f, {{"status", "failed"}, {"reason", why}, {"report", QVariantMap()}});
    }
    Q_INVOKABLE void emitCancelled(const QString &f)
    {
        emit sgResampCancelled(f);
        finished(f, {{"status", "cancelled"}, {"reason", ""}, {"report", QVariantMap()}});
    }
    Q_INVOKABLE void emitFileFinished(const QString &f, const QVariantMap &outcome)
    {
        emit sgFileFinished(f, outcome);
        emit sgFileEvents({QVariantMap{{"fileName", f}, {"event", "finished"}, {"outcome", outcome}}});
    }
    Q_INVOKABLE void emitCommandFailed(const QString &why) { emit sgCommandFailed(why); }
    Q_INVOKABLE void emitFormatRead(const QString &f, const QVariantMap &format, const QString &error)
    {
        emit sgFormatRead(f, format, error);
        emit sgFormatsRead({QVariantMap{{"fileName", f}, {"format", format}, {"error", error}}});
    }
    Q_INVOKABLE void emitFolderChosen(const QString &purpose, const QString &folder)
    {
        emit sgFolderChosen(purpose, folder);
    }
    Q_INVOKABLE void emitFolderListed(const QString &folder, const QStringList &files)
    {
        emit sgFolderListed(folder, files);
    }
    // A listing of count files whose paths this stand-in made and keeps, so that
    // listedPathsHeldElsewhere() can tell whether anything else still holds them.
    Q_INVOKABLE void emitOwnListing(const QString &folder, int count)
    {
        ownListing.clear();
        for (int i = 0; i < count; ++i)
            ownListing << QStringLiteral("%1/t%2.wav").arg(folder).arg(i, 6, 10, QLatin1Char('0'));
        emit sgFolderListed(folder, ownListing);
    }
    // How many paths of the last own listing something besides this stand-in still holds
    // (its own record of the format requests is dropped first).
    Q_INVOKABLE int listedPathsHeldElsewhere()
    {
        formatRequests.clear();
        int held = 0;
        for (QString &path : ownListing)
            held += path.isDetached() ? 0 : 1;
        return held;
    }

signals:
    void sgRecorded();

    void sgWait(bool wait);
    void sgResampReady(QString fileName);
    void sgResampFailed(QString fileName, QString reason);
    void sgResampCancelled(QString fileName);
    void sgResampStarted(QString fileName);
    void sgResampReport(QString fileName, QVariantMap report);
    void sgProgress(QString fileName, double fraction);
    void sgFileFinished(QString fileName, QVariantMap outcome);
    void sgFileEvents(QVariantList events);
    void sgCommandFailed(QString reason);
    void sgFormatRead(QString fileName, QVariantMap format, QString error);
    void sgFormatsRead(QVariantList formats);
    void sgFolderListed(QString folder, QStringList files);
    void sgFolderChosen(QString purpose, QString folder);
    void sgOutputsPlanned(int ticket, QVariantList taken);

private:
    void finished(const QString &f, const QVariantMap &outcome)
    {
        emit sgFileEvents({QVariantMap{{"fileName", f}, {"event", "finished"}, {"outcome", outcome}}});
    }

    QVariantMap reports;   // file -> the report sent before its emitReady
    QStringList lastFields;
    int convertCalls = 0;
    int cancelCalls = 0;
    QStringList formatRequests;
    QStringList ownListing;
    QStringList folderRequests;
    QStringList openedFolders;
    QStringList openedFiles;
    QString copied;
    QStringList folderDialogs;
    QString openFolderFailure;
    QStringList presentOutputs;
    QStringList missingFolders;
    QStringList createdFolders;
};
