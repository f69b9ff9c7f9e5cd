#pragma once

#include "audio/convertparams.h"
#include "wav/riffchunks.h"

#include <QString>
#include <QtGlobal>

struct sox_format_t;

// What one file's conversion is expected to give, judged from the open input before a
// sample is decoded.
struct ConversionPlan
{
    QString problem;              // why the input must not reach the chain; empty when fine
    WavLayout wavLayout;          // the chunks of a WAV input read by libsox; not ok otherwise
    quint64 declaredSamples = 0;  // over all channels, as the header claims; 0 when unknown
    quint64 expectedSamples = 0;  // output samples over all channels, for progress; 0 when unknown
};

// Plans the conversion of the open input at resolvedPath (libsox's or FFmpeg's handle).
// A header that claims more samples than the file can hold is no reason to refuse it:
// what is there converts, and the warnings say so. The 4 GiB limit of a WAV file is
// judged here only for uncompressed inputs, whose length the file's size bounds; a
// compressed stream is stopped while it decodes, if it gets that far.
ConversionPlan planConversion(const sox_format_t *in, bool viaFfmpeg, quint64 estimatedSamples,
                              const QString &resolvedPath, const ConvertParams &params);
