#pragma once

#include "audio/convertreport.h"

#include <QString>
#include <QStringList>

struct sox_format_t;

// An input opened for decoding: by libsox when it reads the file, so that what it reads
// converts as it always has; else by our own reader of the PCM WAV layouts libsox refuses
// (pcmwavinput.h); else by FFmpeg (ffmpeginput.h). Each handle feeds libsox's effects chain.
struct OpenInput
{
    enum Reader { Libsox, PcmWav, Ffmpeg };
    sox_format_t *handle = nullptr;
    AudioFormat format;   // as the decoder that holds the file reads it
    Reader reader = Libsox;
    QString refusal;      // why the readers before this one refused the file, if any
};

// Opens the resolved input path with the first of those readers that takes it. On
// failure returns false and sets *reason, one plain sentence about the file.
bool openInput(const QString &resolvedPath, OpenInput *input, QString *reason);

// Opens the file with FFmpeg only: for a file that libsox opened but could not decode.
bool openInputWithFfmpeg(const QString &resolvedPath, OpenInput *input, QString *reason);

void closeInput(OpenInput *input);

// File extensions (lower case, without the dot) of every format the converter reads:
// for the file dialog's filter and the folder scan.
QStringList readableExtensions();
