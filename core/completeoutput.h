#pragma once

#include "audio/convertparams.h"

#include <QByteArray>
#include <QString>

// Whether these first bytes of a file of fileSize bytes make a complete output of this
// converter at the target's rate, channels and bits: a canonical 44-byte header
// (RIFF/WAVE, a 16-byte "fmt " chunk of integer PCM, then "data") whose RIFF and data
// sizes match the file's size, holding whole sample frames. A file cut short by a crash,
// or one written at another rate, channel count or bit depth, is not.
bool isCompleteOutput(const QByteArray &head, qint64 fileSize, const ConvertParams &target);

// The same for a file on disk: false when it does not exist or cannot be read.
bool isCompleteOutputFile(const QString &path, const ConvertParams &target);
