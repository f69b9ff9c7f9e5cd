#pragma once

// Files and folders in tests: writing and reading whole files, a fresh scratch folder per
// test, and what a conversion left behind.

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A new empty folder for each test function (made in init(), gone in cleanup()), so that
// no test sees what another left.
class ScratchFolder
{
public:
    bool renew()
    {
        root = std::make_unique<QTemporaryDir>();
        return root->isValid();
    }
    void remove() { root.reset(); }
    QString path(const QString &relative) const { return root->filePath(relative); }
    QString makeFolder(const QString &relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }

private:
    std::unique_ptr<QTemporaryDir> root;
};

// Every file and folder below root (hidden ones too), relative to root.
inline QStringList entriesBelow(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(root).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

// Temporary files of the converter left below root.
inline QStringList leftoverParts(const QString &root)
{
    QStringList parts;
    for (const QString &entry : entriesBelow(root)) {
        if (entry.endsWith(QLatin1String(".part")))
            parts.append(entry);
    }
    return parts;
}

// What each entry below root is: its size, modification time and content hash; entries
// whose path starts with one of the excluded prefixes are left out.
inline QMap<QString, QByteArray> snapshot(const QString &root, const QStringList &excluded = {})
{
    QMap<QString, QByteArray> state;
    for (const QString &entry : entriesBelow(root)) {
        if (std::any_of(excluded.begin(), excluded.end(),
                        [&](const QString &prefix) { return entry.startsWith(prefix); }))
            continue;
        const QFileInfo info(QDir(root).filePath(entry));
        QByteArray description = QByteArray::number(info.size()) + ' '
                                 + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
        QFile file(info.filePath());
        if (info.isFile() && file.open(QIODevice::ReadOnly))
            description += ' ' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        state.insert(entry, description);
    }
    return state;
}

