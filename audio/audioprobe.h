#pragma once

#include "audio/convertreport.h"

// Reads a file's format from its header, without decoding samples, through the decoder
// that would convert it (libsox, else FFmpeg).
// Returns false and sets *error when the file cannot be opened as audio.
bool probeAudioFormat(const QString &path, AudioFormat *format, QString *error);
