#pragma once

#include "audio/convertreport.h"

// Reads a file's format from its header through libsox, without decoding samples.
// Returns false and sets *error when the file cannot be opened as audio.
bool probeAudioFormat(const QString &path, AudioFormat *format, QString *error);
