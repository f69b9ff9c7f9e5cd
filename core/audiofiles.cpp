/*
 * Walks the whole folder tree and keeps files whose lower-cased suffix is in the wanted set, so
 * "A.FLAC" matches "flac". It then sorts the paths, so the result does not depend on directory
 * order.
 */
#include "core/audiofiles.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

QStringList listAudioFiles(const QString &folder, const QStringList &extensions)
{
    const QSet<QString> wanted(extensions.begin(), extensions.end());
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (wanted.contains(info.suffix().toLower()))
            files.append(info.filePath());
    }
    std::sort(files.begin(), files.end());
    return files;
}
