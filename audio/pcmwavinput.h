#pragma once

#include "audio/convertreport.h"

#include <QString>

struct sox_format_t;

// PCM WAV layouts that libsox refuses or misreads although they hold plain samples:
// samples narrower than their container (24 bits in 4 bytes, 20 in 3, 12 or 10 in 2),
// declared by WAVE_FORMAT_EXTENSIBLE's valid bits or by a plain "fmt " chunk whose bits
// per sample are fewer than its block align gives each sample, and a "fmt " chunk after
// the "data" chunk. Read here, behind a libsox read handle like the one libsox's WAV
// reader gives, into the same chain. libsox reads 24 bits in 4 bytes as if each took 3,
// and FFmpeg's WAV reader takes them for 24-bit floating point: neither can be trusted
// with these.

// Whether the file is a WAV file of integer samples narrower than their containers, which
// only this reader reads right: it goes before libsox for these.
bool isPaddedPcmWav(const QString &path);

// Opens the file when it is such a WAV file (integer PCM of 1 to 4 bytes a sample or
// 32/64-bit float); null otherwise. Close with closePcmWavInput, never with sox_close.
sox_format_t *openPcmWavInput(const QString &path);
void closePcmWavInput(sox_format_t *handle);

// The format of an open handle, in the terms libsox's WAV reader uses.
AudioFormat pcmWavAudioFormat(const sox_format_t *handle);
