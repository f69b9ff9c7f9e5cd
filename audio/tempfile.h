#pragma once

#include "audio/fileidentity.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class QFile;

// Creates a new file at path and opens it read-write into file. Never opens a file that
// already exists and never follows a link placed at that name (O_CREAT | O_EXCL).
// *exists tells, on failure, whether something was already there.
bool createExclusiveFile(const QString &path, QFile *file, bool *exists, QString *error);

// Reopening a file by name with truncation (as libsox does with the temporary file) makes
// ext4 send the whole file to the disk when it is closed, and block the close until that is
// under way: its guard for programs that rewrite files in place. Called while the file is
// still empty, this spends that guard on nothing by opening and closing another descriptor
// of the same file (through fd, not by name). The finished file is written out as any
// other; replacing an existing output by rename still has ext4's guard for renames.
void skipFlushOnClose(int fd);

// An unpredictable hidden name in the output's folder: "<folder>/.<name>.<random>.part".
QString temporaryNameBeside(const QString &outputPath);

// Creates and opens (read-write) a new temporary file beside outputPath. Each name is
// passed to announce (when given) before the file is created, so that a supervisor that
// kills this process at any moment knows what to clean up. The file stays locked (flock)
// while it is open, which tells a live temporary file from one whose writer was killed.
bool createTemporaryBeside(const QString &outputPath, QFile *file, QString *error,
                           const std::function<void(const QString &)> &announce = {});

// Removes the temporary files in folder that were left behind when their writer was
// killed outright together with its supervisor (kill -9 of a whole process group, a power
// cut): names made by temporaryNameBeside for an output name ending in nameEnding, that
// this user owns and that no process holds locked. Returns how many were removed.
int removeAbandonedTemporaries(const QString &folder, const QString &nameEnding);

// Closes and removes a temporary file that will not become an output.
void discardTemporary(QFile *file);

// Puts the folder holding path on the disk (fsync), so that a rename into it survives a
// crash. A failure is logged: the file is complete, only its name may be lost.
void syncFolderOf(const QString &path);

// Moves the complete temporary file (open in file) to its final name: straight there
// when nothing is at that name; otherwise only once the file is on the disk (fdatasync),
// over the older file in one step, and with its folder synced after. Closes the file when
// it succeeds.
bool moveIntoPlace(QFile *file, const QString &to, QString *error);

// Moves from over to in one step (rename(2)): an existing file at to is replaced only
// now that from is complete, and a link at to is replaced, never followed.
bool renameOver(const QString &from, const QString &to, QString *error);
