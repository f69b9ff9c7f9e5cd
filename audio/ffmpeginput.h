#pragma once

#include "audio/convertreport.h"

#include <QString>
#include <QStringList>

struct sox_format_t;

// Files that libsox cannot read (AAC and ALAC in MP4, Opus, WebM, WMA, MP3 inside WAV,
// AIFF-C with u-law...) are decoded with FFmpeg's libraries. The decoder sits behind a
// libsox read handle: libsox's "input" effect pulls its samples like those of any other
// file, so the rest of the chain (rate, channels, dither, output), the progress and the
// cancelling stay the same. Samples are only converted to libsox's 32-bit integers,
// never resampled. The decoder is a module of its own (ffmpegdecoder.cpp), loaded on the
// first file that needs it; without it, no file is taken for FFmpeg's.

// Loads the decoder module now.
void preloadFfmpegDecoder();

// For a process whose decoding runs in confined children, which can open nothing but
// their input and output and so cannot load the module: from now on it is loaded only by
// preloadFfmpegDecoder, and a file that needs it while it is not loaded is only noted
// (ffmpegWanted), so that the process can load it and decode that file again. A process
// that never meets such a file never carries FFmpeg's libraries: its children start
// faster.
void loadFfmpegOnlyWhenPreloaded();
bool ffmpegWanted();
bool ffmpegLoaded();

// Opens the first audio stream of the file at path, recognised by its content. Returns
// null when FFmpeg cannot read it: *error then says why, or stays empty when FFmpeg does
// not recognise the file at all. *aboutTheFile (may be null) tells whether the reason
// describes the file itself (it holds no audio stream, its codec is unknown) rather than
// a failure to read it, where another reader's reason may say more. The handle must be closed with closeFfmpegInput, never with sox_close.
sox_format_t *openFfmpegInput(const QString &path, QString *error, bool *aboutTheFile = nullptr);
void closeFfmpegInput(sox_format_t *handle);

// Whether an open handle is one of openFfmpegInput's.
bool isFfmpegInput(const sox_format_t *handle);

// The format of an open FFmpeg handle, e.g. encoding "AAC", fileType "MP4", no bit depth
// for a lossy codec, with the duration the file declares.
AudioFormat ffmpegAudioFormat(const sox_format_t *handle);

// What went wrong while decoding, as sentences for the user (damaged blocks skipped, a
// stream that ends in the middle); empty when the decoding was clean.
QStringList ffmpegDecodeWarnings(const sox_format_t *handle);

// File extensions (lower case, without the dot) of audio formats that FFmpeg adds to
// what libsox reads.
QStringList ffmpegExtraExtensions();
