#pragma once

#include <QString>

class QIODevice;

// libsox's AIFF reader loops forever over a chunk ahead of the sound data whose declared
// size runs past the end of the file, and for up to a minute over a file that ends before
// its sound data chunk, while it is still reading the header, where nothing can interrupt
// it. Returns why such a file must not reach libsox, or an empty string
// (also for anything that is not AIFF). The device must be open and seekable.
QString aiffHeaderProblem(QIODevice &device);
QString aiffHeaderProblem(const QString &path);
