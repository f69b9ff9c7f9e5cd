#pragma once

#include "audio/convertreport.h"

#include <QString>

struct sox_format_t;

// PCM WAV layouts that libsox refuses although they hold plain samples: samples narrower
// than their container declared by WAVE_FORMAT_EXTENSIBLE's valid bits (24 in 4 bytes,
// 20 in 3), and a "fmt " chunk after the "data" chunk. Read here, behind a libsox read
// handle like the one libsox's WAV reader gives, into the same chain. FFmpeg's WAV reader
// is no help for these: it takes 24 valid bits in 4 bytes for 24-bit floating point.

// Opens the file when it is such a WAV file (integer PCM of 1 to 4 bytes a sample or
// 32/64-bit float); null otherwise. Close with closePcmWavInput, never with sox_close.
sox_format_t *openPcmWavInput(const QString &path);
void closePcmWavInput(sox_format_t *handle);

// The format of an open handle, in the terms libsox's WAV reader uses.
AudioFormat pcmWavAudioFormat(const sox_format_t *handle);
