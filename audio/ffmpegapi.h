#pragma once

#include "audio/audioformat.h"

#include <QString>
#include <QStringList>

struct sox_format_t;

// The functions of the FFmpeg decoder module (ffmpegdecoder.cpp), which the worker loads
// only when a file needs it: FFmpeg's libraries bring some 20 MiB of other libraries
// with them, which a process that converts only what libsox reads should not carry.
struct FfmpegApi
{
    sox_format_t *(*open)(const QString &path, QString *error, bool *aboutTheFile);
    void (*close)(sox_format_t *handle);
    bool (*isOwnHandle)(const sox_format_t *handle);
    AudioFormat (*format)(const sox_format_t *handle);
    QStringList (*warnings)(const sox_format_t *handle);
};

// The module's one exported symbol.
#define VTC_FFMPEG_API_SYMBOL "vtcFfmpegApi"
extern "C" const FfmpegApi *vtcFfmpegApi();
