#pragma once

#include <QString>
#include <QtGlobal>

class QFile;

// The format the output's canonical header will declare.
struct WavTarget
{
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint16 bits = 0;
};

// Turns the finished temporary WAV file (open read-write in tempFile, written by libsox)
// into the output file: checks that its own "fmt " chunk says what the canonical header
// will say, then rewrites the 44 header bytes in place (first moving the samples up behind
// them when other chunks are in the way: no second file is made). The result replaces
// outputPath by rename only once complete. expectedPayload is the number of
// sample bytes the writer reports (-1 when unknown); the data chunk must hold exactly that.
// On failure *error says why, the output path is untouched, and the caller removes tempFile.
bool finishTemporaryWav(QFile &tempFile, const WavTarget &target, qint64 expectedPayload,
                        const QString &outputPath, quint64 *payloadBytes, QString *error);

// The two halves of finishTemporaryWav, for when they run in different processes: the
// first checks and rewrites the temporary file in place; the second, given the same open
// file, moves it to outputPath (moveIntoPlace: synced to the disk first when it replaces
// a file).
bool completeTemporaryWav(QFile &tempFile, const WavTarget &target, qint64 expectedPayload,
                          quint64 *payloadBytes, QString *error);
bool publishTemporaryWav(QFile &tempFile, const QString &outputPath, QString *error);
