#pragma once

#include <QStringList>

// Every visible file below the folder (recursively, without following links to folders) whose
// extension is one of the given ones (lower case, no dot), sorted by path.
QStringList listAudioFiles(const QString &folder, const QStringList &extensions);
