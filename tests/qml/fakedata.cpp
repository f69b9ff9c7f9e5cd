#include "fakedata.h"

#include <QSettings>

#include "audio/targetformat.h"
#include "core/conversioncommand.h"
#include "core/outputplan.h"

int FakeData::maxSampleRate() const { return int(kMaxTargetRate); }
int FakeData::maxChannels() const { return int(kMaxChannels); }

QVariantList FakeData::allowedBits() const
{
    QVariantList bits;
    for (unsigned b : targetBitDepths())
        bits.append(int(b));
    return bits;
}

// Same naming rule as the program's: the last extension becomes suffix + ".wav", in the
// given folder or beside the input. Only the example name and the overwrite question use it.
QString FakeData::outputPathFor(const QString &folder, const QString &suffix,
                                const QString &inputPath) const
{
    const int slash = inputPath.lastIndexOf(QLatin1Char('/'));
    QString name = inputPath.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name that only starts with a dot whole; "/a/b.song.flac" with suffix "_x"
    // and no folder gives "/a/b.song_x.wav".
    if (dot > 0)
        name.truncate(dot);
    name += suffix + QStringLiteral(".wav");
    // With no slash, slash is -1, so the name is the whole input and the left part is empty.
    if (folder.isEmpty())
        return inputPath.left(slash + 1) + name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QStringList FakeData::existingOutputs(const QString &folder, const QString &suffix,
                                      const QStringList &inputPaths) const
{
    QStringList present;
    for (const QString &input : inputPaths) {
        const QString out = outputPathFor(folder, suffix, input);
        // Order follows inputPaths, and an input listed twice is reported twice.
        if (presentOutputs.contains(out))
            present << out;
    }
    return present;
}

// The program's rule, with presentOutputs standing in for the disk.
QVariantList FakeData::planOutputs(const QString &folder, const QString &suffix,
                                   const QStringList &inputPaths, const QVariantMap &written,
                                   bool onlyTaken) const
{
    QHash<QString, QString> writtenFrom;
    // The planner takes plain strings, so each variant value is turned into text first.
    for (auto it = written.begin(); it != written.end(); ++it)
        writtenFrom.insert(it.key(), it.value().toString());
    const auto exists = [this](const QString &path) { return presentOutputs.contains(path); };
    QVariantList entries;
    // The leading "::" calls the program's free function, not this member of the same name.
    for (const PlannedOutput &p : ::planOutputs(folder, suffix, inputPaths, writtenFrom, exists)) {
        if (!onlyTaken || p.taken())
            entries.append(p.toMap());
    }
    return entries;
}

QStringList FakeData::audioNameFilters() const
{
    return { QStringLiteral("Audio files (*.wav *.flac *.ogg *.aiff)"), QStringLiteral("All files (*)") };
}

QString FakeData::localPath(const QUrl &url) const
{
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString FakeData::openFolder(const QString &folder)
{
    openedFolders << folder;
    emit sgRecorded();
    // Tests set openFolderFailure beforehand; empty means the folder opened.
    return openFolderFailure;
}

void FakeData::doConvert(QString)
{
    // The window must use the field form; a call here leaves lastFields empty.
}

void FakeData::doConvertFields(QStringList fields)
{
    lastFields = fields;
    // The counter shows a second identical call that lastFields alone would hide.
    ++convertCalls;
    emit sgRecorded();
}

void FakeData::doCancel()
{
    ++cancelCalls;
    emit sgRecorded();
}

void FakeData::doReadFormat(QString fileName)
{
    formatRequests << fileName;
    emit sgRecorded();
}

void FakeData::doListFolder(QString folder)
{
    folderRequests << folder;
    emit sgRecorded();
}

void FakeData::reset()
{
    // Each window of a test starts from no remembered settings.
    QSettings().clear();
    lastFields.clear();
    convertCalls = 0;
    cancelCalls = 0;
    formatRequests.clear();
    folderRequests.clear();
    openedFolders.clear();
    openedFiles.clear();
    copied.clear();
    folderDialogs.clear();
    openFolderFailure.clear();
    presentOutputs.clear();
    missingFolders.clear();
    createdFolders.clear();
    reports.clear();
    // Emitted so bindings on the cleared properties refresh.
    emit sgRecorded();
}
