#pragma once

#include <QString>
#include <QtGlobal>

// Which file an open descriptor or a path really is (device and inode), so that a file
// swapped in by someone else, or one input reached through a link or a second hard link,
// is recognised as the same file.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    bool valid = false;

    bool operator==(const FileIdentity &o) const
    {
        return valid && o.valid && device == o.device && inode == o.inode;
    }
    bool operator!=(const FileIdentity &o) const { return !(*this == o); }
};

FileIdentity identityOfDescriptor(int fd);
FileIdentity identityOfPath(const QString &path);   // the path itself, links not followed
FileIdentity identityOfFile(const QString &path);   // what the path leads to, links followed

// A key that two paths share exactly when they name the same file: the file's identity
// when it exists, else its folder's identity and its name (for an output not written yet),
// else (no such folder) the absolute path.
QString fileKey(const QString &path);
