#pragma once

#include "audio/convertcontrol.h"
#include "audio/convertparams.h"
#include "audio/tempfile.h"

#include <QString>
#include <QtGlobal>

struct sox_format_t;

// What running the effects chain into the temporary file gave.
struct ChainRunResult
{
    int result = 0;               // a ConvertResult: kConverted when the file was written
    QString reason;               // why not
    quint64 samplesWritten = 0;   // over all channels
    quint64 clippedSamples = 0;
    bool dithered = false;        // whether the dither was applied to any sample
    QString inputError;           // damaged input data skipped on the way; the file was still written
};

// Runs the open input through "input", ["channels"] when it mixes down, ["rate"],
// ["channels"] when it adds channels, ["dither"], "output" into
// the temporary WAV file at tempPath, already created and open as tempDescriptor by us,
// as unsigned 8-bit or signed 16/24/32-bit PCM at the requested rate and channel count.
// expectedSamples (over all channels, 0 when unknown) scales the progress reports. An
// output growing past what a WAV file can hold stops the chain.
ChainRunResult runSoxChain(sox_format_t *in, const ConvertParams &params, const QString &tempPath,
                           int tempDescriptor, quint64 expectedSamples,
                           const ConvertControl &control);

// Whether the chain adds a rate effect: only when the rates differ by more than 1 Hz.
bool needsRateChange(double inputRate, double outputRate);
